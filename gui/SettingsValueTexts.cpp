/*
 * Turns knob values into popup text: the input value is doubled into a gain and shown in decibels.
 */
#include "SettingsValueTexts.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace Tovrik
{
namespace Zemplar
{
namespace Settings
{
juce::String inputValueText (float value)
{
    // For example, 0.5 doubles to a gain of 1, which shows as 0 dB, while 1 gives about +6 dB.
    return juce::Decibels::toString (juce::Decibels::gainToDecibels (value + value));
}

juce::String dryWetValueText (float value)
{
    const float wet = value * 100.0f;
    return "Dry =" + juce::String (100.0f - wet) + "%, " + "Wet =" + juce::String (wet) + "%";
}
} // namespace Settings
} // namespace Zemplar
} // namespace Tovrik
