#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

// Reads the samples of a WAV file a block at a time, so that memory does not grow with the
// file. It walks the RIFF chunks itself: every chunk that lies inside the file is stepped over
// by its length, whatever its name or size, and the sizes in the RIFF and RF64 headers are not
// needed to find the samples.
class WavReader
{
public:
    WavReader() = default;
    ~WavReader();

    WavReader (const WavReader&) = delete;
    WavReader& operator= (const WavReader&) = delete;

    // Opens a mono or stereo WAV or RF64 file that is a regular file, with 8, 16, 24 or 32-bit
    // PCM or 32-bit float samples; on failure returns false with a one-line reason, which for a
    // read the system failed is the system's (EIO, EACCES). A data chunk that
    // claims more than the file holds is read as far as the file goes, and warning then says
    // how many frames there are; it also tells of a data chunk without frames.
    bool open (const juce::File& file, juce::String& error, juce::String& warning);

    int numChannels() const noexcept { return channels; }
    juce::int64 numFrames() const noexcept { return frames; }
    double sampleRate() const noexcept { return rate; }

    // Decodes the next frames into one array per channel, as the framework's reader turns
    // them into floats. False with a reason when the file cannot give them (it changed since
    // it was opened, or a read failed, with the system's reason); never more than numFrames()
    // in all.
    bool read (float* const* destination, int numFramesToRead, juce::String& error);

private:
    void close();

    int fd = -1;
    juce::String path;
    int channels = 0;
    juce::int64 frames = 0;
    double rate = 0.0;
    unsigned bytesPerSample = 0;
    bool floatingPoint = false;
    std::uint64_t nextByte = 0; // where the first frame not yet read starts in the file
    juce::int64 framesUnread = 0;
    std::vector<unsigned char> raw; // frames read from the file, [bufferStart, bufferEnd) not yet decoded
    size_t bufferStart = 0, bufferEnd = 0;
};
