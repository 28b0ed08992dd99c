#include "WavFile.h"

#include "AtomicFile.h"
#include "WavReader.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace
{
// Header bytes after the RIFF size field: "WAVE", the float format chunk with its extension
// size, the fact chunk and the data chunk's header.
constexpr uint64_t headerAfterRiffSize = 4 + (8 + 18) + (8 + 4) + 8;
constexpr uint64_t ds64Bytes = 8 + 28;

uint64_t dataSize (int channels, juce::int64 frames)
{
    return (uint64_t) frames * (uint64_t) channels * 4;
}

// Whether a float file of this many frames stays within a plain WAV file's 32-bit sizes.
bool fitsPlainWav (int channels, juce::int64 frames)
{
    return headerAfterRiffSize + dataSize (channels, frames) <= std::numeric_limits<uint32_t>::max();
}
}

bool WavFile::read (const juce::File& file, juce::AudioBuffer<float>& samples, double& sampleRate,
                    juce::String& error, juce::String& warning)
{
    WavReader reader;

    if (! reader.open (file, error, warning))
        return false;

    samples.setSize (reader.numChannels(), (int) reader.numFrames());

    if (! reader.read (samples.getArrayOfWritePointers(), samples.getNumSamples(), error))
        return false;

    sampleRate = reader.sampleRate();
    return true;
}

bool WavFile::writeHeader (juce::OutputStream& out, int channels, juce::int64 frames, double sampleRate)
{
    if (channels <= 0 || frames < 0)
        return false;

    const auto dataBytes = dataSize (channels, frames);
    const bool rf64 = ! fitsPlainWav (channels, frames);
    const auto rate = (uint32_t) juce::roundToInt (sampleRate);

    // Past 4 GiB the 32-bit sizes say "see ds64", whose 64-bit fields hold the RIFF size, the
    // data size and the frame count.
    constexpr int unknownSize = -1;
    bool ok;

    if (rf64)
        ok = out.write ("RF64", 4) && out.writeInt (unknownSize) && out.write ("WAVE", 4) && out.write ("ds64", 4)
          && out.writeInt (28) && out.writeInt64 ((juce::int64) (ds64Bytes + headerAfterRiffSize + dataBytes))
          && out.writeInt64 ((juce::int64) dataBytes) && out.writeInt64 (frames) && out.writeInt (0);
    else
        ok = out.write ("RIFF", 4) && out.writeInt ((int) (headerAfterRiffSize + dataBytes)) && out.write ("WAVE", 4);

    // Format 3 (IEEE float) with the extension size field, as readers of non-PCM data expect.
    ok = ok && out.write ("fmt ", 4) && out.writeInt (18) && out.writeShort (3) && out.writeShort ((short) channels)
      && out.writeInt ((int) rate) && out.writeInt ((int) (rate * (uint32_t) channels * 4))
      && out.writeShort ((short) (channels * 4)) && out.writeShort (32) && out.writeShort (0);
    ok = ok && out.write ("fact", 4) && out.writeInt (4) && out.writeInt (rf64 ? unknownSize : (int) frames);
    return ok && out.write ("data", 4) && out.writeInt (rf64 ? unknownSize : (int) dataBytes);
}

bool WavFile::writeFrames (juce::OutputStream& out, const float* const* channels, int numChannels, int numFrames)
{
    // Interleaved through a small buffer, in as few writes as it takes.
    constexpr int bufferValues = 4096;
    uint32_t interleaved[bufferValues];
    const int framesPerWrite = bufferValues / std::max (1, numChannels);

    for (int start = 0; start < numFrames; start += framesPerWrite)
    {
        const int count = std::min (framesPerWrite, numFrames - start);
        auto* value = interleaved;

        for (int i = start; i < start + count; ++i)
            for (int c = 0; c < numChannels; ++c)
            {
                uint32_t bits;
                std::memcpy (&bits, channels[c] + i, 4);
                *value++ = juce::ByteOrder::swapIfBigEndian (bits);
            }

        if (! out.write (interleaved, (size_t) count * (size_t) numChannels * 4))
            return false;
    }

    return true;
}

bool WavFile::write (juce::OutputStream& out, const juce::AudioBuffer<float>& samples, double sampleRate)
{
    const bool ok = writeHeader (out, samples.getNumChannels(), samples.getNumSamples(), sampleRate)
                 && writeFrames (out, samples.getArrayOfReadPointers(), samples.getNumChannels(), samples.getNumSamples());
    out.flush();
    return ok;
}

bool WavFile::write (const juce::File& file, const juce::AudioBuffer<float>& samples, double sampleRate,
                     juce::String& error)
{
    AtomicFile out (file.getFullPathName().toStdString());
    std::string reason;

    if (out.check (reason) && out.create (reason))
    {
        if (write (out.stream(), samples, sampleRate) && out.commit (reason))
            return true;

        out.discard();
    }

    error = reason.empty() ? "cannot write " + file.getFullPathName() : juce::String (reason);
    return false;
}
