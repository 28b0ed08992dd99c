#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Tovrik::Animation
{
// Plays a vertical filmstrip forward from frame 1, holds the last frame, plays it back to
// frame 1 and starts again; frame 0 is never shown. Always running, visible or not. A press
// opens the link, when one is set, in the default browser.
class Strip : public juce::Component,
              public juce::Timer
{
public:
    Strip (juce::Image filmstrip, const int& frameHeight);
    ~Strip() override;

    void setLinkUrl (const juce::String& url);
    void setLinkUrl (const char* url);
    void setHoldSeconds (const int& seconds);

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void timerCallback() override;

private:
    juce::Image filmstrip;
    int frameWidth;
    int frameHeight;
    int numFrames;
    int timerHz = 24;
    int currentFrame = 1;
    int holdCounter = 0;
    bool rewinding = false;
    int holdSeconds = 9;
    juce::String linkUrl;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Strip)
};
} // namespace Tovrik::Animation
