#pragma once

#include "ZemplarBrosnaQXAudioProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// A parameter's normalised value, as the host sees it.
inline float normalised (const juce::AudioProcessorParameter* parameter) { return parameter->getValue(); }

// A deterministic test signal: a few sines well inside full scale.
inline std::vector<float> testSignal (int numSamples, float phase = 0.0f)
{
    std::vector<float> v ((size_t) numSamples);

    for (int i = 0; i < numSamples; ++i)
        v[(size_t) i] = 0.4f * std::sin (0.031f * (float) i + phase) + 0.2f * std::sin (0.173f * (float) i);

    return v;
}

// Runs one block with the given channel contents through the processor; returns the buffer.
inline juce::AudioBuffer<float> runBlock (ZemplarBrosnaQXAudioProcessor& p, const std::vector<std::vector<float>>& channels)
{
    const int n = (int) channels[0].size();
    juce::AudioBuffer<float> buffer ((int) channels.size(), n);

    for (int ch = 0; ch < (int) channels.size(); ++ch)
        buffer.copyFrom (ch, 0, channels[(size_t) ch].data(), n);

    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
    return buffer;
}

inline std::vector<float> channelOf (const juce::AudioBuffer<float>& b, int ch)
{
    return std::vector<float> (b.getReadPointer (ch), b.getReadPointer (ch) + b.getNumSamples());
}

// The expected parameter value after a row value is applied: what the parameter can hold.
inline void expectParametersMatchRow (ZemplarBrosnaQXAudioProcessor& p, int program, int row)
{
    const auto& params = p.getParameters();

    for (auto* info : p.paramInfos)
    {
        const float rowValue = p.programs[program].values[row][info->paramIndex];
        const float paramValue = params[info->paramIndex]->getValue();

        if (info->numSteps == 0)
            EXPECT_FLOAT_EQ (paramValue, rowValue) << info->paramID;
        else if (info->isChoice)
            EXPECT_FLOAT_EQ (paramValue, (float) juce::roundToInt (rowValue * (float) info->numSteps) / (float) info->numSteps)
                << info->paramID;
        else
            EXPECT_NEAR (paramValue, rowValue, 1.0e-5f) << info->paramID;
    }
}
