#pragma once

#include "Filmstrip.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Shows one frame of a vertical filmstrip, chosen from a value (the channel LEDs).
class TovrikImage : public juce::Component
{
public:
    explicit TovrikImage (const juce::String& componentName);

    // frameCount must be at least 1 when the image is valid; the current frame is kept.
    void setFilmstrip (const juce::Image& image, int frameCount);

    // Repaints only when the value maps to another frame, so a timer may call it every tick.
    void setFrameFromValue (double value);

    void paint (juce::Graphics&) override;

private:
    Filmstrip filmstrip;
    int currentFrame = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TovrikImage)
};
