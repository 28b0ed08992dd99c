#pragma once

#include <juce_core/juce_core.h>
#include <atomic>

// One program: two rows of normalised parameter values, switched as A (0) and B (1).
// Values and the active row are written by the parameter listener on the host's thread
// and read by the editor on the message thread, hence atomics.
struct ProgramSlot
{
    static constexpr int numRows = 2;
    static constexpr int numValues = 10;

    std::atomic<int> activeChannel { 0 };
    juce::String presetPath[numRows];
    std::atomic<float> values[numRows][numValues] {};
};
