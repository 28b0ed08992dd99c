/*
 * A filmstrip knob stepping by 0.001 whose text shows ten times its value and divides typed
 * numbers by ten.
 */
#include "TovrikKnob10.h"

TovrikKnob10::TovrikKnob10 (const juce::String& componentName)
    : TovrikKnob (componentName)
{
    setRange (0.0, 1.0, 0.001);
}

juce::String TovrikKnob10::getTextFromValue (double value)
{
    return juce::String (value * 10.0);
}

double TovrikKnob10::getValueFromText (const juce::String& text)
{
    // Drops leading space, the suffix and plus signs, then reads the leading number: "7.5" gives
    // 0.75.
    auto t = text.trimStart();
    const auto suffix = getTextValueSuffix();

    if (suffix.isNotEmpty() && t.endsWith (suffix))
        t = t.dropLastCharacters (suffix.length());

    while (t.startsWithChar ('+'))
        t = t.substring (1).trimStart();

    return t.initialSectionContainingOnly ("0123456789.,-").getDoubleValue() * 0.1;
}
