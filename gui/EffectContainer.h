#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The editor's image layer: the amp's background image, over which its filmstrip controls sit.
class EffectContainer : public juce::Component
{
public:
    explicit EffectContainer (const juce::Image& image);

    void paint (juce::Graphics&) override;

private:
    juce::Image image_;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EffectContainer)
};
