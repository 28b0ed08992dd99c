#pragma once

#include <juce_core/juce_core.h>

// Reading the values of state and preset documents, whose attributes may hold anything.
namespace DocumentReading
{
// The attribute at a position in stored order, empty when there is none.
juce::String attributeAt (const juce::XmlElement& element, int position);

// The leading decimal integer of a text (after blanks, with an optional sign), 0 when there
// is none; saturates instead of overflowing.
int leadingInt (const juce::String& text);

// The number a text holds, as the framework reads it; 0 for text that is not a number. An
// exponent of any length is read without overflow.
double readNumber (const juce::String& text);

// v limited to 0..1; NaN gives 0.
float clampUnit (double v);
} // namespace DocumentReading
