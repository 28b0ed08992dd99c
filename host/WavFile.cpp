#include "WavFile.h"

#include "AtomicFile.h"
#include "FileReading.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstring>
#include <limits>
#include <memory>

namespace
{
uint32_t readLittle32 (const unsigned char* p)
{
    return (uint32_t) p[0] | ((uint32_t) p[1] << 8) | ((uint32_t) p[2] << 16) | ((uint32_t) p[3] << 24);
}

unsigned readLittle16 (const unsigned char* p)
{
    return (unsigned) p[0] | ((unsigned) p[1] << 8);
}

constexpr unsigned pcmCode = 1, floatCode = 3, extensibleCode = 0xfffe;

// What the chunks say, found by walking the RIFF chunks. The framework's reader allocates and
// parses as much as a chunk claims, so a file whose chunk before the samples runs past its end
// has no samples, and a chunk after the samples that does so is cut off, with what follows it.
// The data chunk may run past the end.
struct Layout
{
    juce::int64 dataStart = -1; // where the samples begin; -1 if no data chunk starts inside the file
    juce::int64 end = 0;        // where the chunks the framework's reader may see end
    bool dataBeforeFormat = false;
    bool formatRead = false;
    unsigned code = 0, channels = 0, blockAlign = 0, bits = 0; // code: the extensible format's sub-format
};

Layout readLayout (juce::InputStream& in)
{
    Layout layout;
    const auto size = in.getTotalLength();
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
        {
            layout.dataStart = position + 8;
            layout.dataBeforeFormat = ! layout.formatRead;
        }

        if (position + 8 + length > size)
        {
            if (! isData)
                layout.end = position;

            break;
        }

        unsigned char format[40] {};

        // Only the format before the samples counts; a later one is caught against the reader's.
        if (layout.dataStart < 0 && std::memcmp (chunk, "fmt ", 4) == 0 && length >= 16
            && in.read (format, (int) std::min<juce::int64> (length, 40)) >= 16)
        {
            layout.formatRead = true;
            layout.code = readLittle16 (format);
            layout.channels = readLittle16 (format + 2);
            layout.blockAlign = readLittle16 (format + 12);
            layout.bits = readLittle16 (format + 14);

            // The sub-format's identifier begins with the plain format code.
            if (layout.code == extensibleCode && length >= 40)
                layout.code = readLittle32 (format + 24);
        }

        position += 8 + length + (length & 1);
    }

    return layout;
}

// The RIFF size field of a float file; the format has 32 bits for it.
uint64_t riffSize (int channels, juce::int64 frames)
{
    return 4 + (8 + 18) + (8 + 4) + 8 + (uint64_t) frames * (uint64_t) channels * 4;
}

// The framework's reader decodes 8, 16, 24 and 32-bit PCM and 32-bit float by the container
// size and takes a frame to be the channels' containers side by side; anything else it would
// turn into silence of the wrong length.
bool decodable (const Layout& layout)
{
    const bool pcm = layout.code == pcmCode
                  && (layout.bits == 8 || layout.bits == 16 || layout.bits == 24 || layout.bits == 32);
    const bool floats = layout.code == floatCode && layout.bits == 32;
    return (pcm || floats) && layout.blockAlign == layout.channels * layout.bits / 8;
}
}

bool WavFile::read (const juce::File& file, juce::AudioBuffer<float>& samples, double& sampleRate,
                    juce::String& error, juce::String& warning, const LengthCheck& checkLength)
{
    const auto path = file.getFullPathName();
    switch (FileReading::kindOf (path.toStdString()))
    {
        case FileReading::Kind::missing:
            error = "input file not found: " + path;
            return false;

        // A FIFO or a device could block or never end; only a regular file is read.
        case FileReading::Kind::other:
            error = "input is not a regular file: " + path;
            return false;

        case FileReading::Kind::regular:
            break;
    }

    auto stream = file.createInputStream();

    if (stream == nullptr)
    {
        error = "cannot open the input file: " + path;
        return false;
    }

    const auto layout = readLayout (*stream);

    if (layout.dataStart >= 0 && layout.dataBeforeFormat)
    {
        error = "no format chunk precedes the data chunk: " + path;
        return false;
    }

    if (layout.dataStart < 0 || ! stream->setPosition (0))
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

    if (! decodable (layout))
    {
        error = "unsupported sample format: " + juce::String (layout.bits) + "-bit "
              + (layout.code == floatCode ? "float" : "PCM") + " in frames of " + juce::String (layout.blockAlign)
              + " bytes (8, 16, 24 or 32-bit PCM, or 32-bit float only): " + path;
        return false;
    }

    // A second format chunk after the data would change how the reader decodes it.
    if (reader->bitsPerSample != layout.bits || reader->numChannels != layout.channels
        || reader->usesFloatingPointData != (layout.code == floatCode))
    {
        error = "the format chunks of " + path + " disagree";
        return false;
    }

    if (reader->numChannels != 1 && reader->numChannels != 2)
    {
        error = "unsupported channel count " + juce::String (reader->numChannels) + " (mono or stereo only): " + path;
        return false;
    }

    const auto bytesPerFrame = (juce::int64) layout.blockAlign;

    if (! (reader->sampleRate > 0.0))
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
    const auto available = std::max<juce::int64> (0, (reader->input->getTotalLength() - layout.dataStart) / bytesPerFrame);
    const auto frames = std::min (claimed, available);

    if (frames > std::numeric_limits<int>::max())
    {
        error = "input file too long: " + path;
        return false;
    }

    if (checkLength != nullptr && ! checkLength ((int) reader->numChannels, frames, error))
        return false;

    if (frames == 0)
        warning = "the data chunk of " + path + " holds no audio frames";
    else if (frames < claimed)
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

bool WavFile::floatFileFits (int channels, juce::int64 frames)
{
    return riffSize (channels, frames) <= std::numeric_limits<uint32_t>::max();
}

bool WavFile::write (juce::OutputStream& out, const juce::AudioBuffer<float>& samples, double sampleRate)
{
    const auto channels = (uint32_t) samples.getNumChannels();
    const auto frames = (uint64_t) samples.getNumSamples();
    const uint64_t dataBytes = frames * channels * 4;
    const uint64_t riffBytes = riffSize ((int) channels, (juce::int64) frames);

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
