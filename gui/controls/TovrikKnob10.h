#pragma once

#include "TovrikKnob.h"

// A filmstrip knob whose value popup reads 0 to 10.
class TovrikKnob10 : public TovrikKnob
{
public:
    explicit TovrikKnob10 (const juce::String& componentName);

    juce::String getTextFromValue (double value) override;
    double getValueFromText (const juce::String& text) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TovrikKnob10)
};
