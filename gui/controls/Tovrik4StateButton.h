#pragma once

#include "Filmstrip.h"

#include <juce_gui_basics/juce_gui_basics.h>

// A toggle button drawn from a vertical four-frame filmstrip.
class Tovrik4StateButton : public juce::Button
{
public:
    explicit Tovrik4StateButton (const juce::String& componentName);

    void setFilmstrip (const juce::Image& image);

    virtual int getFrameHeight() const;
    virtual int getFrameWidth() const;

protected:
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    // Draws frame 0 to 3 over the whole button, dimmed while disabled.
    void drawFrame (juce::Graphics&, int frame);

    Filmstrip filmstrip;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Tovrik4StateButton)
};
