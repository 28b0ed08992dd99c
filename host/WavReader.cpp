#include "WavReader.h"

#include "FileReading.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

namespace
{
uint64_t readLittle64 (const unsigned char* p)
{
    uint64_t value = 0;

    for (int i = 7; i >= 0; --i)
        value = (value << 8) | p[i];

    return value;
}

uint32_t readLittle32 (const unsigned char* p)
{
    return (uint32_t) p[0] | ((uint32_t) p[1] << 8) | ((uint32_t) p[2] << 16) | ((uint32_t) p[3] << 24);
}

unsigned readLittle16 (const unsigned char* p)
{
    return (unsigned) p[0] | ((unsigned) p[1] << 8);
}

constexpr unsigned pcmCode = 1, floatCode = 3, extensibleCode = 0xfffe;

// The sub-formats of the extensible format chunk that hold plain samples.
constexpr unsigned char guidTail[12] = { 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71 };
constexpr unsigned char ambisonicGuid[16] = { 0x01, 0x00, 0x00, 0x00, 0x21, 0x07, 0xd3, 0x11,
                                              0x86, 0x44, 0xc8, 0xc1, 0xca, 0x00, 0x00, 0x00 };

// The bytes at offset, fewer at the end of the file; -1 when a read fails.
juce::int64 readAt (int fd, void* buffer, size_t count, uint64_t offset)
{
    size_t done = 0;

    while (done < count)
    {
        const auto n = ::pread (fd, static_cast<char*> (buffer) + done, count - done, (off_t) (offset + done));

        if (n < 0 && errno == EINTR)
            continue;

        if (n < 0)
            return -1;

        if (n == 0)
            break;

        done += (size_t) n;
    }

    return (juce::int64) done;
}

struct Format
{
    unsigned code = 0; // the extensible format's sub-format code in its place
    unsigned channels = 0, blockAlign = 0, bits = 0;
    int32_t rate = 0;
    bool known = false; // plain PCM or float, or the extensible form of either
};

Format parseFormat (const unsigned char* bytes, uint64_t length)
{
    Format format;
    const auto tag = readLittle16 (bytes);
    format.code = tag;
    format.channels = readLittle16 (bytes + 2);
    format.rate = (int32_t) readLittle32 (bytes + 4);
    format.blockAlign = readLittle16 (bytes + 12);
    format.bits = readLittle16 (bytes + 14);
    format.known = tag == pcmCode || tag == floatCode;

    if (tag == extensibleCode && length >= 40)
    {
        // The sub-format's identifier begins with the plain format code.
        format.code = readLittle32 (bytes + 24);
        format.known = ((format.code == pcmCode || format.code == floatCode) && std::memcmp (bytes + 28, guidTail, 12) == 0)
                    || std::memcmp (bytes + 24, ambisonicGuid, 16) == 0;
    }

    return format;
}

// 8, 16, 24 and 32-bit PCM and 32-bit float, each sample in a container of its size and a
// frame the channels' containers side by side.
bool decodable (const Format& format)
{
    const bool pcm = format.code == pcmCode
                  && (format.bits == 8 || format.bits == 16 || format.bits == 24 || format.bits == 32);
    const bool floats = format.code == floatCode && format.bits == 32;
    return (pcm || floats) && format.blockAlign == format.channels * format.bits / 8;
}

// Bytes of the file the chunk walk reads in one go.
constexpr size_t walkWindowBytes = 1 << 16;

// What the chunks say. The walk goes from chunk to chunk by their lengths until the end of the
// file or a chunk that runs past it; only the data chunk may do that, and it is then read as
// far as the file goes.
struct Layout
{
    int64_t dataStart = -1;    // where the samples begin; -1 if no data chunk starts inside the file
    uint64_t dataBytes = 0;    // as the header says
    bool rf64 = false;
    bool dataBeforeFormat = false;
    bool formatRead = false;
    bool formatsDisagree = false; // a format chunk after the samples says something else
    int readError = 0;            // errno of a read that failed
    Format format;
};

Layout readLayout (int fd, uint64_t size)
{
    Layout layout;

    // Reads bytes at offset through a window of the file, so that a run of short chunks (a
    // stretch of zeros is one of empty chunks) costs no system call each; a failed read ends
    // the walk with its reason.
    std::vector<unsigned char> window (walkWindowBytes);
    uint64_t windowStart = 0, windowLength = 0;

    const auto readBytes = [&] (void* buffer, size_t count, uint64_t offset) -> juce::int64
    {
        if (offset < windowStart || offset + count > windowStart + windowLength)
        {
            const auto n = readAt (fd, window.data(), window.size(), offset);

            if (n < 0)
            {
                layout.readError = errno;
                windowLength = 0;
                return -1;
            }

            windowStart = offset;
            windowLength = (uint64_t) n;
        }

        const auto available = (size_t) std::min<uint64_t> (count, windowStart + windowLength - offset);
        std::memcpy (buffer, window.data() + (offset - windowStart), available);
        return (juce::int64) available;
    };

    unsigned char header[12];

    if (readBytes (header, sizeof (header), 0) != (juce::int64) sizeof (header))
        return layout;

    layout.rf64 = std::memcmp (header, "RF64", 4) == 0;

    if ((! layout.rf64 && std::memcmp (header, "RIFF", 4) != 0) || std::memcmp (header + 8, "WAVE", 4) != 0)
        return layout;

    uint64_t rf64DataBytes = 0;

    // An RF64 file keeps its 64-bit sizes in a ds64 chunk that comes first.
    if (layout.rf64)
    {
        unsigned char ds64[8 + 28];

        if (readBytes (ds64, sizeof (ds64), 12) != (juce::int64) sizeof (ds64) || std::memcmp (ds64, "ds64", 4) != 0
            || readLittle32 (ds64 + 4) < 28)
            return layout;

        rf64DataBytes = readLittle64 (ds64 + 16);
    }

    uint64_t position = 12;

    while (position + 8 <= size)
    {
        unsigned char chunk[8];

        if (readBytes (chunk, sizeof (chunk), position) != (juce::int64) sizeof (chunk))
            break;

        uint64_t length = readLittle32 (chunk + 4);

        if (std::memcmp (chunk, "data", 4) == 0 && layout.dataStart < 0)
        {
            layout.dataStart = (int64_t) position + 8;
            layout.dataBeforeFormat = ! layout.formatRead;
            layout.dataBytes = layout.rf64 ? rf64DataBytes : length;

            if (layout.rf64 && rf64DataBytes > 0)
                length = rf64DataBytes;
        }

        if (length > size - position - 8)
            break;

        unsigned char format[40] {};

        if (std::memcmp (chunk, "fmt ", 4) == 0 && length >= 16
            && readBytes (format, (size_t) std::min<uint64_t> (length, sizeof (format)), position + 8) >= 16)
        {
            const auto read = parseFormat (format, length);

            // The format before the samples is theirs; a later one must not contradict it.
            if (layout.dataStart < 0)
            {
                layout.format = read;
                layout.formatRead = true;
            }
            else if (read.code != layout.format.code || read.channels != layout.format.channels
                     || read.bits != layout.format.bits)
            {
                layout.formatsDisagree = true;
            }
        }

        position += 8 + length + (length & 1);
    }

    return layout;
}

constexpr float fixedToFloat = 1.0f / 2147483648.0f;

// Each sample to a 32-bit fixed-point value, then to a float in [-1, 1), as the framework's
// reader does, so a file gives the same floats through either.
template <typename ToFixed>
void decodeFixed (const unsigned char* in, float* const* out, int offset, int numFrames, int numChannels,
                  unsigned bytesPerSample, ToFixed toFixed)
{
    for (int i = offset; i < offset + numFrames; ++i)
        for (int c = 0; c < numChannels; ++c, in += bytesPerSample)
            out[c][i] = (float) toFixed (in) * fixedToFloat;
}

void decode (const unsigned char* in, float* const* out, int offset, int numFrames, int numChannels,
             unsigned bytesPerSample, bool floatingPoint)
{
    if (floatingPoint)
    {
        for (int i = offset; i < offset + numFrames; ++i)
            for (int c = 0; c < numChannels; ++c, in += 4)
            {
                const auto bits = readLittle32 (in);
                std::memcpy (out[c] + i, &bits, 4);
            }

        return;
    }

    switch (bytesPerSample)
    {
        case 1:
            decodeFixed (in, out, offset, numFrames, numChannels, 1,
                         [] (const unsigned char* p) { return (int32_t) ((uint32_t) (p[0] ^ 0x80u) << 24); });
            break;
        case 2:
            decodeFixed (in, out, offset, numFrames, numChannels, 2,
                         [] (const unsigned char* p) { return (int32_t) ((uint32_t) readLittle16 (p) << 16); });
            break;
        case 3:
            decodeFixed (in, out, offset, numFrames, numChannels, 3, [] (const unsigned char* p)
                         { return (int32_t) (((uint32_t) p[0] << 8) | ((uint32_t) p[1] << 16) | ((uint32_t) p[2] << 24)); });
            break;
        default:
            decodeFixed (in, out, offset, numFrames, numChannels, 4,
                         [] (const unsigned char* p) { return (int32_t) readLittle32 (p); });
            break;
    }
}

juce::String cannotRead (const juce::String& path, int error)
{
    return "cannot read input file " + path + ": " + juce::String (std::strerror (error));
}

// Bytes read from the file in one go.
constexpr size_t pieceBytes = 1 << 16;
}

