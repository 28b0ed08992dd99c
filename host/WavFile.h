#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <functional>

// Reads and writes the WAV files the host command processes.
class WavFile
{
public:
    // Sees the channel and frame counts before any sample is read; false with a reason
    // refuses the file.
    using LengthCheck = std::function<bool (int channels, juce::int64 frames, juce::String& error)>;

    // Reads a mono or stereo WAV file that is a regular file, in a sample format the reader
    // decodes; on failure returns false with a one-line reason. A data chunk that claims more
    // than the file holds is read as far as the file goes, and warning then says how many
    // frames were read; it also tells of a data chunk without frames.
    static bool read (const juce::File& file, juce::AudioBuffer<float>& samples, double& sampleRate,
                      juce::String& error, juce::String& warning, const LengthCheck& checkLength = nullptr);

    // Whether a 32-bit float file of this many frames stays within the format's 4 GiB.
    static bool floatFileFits (int channels, juce::int64 frames);

    // Writes 32-bit float WAV (IEEE float format with its extended fmt chunk and a fact
    // chunk) to the given stream; false when the stream refuses the data.
    static bool write (juce::OutputStream& stream, const juce::AudioBuffer<float>& samples, double sampleRate);

    // The same into a file, which it replaces; false with a one-line reason.
    static bool write (const juce::File& file, const juce::AudioBuffer<float>& samples, double sampleRate,
                       juce::String& error);
};
