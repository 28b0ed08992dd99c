#include "WavFile.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <sys/stat.h>

#include <cstring>
#include <limits>
#include <memory>

namespace
{
uint32_t readLittle32 (const unsigned char* p)
{
    return (uint32_t) p[0] | ((uint32_t) p[1] << 8) | ((uint32_t) p[2] << 16) | ((uint32_t) p[3] << 24);
}

struct ChunkLayout
{
    juce::int64 dataStart = -1; // where the samples begin; -1 if no data chunk starts inside the file
    juce::int64 end = 0;        // where the chunks the framework's reader may see end
};

// Walks the RIFF chunks. The framework's reader allocates and parses as much as a chunk claims,
// so a file whose chunk before the samples runs past its end has no samples, and a chunk after
// the samples that does so is cut off, with what follows it. The data chunk may run past the end.
ChunkLayout chunkLayout (juce::InputStream& in)
{
    const auto size = in.getTotalLength();
    ChunkLayout layout;
    layout.end = size;
    unsigned char header[12];

    if (! in.setPosition (0) || in.read (header, 12) != 12)
        return layout;

    if ((std::memcmp (header, "RIFF", 4) != 0 && std::memcmp (header, "RF64", 4) != 0)
        || std::memcmp (header + 8, "WAVE", 4) != 0)
        return layout;

    juce::int64 position = 12;

    while (position + 8 <= size)
    {
        unsigned char chunk[8];

        if (! in.setPosition (position) || in.read (chunk, 8) != 8)
            return layout;

        const auto length = (juce::int64) readLittle32 (chunk + 4);
        const bool isData = std::memcmp (chunk, "data", 4) == 0;

        if (isData && layout.dataStart < 0)
            layout.dataStart = position + 8;

        if (position + 8 + length > size)
        {
            if (! isData)
                layout.end = position;

            break;
        }

        position += 8 + length + (length & 1);
    }

    return layout;
}
}

bool WavFile::read (const juce::File& file, juce::AudioBuffer<float>& samples, double& sampleRate,
                    juce::String& error, juce::String& warning)
{
    const auto path = file.getFullPathName();
    struct stat info {};

    if (::stat (path.toRawUTF8(), &info) != 0)
    {
        error = "input file not found: " + path;
        return false;
    }

    // A FIFO or a device could block or never end; only a regular file is read.
    if (! S_ISREG (info.st_mode))
    {
        error = "input is not a regular file: " + path;
        return false;
    }

    auto stream = file.createInputStream();

    if (stream == nullptr)
    {
        error = "cannot open the input file: " + path;
        return false;
    }

    const auto layout = chunkLayout (*stream);
    const auto start = layout.dataStart;

    if (start < 0 || ! stream->setPosition (0))
    {
        error = "not a readable WAV file: " + path;
        return false;
    }

    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader (
        format.createReaderFor (new juce::SubregionStream (stream.release(), 0, layout.end, true), true));

    if (reader == nullptr)
    {
        error = "not a readable WAV file: " + path;
        return false;
    }

    if (reader->numChannels != 1 && reader->numChannels != 2)
    {
        error = "unsupported channel count " + juce::String (reader->numChannels) + " (mono or stereo only): " + path;
        return false;
    }

    const auto bytesPerFrame = (juce::int64) reader->numChannels * (juce::int64) (reader->bitsPerSample / 8);

    if (bytesPerFrame <= 0 || ! (reader->sampleRate > 0.0))
    {
        error = "unsupported WAV file: " + path;
        return false;
    }

    // An RF64 data size from 2^63 up comes out as a negative length: no size at all.
    const auto claimed = reader->lengthInSamples;

    if (claimed < 0)
    {
        error = "unsupported WAV file: " + path;
        return false;
    }

    // The header's data size may claim more than the file holds: read what is there.
    const auto available = std::max<juce::int64> (0, (reader->input->getTotalLength() - start) / bytesPerFrame);
    const auto frames = std::min (claimed, available);

    if (frames > std::numeric_limits<int>::max())
    {
        error = "input file too long: " + path;
        return false;
    }

    if (frames < claimed)
        warning = "the data chunk of " + path + " ends early: read " + juce::String (frames) + " of "
                + juce::String (claimed) + " frames";

    const auto length = (int) frames;
    samples.setSize ((int) reader->numChannels, length);

    if (! reader->read (&samples, 0, length, 0, true, true))
    {
        error = "could not read the samples of " + path;
        return false;
    }

    sampleRate = reader->sampleRate;
    return true;
}

bool WavFile::write (juce::OutputStream& out, const juce::AudioBuffer<float>& samples, double sampleRate)
{
    const auto channels = (uint32_t) samples.getNumChannels();
    const auto frames = (uint64_t) samples.getNumSamples();
    const uint64_t dataBytes = frames * channels * 4;
    const uint64_t riffBytes = 4 + (8 + 18) + (8 + 4) + 8 + dataBytes;

    if (riffBytes > std::numeric_limits<uint32_t>::max() || channels == 0)
        return false;

    const auto rate = (uint32_t) juce::roundToInt (sampleRate);
    bool ok = out.write ("RIFF", 4) && out.writeInt ((int) riffBytes) && out.write ("WAVE", 4);

    // Format 3 (IEEE float) with the extension size field, as readers of non-PCM data expect.
    ok = ok && out.write ("fmt ", 4) && out.writeInt (18) && out.writeShort (3) && out.writeShort ((short) channels)
      && out.writeInt ((int) rate) && out.writeInt ((int) (rate * channels * 4)) && out.writeShort ((short) (channels * 4))
      && out.writeShort (32) && out.writeShort (0);
    ok = ok && out.write ("fact", 4) && out.writeInt (4) && out.writeInt ((int) frames);
    ok = ok && out.write ("data", 4) && out.writeInt ((int) dataBytes);

    for (uint64_t i = 0; ok && i < frames; ++i)
        for (uint32_t c = 0; ok && c < channels; ++c)
            ok = out.writeFloat (samples.getSample ((int) c, (int) i));

    out.flush();
    return ok;
}

bool WavFile::write (const juce::File& file, const juce::AudioBuffer<float>& samples, double sampleRate,
                     juce::String& error)
{
    juce::FileOutputStream stream (file);

    if (stream.failedToOpen() || ! stream.setPosition (0) || stream.truncate().failed()
        || ! write (stream, samples, sampleRate) || stream.getStatus().failed())
    {
        error = "cannot write " + file.getFullPathName();
        return false;
    }

    return true;
}
