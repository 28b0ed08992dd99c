#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Tovrik::Animation
{
// Scrolls a list of centred lines upwards, one pixel a tick at 12 Hz; once the last line has
// left the top edge the text re-enters from the bottom edge. The caller owns the lines and
// keeps them alive; it sets the font first and the scale after it.
class ScrollingString : public juce::Component,
                        public juce::Timer
{
public:
    explicit ScrollingString (const juce::StringArray* lines);
    ~ScrollingString() override;

    // Replaces the whole font, its height included.
    void setFont (juce::Font newFont);
    // Line height 16 x scale.
    void setTextScale (float scale);

    void paint (juce::Graphics&) override;
    void timerCallback() override;

private:
    const juce::StringArray* lines;
    juce::Font font;
    float textScale = 1.0f;
    int scrollOffset = 0;
    int totalHeight = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScrollingString)
};
} // namespace Tovrik::Animation
