#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

// Reads and writes the WAV files the host command processes.
class WavFile
{
public:
    // Reads a whole file as WavReader reads it (which says what it takes); on failure returns
    // false with a one-line reason.
    static bool read (const juce::File& file, juce::AudioBuffer<float>& samples, double& sampleRate,
                      juce::String& error, juce::String& warning);

    // The header of a 32-bit float WAV file (IEEE float format with its extended fmt chunk and
    // a fact chunk) that holds this many frames, which writeFrames then adds; false when the
    // stream refuses it. A file past 4 GiB is RF64 (EBU Tech 3306), whose ds64 chunk holds the
    // sizes; below, it is a plain WAV file.
    static bool writeHeader (juce::OutputStream& stream, int channels, juce::int64 frames, double sampleRate);

    // Frames from one array per channel, interleaved as the file holds them; false when the
    // stream refuses them.
    static bool writeFrames (juce::OutputStream& stream, const float* const* channels, int numChannels, int numFrames);

    // Header and frames of the whole buffer to the given stream; false when the stream
    // refuses the data.
    static bool write (juce::OutputStream& stream, const juce::AudioBuffer<float>& samples, double sampleRate);

    // The same into a file, which it replaces; false with a one-line reason.
    static bool write (const juce::File& file, const juce::AudioBuffer<float>& samples, double sampleRate,
                       juce::String& error);
};
