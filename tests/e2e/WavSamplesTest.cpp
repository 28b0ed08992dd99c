// The host's audio files sample by sample: files of known sample values in every format and
// container the host reads give exactly those values, in process and through a render; the
// output switches to RF64 past 4 GiB; a read the system fails is reported with its reason.
#include "E2eSupport.h"
#include "ScratchFolder.h"
#include "WavFile.h"
#include "WavReader.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using namespace e2e;

namespace
{
constexpr int pcm = 1, ieeeFloat = 3;

uint32_t floatBits (float value)
{
    uint32_t bits;
    std::memcpy (&bits, &value, 4);
    return bits;
}

struct SampleCase
{
    const char* name;
    int code, bits, channels;
    bool rf64;
    std::vector<uint32_t> raw;    // the first channel's samples as stored; the second holds them reversed
    std::vector<double> expected; // what each sample reads as
};

void PrintTo (const SampleCase& c, std::ostream* os) { *os << c.name; }

// Each format's extremes, middle and smallest steps, as the samples are defined: 8-bit PCM is
// unsigned around 128, the others signed, all scaled so that the most negative is -1.
const std::vector<uint32_t> raw8 { 0x00, 0x80, 0xff, 0x40, 0xc0, 0x01, 0x81 };
const std::vector<double> read8 { -1.0, 0.0, 127.0 / 128, -0.5, 0.5, -127.0 / 128, 1.0 / 128 };
const std::vector<uint32_t> raw16 { 0x8000, 0x0000, 0x7fff, 0x4000, 0xc000, 0x0001, 0xffff };
const std::vector<double> read16 { -1.0, 0.0, 32767.0 / 32768, 0.5, -0.5, 1.0 / 32768, -1.0 / 32768 };
const std::vector<uint32_t> raw24 { 0x800000, 0x000000, 0x7fffff, 0x400000, 0xc00000, 0x000001, 0xffffff };
const std::vector<double> read24 { -1.0, 0.0, 8388607.0 / 8388608, 0.5, -0.5, 1.0 / 8388608, -1.0 / 8388608 };
// A float holds 24 significant bits: these 32-bit values are exact in it.
const std::vector<uint32_t> raw32 { 0x80000000u, 0x00000000u, 0x7fffff00u, 0x40000000u, 0xc0000000u, 0x00000100u, 0xffffff00u };
const std::vector<double> read32 { -1.0, 0.0, 1.0 - 1.0 / 8388608, 0.5, -0.5, 1.0 / 8388608, -1.0 / 8388608 };
// Floats are taken as they are, beyond full scale too.
const std::vector<double> readFloat { -1.0, 0.0, 0.75, 2.5, -0.125, 1e-30, -3.0 };
const std::vector<uint32_t> rawFloat = []
{
    std::vector<uint32_t> raw;

    for (const auto v : readFloat)
        raw.push_back (floatBits ((float) v));

    return raw;
}();

// A WAV file of these samples (the second channel reversed), plain or RF64, written byte by
// byte from the format's layout.
juce::MemoryBlock sampleFile (const SampleCase& c, int rate = 48000)
{
    const int bytesPerSample = c.bits / 8;
    const auto frames = (uint32_t) c.raw.size();
    const auto dataBytes = frames * (uint32_t) (c.channels * bytesPerSample);
    constexpr uint32_t formatAndDataHeaders = (8 + 16) + 8;
    juce::MemoryOutputStream out;

    if (c.rf64)
    {
        out.write ("RF64", 4);
        out.writeInt (-1);
        out.write ("WAVEds64", 8);
        out.writeInt (28);
        out.writeInt64 (4 + (8 + 28) + formatAndDataHeaders + dataBytes);
        out.writeInt64 (dataBytes);
        out.writeInt64 (frames);
        out.writeInt (0);
    }
    else
    {
        out.write ("RIFF", 4);
        out.writeInt ((int) (4 + formatAndDataHeaders + dataBytes));
        out.write ("WAVE", 4);
    }

    out.write ("fmt ", 4);
    out.writeInt (16);
    out.writeShort ((short) c.code);
    out.writeShort ((short) c.channels);
    out.writeInt (rate);
    out.writeInt (rate * c.channels * bytesPerSample);
    out.writeShort ((short) (c.channels * bytesPerSample));
    out.writeShort ((short) c.bits);
    out.write ("data", 4);
    out.writeInt (c.rf64 ? -1 : (int) dataBytes);

    for (uint32_t i = 0; i < frames; ++i)
        for (int ch = 0; ch < c.channels; ++ch)
        {
            const auto value = c.raw[ch == 0 ? i : frames - 1 - i];

            for (int b = 0; b < bytesPerSample; ++b)
                out.writeByte ((char) ((value >> (8 * b)) & 0xff));
        }

    return out.getMemoryBlock();
}

// The samples of a 32-bit float file, channel by channel, read from the bytes after "data"
// without the host's reader.
std::vector<std::vector<float>> floatsOf (const std::string& bytes, int channels)
{
    std::vector<std::vector<float>> samples ((size_t) channels);
    const auto data = bytes.find ("data");

    if (data == std::string::npos)
        return samples;

    for (size_t at = data + 8, i = 0; at + 4 <= bytes.size(); at += 4, ++i)
    {
        float value;
        std::memcpy (&value, bytes.data() + at, 4);
        samples[i % (size_t) channels].push_back (value);
    }

    return samples;
}

class SampleValues : public ::testing::TestWithParam<SampleCase>
{
};

TEST_P (SampleValues, EveryFormatReadsAsItsKnownValues)
{
    const auto& c = GetParam();
    const ScratchFolder folder;
    const auto file = sampleFile (c, 44100);
    ASSERT_TRUE (juce::File (folder.path ("in.wav")).replaceWithData (file.getData(), file.getSize()));
    const auto frames = (int) c.raw.size();

    // Channel ch, frame i: the value the file defines.
    const auto expected = [&] (int ch, int i) { return (float) c.expected[(size_t) (ch == 0 ? i : frames - 1 - i)]; };

    {
        SCOPED_TRACE ("read whole");
        juce::AudioBuffer<float> samples;
        double rate = 0.0;
        juce::String error, warning;
        ASSERT_TRUE (WavFile::read (juce::File (folder.path ("in.wav")), samples, rate, error, warning)) << error;
        EXPECT_EQ (warning, "");
        EXPECT_EQ (rate, 44100.0);
        ASSERT_EQ (samples.getNumChannels(), c.channels);
        ASSERT_EQ (samples.getNumSamples(), frames);

        for (int ch = 0; ch < c.channels; ++ch)
            for (int i = 0; i < frames; ++i)
                EXPECT_EQ (samples.getSample (ch, i), expected (ch, i)) << "channel " << ch << ", frame " << i;
    }

    // A render with the host's bypass passes the input as it reads it, block by block.
    SCOPED_TRACE ("rendered");
    const auto result = runHost ({ "render", pluginPath(), "--in", folder.path ("in.wav"), "--out", folder.path ("out.wav"),
                                   "--block", "3", "--set", "MasterBypassID=1" });
    ASSERT_EQ (result.exitCode, 0) << result.err;
    EXPECT_EQ (result.err, "");
    const auto rendered = floatsOf (fileContents (folder.path ("out.wav")), c.channels);

    for (int ch = 0; ch < c.channels; ++ch)
    {
        ASSERT_EQ (rendered[(size_t) ch].size(), (size_t) frames);

        for (int i = 0; i < frames; ++i)
            EXPECT_EQ (rendered[(size_t) ch][(size_t) i], expected (ch, i)) << "channel " << ch << ", frame " << i;
    }
}

INSTANTIATE_TEST_SUITE_P (
    Formats, SampleValues,
    ::testing::Values (SampleCase { "Pcm8Mono", pcm, 8, 1, false, raw8, read8 },
                       SampleCase { "Pcm8Stereo", pcm, 8, 2, false, raw8, read8 },
                       SampleCase { "Pcm16Mono", pcm, 16, 1, false, raw16, read16 },
                       SampleCase { "Pcm16Stereo", pcm, 16, 2, false, raw16, read16 },
                       SampleCase { "Pcm24Mono", pcm, 24, 1, false, raw24, read24 },
                       SampleCase { "Pcm24Stereo", pcm, 24, 2, false, raw24, read24 },
                       SampleCase { "Pcm32Mono", pcm, 32, 1, false, raw32, read32 },
                       SampleCase { "Pcm32Stereo", pcm, 32, 2, false, raw32, read32 },
                       SampleCase { "FloatMono", ieeeFloat, 32, 1, false, rawFloat, readFloat },
                       SampleCase { "FloatStereo", ieeeFloat, 32, 2, false, rawFloat, readFloat },
                       SampleCase { "Rf64Pcm8Stereo", pcm, 8, 2, true, raw8, read8 },
                       SampleCase { "Rf64Pcm16Mono", pcm, 16, 1, true, raw16, read16 },
                       SampleCase { "Rf64Pcm24Stereo", pcm, 24, 2, true, raw24, read24 },
                       SampleCase { "Rf64Pcm32Stereo", pcm, 32, 2, true, raw32, read32 },
                       SampleCase { "Rf64FloatMono", ieeeFloat, 32, 1, true, rawFloat, readFloat }),
    [] (const ::testing::TestParamInfo<SampleCase>& info) { return std::string (info.param.name); });

uint32_t little32 (const juce::MemoryBlock& b, size_t at)
{
    const auto* p = static_cast<const unsigned char*> (b.getData()) + at;
    return (uint32_t) p[0] | ((uint32_t) p[1] << 8) | ((uint32_t) p[2] << 16) | ((uint32_t) p[3] << 24);
}

uint64_t little64 (const juce::MemoryBlock& b, size_t at)
{
    return (uint64_t) little32 (b, at) | ((uint64_t) little32 (b, at + 4) << 32);
}

std::string tag (const juce::MemoryBlock& b, size_t at)
{
    return std::string (static_cast<const char*> (b.getData()) + at, 4);
}

// What a header of an output of this many frames says: its magic and the sizes it gives of
// the RIFF body, the samples and the frames, from the ds64 chunk where there is one.
struct HeaderSays
{
    std::string magic;
    uint64_t riffBytes = 0, dataBytes = 0, frames = 0;
    size_t headerBytes = 0;
};

HeaderSays headerFor (int channels, juce::int64 frames)
{
    juce::MemoryOutputStream out;
    EXPECT_TRUE (WavFile::writeHeader (out, channels, frames, 48000.0));
    const auto b = out.getMemoryBlock();
    HeaderSays says { tag (b, 0), little32 (b, 4), 0, 0, b.getSize() };
    EXPECT_EQ (tag (b, 8), "WAVE");
    const auto fmt = says.magic == "RF64" ? 12 + 36 : 12;
    EXPECT_EQ (tag (b, (size_t) fmt), "fmt ");
    const auto fact = (size_t) fmt + 8 + little32 (b, (size_t) fmt + 4);
    EXPECT_EQ (tag (b, fact), "fact");
    says.frames = little32 (b, fact + 8);
    EXPECT_EQ (tag (b, fact + 12), "data");
    says.dataBytes = little32 (b, fact + 16);
    EXPECT_EQ (fact + 20, b.getSize());

    if (says.magic == "RF64")
    {
        // Each 32-bit size says "look in ds64".
        EXPECT_EQ (says.riffBytes, 0xffffffffu);
        EXPECT_EQ (says.frames, 0xffffffffu);
        EXPECT_EQ (says.dataBytes, 0xffffffffu);
        EXPECT_EQ (tag (b, 12), "ds64");
        EXPECT_EQ (little32 (b, 16), 28u);
        says.riffBytes = little64 (b, 20);
        says.dataBytes = little64 (b, 28);
        says.frames = little64 (b, 36);
        EXPECT_EQ (little32 (b, 44), 0u) << "no table";
    }

    return says;
}

// The largest plain WAV file: its RIFF size (the file's length less 8) still fits 32 bits. A
// float output's header after that field is 50 bytes, so the last plain length is
// (2^32 - 1 - 50) / (4 x channels) frames; one more frame makes it RF64.
TEST (OutputFormat, SwitchesToRf64WhereThePlainSizeFieldEnds)
{
    struct Boundary
    {
        int channels;
        juce::int64 lastPlainFrames;
    };

    for (const auto [channels, lastPlain] : { Boundary { 1, 1073741811 }, Boundary { 2, 536870905 } })
        for (const juce::int64 frames : { (juce::int64) 0, (juce::int64) 1000, lastPlain, lastPlain + 1, (juce::int64) 3 << 30 })
        {
            SCOPED_TRACE (std::to_string (channels) + " channels, " + std::to_string (frames) + " frames");
            const auto says = headerFor (channels, frames);
            const auto dataBytes = (uint64_t) frames * (uint64_t) channels * 4;
            EXPECT_EQ (says.magic, frames > lastPlain ? "RF64" : "RIFF");
            EXPECT_EQ (says.headerBytes, frames > lastPlain ? 94u : 58u);
            EXPECT_EQ (says.riffBytes, says.headerBytes - 8 + dataBytes);
            EXPECT_EQ (says.dataBytes, dataBytes);
            EXPECT_EQ (says.frames, (uint64_t) frames);
        }
}

// Free bytes in a folder's file system.
uint64_t freeBytes (const std::string& folder)
{
    struct statvfs info {};
    return ::statvfs (folder.c_str(), &info) == 0 ? (uint64_t) info.f_bavail * info.f_frsize : 0;
}

uint64_t soxFrames (const std::string& file)
{
    const auto result = runCommand ("sox --i -s", { file });
    EXPECT_EQ (result.exitCode, 0) << result.err;
    return std::strtoull (result.out.c_str(), nullptr, 10);
}

// An output header past 4 GiB, over a file of holes (which takes next to no disk), is RF64
// and read at its full length; its 32-bit sizes alone would wrap. (sox reads such a file at
// its length too, but takes most of a minute over it; the render below has sox read one.)
TEST (OutputFormat, AnRf64HeaderIsReadAtItsFullLength)
{
    const ScratchFolder folder;
    const auto path = folder.path ("long.wav");
    constexpr juce::int64 frames = 600000000;

    {
        juce::FileOutputStream out { juce::File (path) };
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (WavFile::writeHeader (out, 2, frames, 48000.0));
    }

    const auto length = juce::File (path).getSize() + frames * 8;
    ASSERT_EQ (::truncate (path.c_str(), (off_t) length), 0) << std::strerror (errno);
    juce::MemoryBlock magic (4);
    EXPECT_EQ (juce::File (path).createInputStream()->read (magic.getData(), 4), 4);
    EXPECT_EQ (tag (magic, 0), "RF64");

    WavReader reader;
    juce::String error, warning;
    ASSERT_TRUE (reader.open (juce::File (path), error, warning)) << error;
    EXPECT_EQ (warning, "");
    EXPECT_EQ (reader.numChannels(), 2);
    EXPECT_EQ (reader.numFrames(), frames);
    EXPECT_EQ (reader.sampleRate(), 48000.0);
}

constexpr juce::int64 firstRf64StereoFrames = 536870906;

// An 8-bit stereo input of this many frames that, but for its last frame, is a hole (silence
// at -1 for unsigned samples), so it takes next to no disk. The last frame holds 0xff and 0x40:
// 127/128 and -1/2.
bool writeLongInput (const std::string& path, juce::int64 frames)
{
    auto header = sampleFile ({ "", pcm, 8, 2, false, {}, {} });
    const auto headerBytes = header.getSize();
    const auto dataBytes = (uint32_t) frames * 2;
    header.copyFrom (&dataBytes, (int) headerBytes - 4, 4);
    const uint32_t riffBytes = (uint32_t) (headerBytes - 8) + dataBytes;
    header.copyFrom (&riffBytes, 4, 4);

    const int fd = ::open (path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    const unsigned char lastFrame[] = { 0xff, 0x40 };
    const bool written = fd >= 0 && ::pwrite (fd, header.getData(), headerBytes, 0) == (ssize_t) headerBytes
                      && ::pwrite (fd, lastFrame, 2, (off_t) (headerBytes + dataBytes - 2)) == 2;

    if (fd >= 0)
        ::close (fd);

    return written;
}

// A render past 4 GiB streams into the atomic writer like any other: a file-size limit that
// cuts it short leaves the old output as it was and no temporary file.
TEST (OutputFormat, ARenderPast4GiBCutShortLeavesTheOldFile)
{
    const ScratchFolder folder;
    ASSERT_TRUE (writeLongInput (folder.path ("in.wav"), firstRf64StereoFrames));
    ASSERT_TRUE (juce::File (folder.path ("out.wav")).replaceWithText ("an output from before"));

    // 20480 blocks of 512 bytes: 10 MiB, and a write beyond fails instead of ending the command.
    const auto result = runCommand ("sh -c 'ulimit -f 20480; trap \"\" XFSZ; exec \"$0\" \"$@\"' " + quoted (hostPath()),
                                    { "render", pluginPath(), "--in", folder.path ("in.wav"), "--out", folder.path ("out.wav"),
                                      "--set", "MasterBypassID=1" });
    EXPECT_EQ (result.exitCode, 1);
    EXPECT_EQ (result.err, "zbqx-host: error: cannot write " + folder.path ("out.wav") + ": File too large\n");
    EXPECT_EQ (fileContents (folder.path ("out.wav")), "an output from before");

    std::vector<std::string> names;

    for (const auto& entry : std::filesystem::directory_iterator (folder.path()))
        names.push_back (entry.path().filename().string());

    std::sort (names.begin(), names.end());
    EXPECT_EQ (names, (std::vector<std::string> { "in.wav", "out.wav" }));
}

// A real render past 4 GiB; only the output takes disk.
TEST (OutputFormat, ARenderPast4GiBIsRf64)
{
    const ScratchFolder folder;
    constexpr uint64_t outputBytes = 94 + (uint64_t) firstRf64StereoFrames * 8;
    constexpr uint64_t margin = 256u << 20;

    if (const auto available = freeBytes (folder.path()); available < outputBytes + margin)
        GTEST_SKIP() << "a render past 4 GiB needs " << (outputBytes + margin) / 1000000 << " MB free in " << folder.path()
                     << ", which has " << available / 1000000 << " MB";

    ASSERT_TRUE (writeLongInput (folder.path ("in.wav"), firstRf64StereoFrames));

    const auto result = runHost ({ "render", pluginPath(), "--in", folder.path ("in.wav"), "--out", folder.path ("out.wav"),
                                   "--block", "65536", "--set", "MasterBypassID=1" },
                                 std::chrono::seconds (240));
    ASSERT_EQ (result.exitCode, 0) << result.err;
    EXPECT_EQ (result.err, "");

    const auto out = folder.path ("out.wav");
    EXPECT_EQ ((uint64_t) juce::File (out).getSize(), outputBytes);

    // The header as it is on disk, then the first and last frames.
    juce::MemoryBlock head (94), first (8), tail (8);
    {
        const int fd = ::open (out.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE (fd, 0);
        const bool read = ::pread (fd, head.getData(), 94, 0) == 94 && ::pread (fd, first.getData(), 8, 94) == 8
                       && ::pread (fd, tail.getData(), 8, (off_t) outputBytes - 8) == 8;
        ::close (fd);
        ASSERT_TRUE (read);
    }

    EXPECT_EQ (tag (head, 0), "RF64");
    EXPECT_EQ (tag (head, 12), "ds64");
    EXPECT_EQ (little64 (head, 20), outputBytes - 8);
    EXPECT_EQ (little64 (head, 28), (uint64_t) firstRf64StereoFrames * 8);
    EXPECT_EQ (little64 (head, 36), (uint64_t) firstRf64StereoFrames);
    EXPECT_EQ (tag (head, 86), "data");
    EXPECT_EQ (little32 (first, 0), floatBits (-1.0f));
    EXPECT_EQ (little32 (first, 4), floatBits (-1.0f));
    EXPECT_EQ (little32 (tail, 0), floatBits (127.0f / 128));
    EXPECT_EQ (little32 (tail, 4), floatBits (-0.5f));

    if (runCommand ("command -v sox", {}).exitCode == 0)
    {
        EXPECT_EQ (soxFrames (out), (uint64_t) firstRf64StereoFrames);
    }
}

struct ReadFaultCase
{
    const char* name;
    std::string environment; // for the interposer
    int error;
};

void PrintTo (const ReadFaultCase& c, std::ostream* os) { *os << c.name; }

class InputReadFaults : public ::testing::TestWithParam<ReadFaultCase>
{
};

// A read that the system fails is not a file in another format: the one line says which file
// and the system's reason, and nothing is written.
TEST_P (InputReadFaults, TheSystemsReasonIsGiven)
{
    const auto& c = GetParam();
    const ScratchFolder folder;
    const auto in = folder.path ("take-under-test.wav");
    juce::String error;
    ASSERT_TRUE (WavFile::write (juce::File (in), testSignal (2, 48000, 48000.0), 48000.0, error)) << error;
    ASSERT_TRUE (juce::File (folder.path ("out.wav")).replaceWithText ("an output from before"));

    const char* asan = std::getenv ("ASAN_OPTIONS");
    const auto result = runCommand ("env LD_PRELOAD=" ZBQX_READ_FAULT_PATH " ZBQX_FAIL_READ_OF=take-under-test.wav"
                                    " ZBQX_FAIL_READ_ERRNO=" + std::to_string (c.error) + " " + c.environment
                                        + " ASAN_OPTIONS=" + quoted (std::string (asan != nullptr ? asan : "") + ":verify_asan_link_order=0")
                                        + " " + quoted (hostPath()),
                                    { "render", pluginPath(), "--in", in, "--out", folder.path ("out.wav") });

    EXPECT_EQ (result.exitCode, 1);
    EXPECT_EQ (result.err, "zbqx-host: error: cannot read input file " + in + ": " + std::strerror (c.error) + "\n");
    EXPECT_EQ (fileContents (folder.path ("out.wav")), "an output from before");
    std::vector<std::string> names;

    for (const auto& entry : std::filesystem::directory_iterator (folder.path()))
        names.push_back (entry.path().filename().string());

    std::sort (names.begin(), names.end());
    EXPECT_EQ (names, (std::vector<std::string> { "out.wav", "take-under-test.wav" }));
}

INSTANTIATE_TEST_SUITE_P (
    Faults, InputReadFaults,
    ::testing::Values (ReadFaultCase { "HeaderReadFails", "ZBQX_FAIL_READ_FROM=0", EIO },
                       ReadFaultCase { "SampleReadFails", "ZBQX_FAIL_READ_FROM=200000", EIO },
                       ReadFaultCase { "ReadRefused", "ZBQX_FAIL_READ_FROM=0", EACCES },
                       ReadFaultCase { "OpenRefused", "ZBQX_FAIL_OPEN=1", EACCES }),
    [] (const ::testing::TestParamInfo<ReadFaultCase>& info) { return std::string (info.param.name); });
} // namespace