WavReader::~WavReader()
{
    close();
}

void WavReader::close()
{
    if (fd >= 0)
        ::close (fd);

    fd = -1;
}

bool WavReader::open (const juce::File& file, juce::String& error, juce::String& warning)
{
    close();
    path = file.getFullPathName();
    uint64_t size = 0;

    if (const auto opened = FileReading::openRegular (path.toStdString(), fd, size); opened != FileReading::Result::ok)
    {
        error = opened == FileReading::Result::failed ? cannotRead (path, errno)
                                                      : juce::String (FileReading::failure (opened, "input file", path.toStdString()));
        return false;
    }

    const auto layout = readLayout (fd, size);
    const auto& format = layout.format;

    // A file the system cannot read is not a file in another format.
    if (layout.readError != 0)
    {
        error = cannotRead (path, layout.readError);
        return false;
    }

    if (layout.dataStart >= 0 && layout.dataBeforeFormat)
    {
        error = "no format chunk precedes the data chunk: " + path;
        return false;
    }

    if (layout.dataStart < 0 || ! format.known || format.rate <= 0 || format.channels == 0 || format.bits > 32
        || format.channels * format.bits / 8 == 0)
    {
        error = "not a readable WAV file: " + path;
        return false;
    }

    if (! decodable (format))
    {
        error = "unsupported sample format: " + juce::String (format.bits) + "-bit "
              + (format.code == floatCode ? "float" : "PCM") + " in frames of " + juce::String (format.blockAlign)
              + " bytes (8, 16, 24 or 32-bit PCM, or 32-bit float only): " + path;
        return false;
    }

    if (layout.formatsDisagree)
    {
        error = "the format chunks of " + path + " disagree";
        return false;
    }

    if (format.channels != 1 && format.channels != 2)
    {
        error = "unsupported channel count " + juce::String (format.channels) + " (mono or stereo only): " + path;
        return false;
    }

    // An RF64 data size from 2^63 up is no size at all.
    if (layout.dataBytes > (uint64_t) std::numeric_limits<int64_t>::max())
    {
        error = "unsupported WAV file: " + path;
        return false;
    }

    // The header's data size may claim more than the file holds: read what is there.
    const auto claimed = (juce::int64) (layout.dataBytes / format.blockAlign);
    const auto available = (juce::int64) ((size - (uint64_t) layout.dataStart) / format.blockAlign);
    const auto length = std::min (claimed, available);

    if (length > std::numeric_limits<int>::max())
    {
        error = "input file too long: " + path;
        return false;
    }

    if (length == 0)
        warning = "the data chunk of " + path + " holds no audio frames";
    else if (length < claimed)
        warning = "the data chunk of " + path + " ends early: read " + juce::String (length) + " of "
                + juce::String (claimed) + " frames";

    channels = (int) format.channels;
    frames = length;
    framesUnread = length;
    rate = (double) format.rate;
    bytesPerSample = format.bits / 8;
    floatingPoint = format.code == floatCode;
    nextByte = (uint64_t) layout.dataStart;
    raw.resize (pieceBytes);
    bufferStart = bufferEnd = 0;
    return true;
}

