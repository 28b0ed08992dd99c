#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

// Reads and writes the WAV files the host command processes.
class WavFile
{
public:
    // Reads a mono or stereo WAV file; on failure returns false with a one-line reason.
    static bool read (const juce::File& file, juce::AudioBuffer<float>& samples, double& sampleRate,
                      juce::String& error);

    // Writes 32-bit float WAV. The file appears complete or not at all: the data go to a
    // temporary file next to it, which replaces the target only when everything was written.
    static bool write (const juce::File& file, const juce::AudioBuffer<float>& samples, double sampleRate,
                       juce::String& error);
};
