#pragma once

#include <juce_core/juce_core.h>

namespace Tovrik
{
namespace Zemplar
{
namespace Settings
{
// Value popup of the input knob: the knob's 0..1 is a gain of 0..2, shown in dB.
juce::String inputValueText (float value);

// Value popup of the dry/wet knob: both shares in percent.
juce::String dryWetValueText (float value);
} // namespace Settings
} // namespace Zemplar
} // namespace Tovrik
