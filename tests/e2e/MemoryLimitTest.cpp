// zbqx-host under a limit on its address space: a long render streams within a fixed amount
// of memory and gives what the effect gives in process, sample for sample; running out of
// memory is one error line and exit status 1.

#include "E2eSupport.h"
#include "WavFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
#if defined(__SANITIZE_ADDRESS__)
constexpr bool addressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool addressSanitizer = true;
#else
constexpr bool addressSanitizer = false;
#endif
#else
constexpr bool addressSanitizer = false;
#endif

// A shell that starts the host with at most this many bytes of address space.
std::string withAddressLimit (int64_t bytes)
{
    return "sh -c 'ulimit -v " + std::to_string (bytes / 1024) + "; exec \"$0\" \"$@\"' " + e2e::quoted (e2e::hostPath());
}

constexpr int64_t megabytes = 1024 * 1024;

class MemoryLimit : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = e2e::scratchFolder().getNonexistentChildFile ("memory", "", false);
        ASSERT_TRUE (folder.createDirectory());
    }

    void TearDown() override { folder.deleteRecursively(); }

    std::string arg (const char* name) const { return folder.getChildFile (name).getFullPathName().toStdString(); }

    juce::File folder;
};

// Ten minutes of 16-bit stereo at 48 kHz, made a block at a time: a plucked pattern of a few
// seconds, its level stepping every second, so no stretch of the file repeats another.
constexpr double rate = 48000.0;
constexpr int64_t frames = 10 * 60 * 48000;
constexpr int blockSize = 512;

class LongSignal
{
public:
    LongSignal() : pattern (e2e::testSignal (2, patternLength, rate)) {}

    // Frames from start on, as 16-bit values and as the floats they stand for.
    void fill (int64_t start, int count, std::vector<int16_t>& interleaved, juce::AudioBuffer<float>& floats) const
    {
        interleaved.resize ((size_t) count * 2);

        for (int i = 0; i < count; ++i)
        {
            const auto frame = start + i;
            const double level = 0.3 + 0.07 * (double) ((frame / (int64_t) rate) % 11);

            for (int c = 0; c < 2; ++c)
            {
                const auto value = (int16_t) std::lround (32767.0 * level * pattern.getSample (c, (int) (frame % patternLength)));
                interleaved[(size_t) (2 * i + c)] = value;
                floats.setSample (c, i, (float) value / 32768.0f);
            }
        }
    }

private:
    static constexpr int patternLength = 7 * 48000 + 77;
    juce::AudioBuffer<float> pattern;
};
}

// The input alone takes 230 MB as floats, and so does the output: a render that holds either
// whole cannot run in 384 MB of address space. The reference is the built plug-in in this
// process, driven as the command drives it (a new instance at the file's rate, no settings,
// offline, blocks of the same size), fed the floats the 16-bit samples stand for exactly.
TEST_F (MemoryLimit, TenMinutesOfStereoStreamWithinAFixedLimitAndMatchTheEffectInProcess)
{
    const LongSignal signal;
    std::vector<int16_t> interleaved;
    juce::AudioBuffer<float> in (2, blockSize), expected (2, blockSize);

    {
        juce::FileOutputStream out (folder.getChildFile ("long.wav"));
        ASSERT_TRUE (out.openedOk());
        const auto dataBytes = (int) (frames * 4);
        out.write ("RIFF", 4);
        out.writeInt (36 + dataBytes);
        out.write ("WAVEfmt ", 8);
        out.writeInt (16);
        out.writeShort (1);
        out.writeShort (2);
        out.writeInt ((int) rate);
        out.writeInt ((int) rate * 4);
        out.writeShort (4);
        out.writeShort (16);
        out.write ("data", 4);
        out.writeInt (dataBytes);

        for (int64_t start = 0; start < frames; start += blockSize)
        {
            const int n = (int) std::min<int64_t> (blockSize, frames - start);
            signal.fill (start, n, interleaved, in);

            for (const auto value : interleaved)
                out.writeShort (value);
        }

        out.flush();
        ASSERT_TRUE (out.getStatus().wasOk());
    }

    const std::vector<std::string> args { "render", e2e::pluginPath(), "--in", arg ("long.wav"), "--out", arg ("out.wav"),
                                          "--block", std::to_string (blockSize) };

    // The sanitizer reserves terabytes of address space up front, so no limit can hold there;
    // the comparison still runs.
    const auto result = e2e::runCommand (addressSanitizer ? e2e::quoted (e2e::hostPath()) : withAddressLimit (384 * megabytes),
                                         args, std::chrono::seconds (240));
    ASSERT_EQ (result.exitCode, 0) << result.err;
    EXPECT_EQ (result.err, "");
    folder.getChildFile ("long.wav").deleteFile();

    // The output: a 58-byte float header, then the frames interleaved.
    juce::FileInputStream out (folder.getChildFile ("out.wav"));
    ASSERT_TRUE (out.openedOk());
    ASSERT_EQ (out.getTotalLength(), 58 + frames * 8);
    char header[58];
    ASSERT_EQ (out.read (header, 58), 58);
    ASSERT_EQ (std::memcmp (header + 50, "data", 4), 0);

    e2e::LoadedEffect effect (rate, 2);
    ASSERT_NE (effect.instance, nullptr);
    ASSERT_EQ (effect.instance->setOffline (true), 0);
    std::vector<float> written ((size_t) blockSize * 2);

    for (int64_t start = 0; start < frames; start += blockSize)
    {
        const int n = (int) std::min<int64_t> (blockSize, frames - start);
        signal.fill (start, n, interleaved, in);
        effect.instance->process (in.getArrayOfReadPointers(), expected.getArrayOfWritePointers(), n);
        ASSERT_EQ (out.read (written.data(), n * 8), n * 8);

        for (int i = 0; i < n; ++i)
            for (int c = 0; c < 2; ++c)
                if (std::memcmp (&written[(size_t) (2 * i + c)], expected.getReadPointer (c, i), 4) != 0)
                    FAIL() << "frame " << start + i << " channel " << c << ": " << written[(size_t) (2 * i + c)]
                           << " instead of " << expected.getSample (c, i);
    }
}

