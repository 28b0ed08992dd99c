#pragma once

#include "Filmstrip.h"

#include <juce_gui_basics/juce_gui_basics.h>

// A rotary knob that shows one frame of a vertical filmstrip instead of drawing itself.
class TovrikKnob : public juce::Slider
{
public:
    explicit TovrikKnob (const juce::String& componentName);

    // frameCount must be at least 1 when the image is valid.
    void setFilmstrip (const juce::Image& image, int frameCount);

    void paint (juce::Graphics&) override;

private:
    Filmstrip filmstrip;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TovrikKnob)
};