bool WavReader::read (float* const* destination, int numFramesToRead, juce::String& error)
{
    const auto frameBytes = (size_t) bytesPerSample * (size_t) channels;
    jassert (numFramesToRead <= framesUnread + (juce::int64) ((bufferEnd - bufferStart) / frameBytes));

    for (int done = 0; done < numFramesToRead;)
    {
        // The file is read a piece at a time, however small the blocks.
        if (bufferStart == bufferEnd)
        {
            const auto count = std::min<juce::int64> (framesUnread, (juce::int64) (raw.size() / frameBytes));
            const auto bytes = (size_t) count * frameBytes;

            // The file was checked when opened; one that is shorter now has changed since.
            const auto got = count == 0 ? 0 : readAt (fd, raw.data(), bytes, nextByte);

            if (got < 0)
            {
                error = cannotRead (path, errno);
                return false;
            }

            if (got != (juce::int64) bytes)
            {
                error = "could not read the samples of " + path;
                return false;
            }

            nextByte += bytes;
            framesUnread -= count;
            bufferStart = 0;
            bufferEnd = bytes;
        }

        const int count = (int) std::min<size_t> ((size_t) (numFramesToRead - done), (bufferEnd - bufferStart) / frameBytes);
        decode (raw.data() + bufferStart, destination, done, count, channels, bytesPerSample, floatingPoint);
        bufferStart += (size_t) count * frameBytes;
        done += count;
    }

    return true;
}