// A state file is read whole (up to 64 MB), so with a few megabytes less than that to spare the
// reading runs out of memory. The spare is measured from the smallest address space in which
// the command starts at all.
TEST_F (MemoryLimit, RunningOutOfMemoryIsOneErrorLine)
{
    if (addressSanitizer)
        GTEST_SKIP() << "the sanitizer reserves more address space than any limit leaves";

    juce::String error;
    ASSERT_TRUE (WavFile::write (folder.getChildFile ("in.wav"), e2e::testSignal (2, 4800, rate), rate, error)) << error;

    {
        juce::FileOutputStream state (folder.getChildFile ("state.json"));
        ASSERT_TRUE (state.openedOk());
        state << "{ \"format\": \"zbqx-host state\", \"padding\": \"";

        for (int i = 0; i < 48 * 1024; ++i)
            state << juce::String::repeatedString ("x", 1024);

        state << "\" }";
    }

    // The least address space (to 4 MB) in which the command prints its usage.
    int64_t low = 4 * megabytes, high = 2048 * megabytes;
    ASSERT_EQ (e2e::runCommand (withAddressLimit (high), { "--help" }).exitCode, 0);

    while (high - low > 4 * megabytes)
    {
        const auto middle = (low + high) / 2;

        if (e2e::runCommand (withAddressLimit (middle), { "--help" }).exitCode == 0)
            high = middle;
        else
            low = middle;
    }

    const auto result = e2e::runCommand (withAddressLimit (high + 16 * megabytes),
                                         { "render", e2e::pluginPath(), "--in", arg ("in.wav"), "--out", arg ("out.wav"),
                                           "--state-in", arg ("state.json") });
    EXPECT_EQ (result.exitCode, 1) << result.err;
    EXPECT_EQ (result.err, "zbqx-host: error: out of memory\n");
    EXPECT_FALSE (folder.getChildFile ("out.wav").exists());
}

// Loading and registering the library in too little memory is an error line, never an abort:
// nothing that can fail runs while the library loads (a failure there cannot be caught and
// ends the host), and what the effect catches while it registers is said as running out of
// memory. From the least address space in which the library loads at all, 6 MB in steps of
// 32 KB: the typefaces, the message thread and the description all run out there.
TEST_F (MemoryLimit, TooLittleMemoryToLoadIsOneErrorLineNeverAnAbort)
{
    if (addressSanitizer)
        GTEST_SKIP() << "the sanitizer reserves more address space than any limit leaves";

    const std::vector<std::string> describe { "describe", e2e::pluginPath() };
    const auto loads = [&] (int64_t bytes)
    {
        return e2e::runCommand (withAddressLimit (bytes), describe).err.find ("cannot load plug-in") == std::string::npos;
    };

    int64_t low = 4 * megabytes, high = 512 * megabytes;
    ASSERT_EQ (e2e::runCommand (withAddressLimit (high), describe).exitCode, 0);

    while (high - low > 32 * 1024)
    {
        const auto middle = (low + high) / 2;
        (loads (middle) ? high : low) = middle;
    }

    int outOfMemory = 0;

    for (auto bytes = low; bytes < high + 6 * megabytes; bytes += 32 * 1024)
    {
        const auto result = e2e::runCommand (withAddressLimit (bytes), describe);
        SCOPED_TRACE (std::to_string (bytes / 1024) + " KB");

        if (result.exitCode == 0)
            continue;

        ASSERT_EQ (result.exitCode, 1) << result.err;

        if (result.err == "zbqx-host: error: out of memory\n")
            ++outOfMemory;
        else
            ASSERT_EQ (result.err.rfind ("zbqx-host: error: cannot load plug-in ", 0), 0u) << result.err;
    }

    EXPECT_GT (outOfMemory, 0);
}
