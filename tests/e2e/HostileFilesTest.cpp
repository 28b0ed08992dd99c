// zbqx-host render against hostile inputs and output paths: each case gives one line on
// stderr and a known exit status, and an output file that was there stays byte for byte.

#include "E2eSupport.h"
#include "WavFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
struct HostileCase
{
    const char* name;
    std::vector<std::string> args; // after "render PLUGIN"; @x is a path in the case's folder
    int exitCode;
    const char* stderrStart;       // the single line on stderr begins with this
    bool outputWritten;
};

void PrintTo (const HostileCase& c, std::ostream* os) { *os << c.name; }

// A WAV header for 16-bit mono at the given rate whose data chunk claims claimedFrames while
// the file holds actualFrames.
juce::MemoryBlock wavWithClaim (uint32_t rate, uint32_t claimedFrames, uint32_t actualFrames)
{
    juce::MemoryOutputStream out;
    const uint32_t dataBytes = claimedFrames * 2;
    out.write ("RIFF", 4);
    out.writeInt ((int) (36 + dataBytes));
    out.write ("WAVEfmt ", 8);
    out.writeInt (16);
    out.writeShort (1);
    out.writeShort (1);
    out.writeInt ((int) rate);
    out.writeInt ((int) rate * 2);
    out.writeShort (2);
    out.writeShort (16);
    out.write ("data", 4);
    out.writeInt ((int) dataBytes);

    for (uint32_t i = 0; i < actualFrames; ++i)
        out.writeShort ((short) (8000.0 * std::sin (i * 0.05)));

    return out.getMemoryBlock();
}

class HostileFiles : public ::testing::TestWithParam<HostileCase>
{
protected:
    void SetUp() override
    {
        folder = e2e::scratchFolder().getNonexistentChildFile ("hostile", "", false);
        ASSERT_TRUE (folder.createDirectory());
        juce::String error;
        ASSERT_TRUE (WavFile::write (path ("in.wav"), e2e::testSignal (2, 4800, 48000.0), 48000.0, error)) << error;
        ASSERT_TRUE (path ("old.wav").replaceWithText ("an output from before"));
        ASSERT_TRUE (path ("old.json").replaceWithText ("a state from before"));
        ASSERT_TRUE (path ("a-folder").createDirectory());
        ASSERT_EQ (::mkfifo (arg ("fifo").c_str(), 0600), 0);
        ASSERT_TRUE (path ("unreadable.wav").copyFileTo (path ("in.wav")) || path ("in.wav").copyFileTo (path ("unreadable.wav")));
        ASSERT_EQ (::chmod (arg ("unreadable.wav").c_str(), 0), 0);
        ASSERT_TRUE (path ("beyond.wav").replaceWithData (wavWithClaim (48000, 0x7fffff00u, 4800).getData(),
                                                           wavWithClaim (48000, 0x7fffff00u, 4800).getSize()));
        const auto truncated = wavWithClaim (48000, 4800, 3000);
        ASSERT_TRUE (path ("truncated.wav").replaceWithData (truncated.getData(), truncated.getSize()));
        const auto slow = wavWithClaim (500, 480, 480);
        ASSERT_TRUE (path ("slow.wav").replaceWithData (slow.getData(), slow.getSize()));
    }

    void TearDown() override
    {
        ::chmod (arg ("unreadable.wav").c_str(), 0600);
        folder.deleteRecursively();
    }

    juce::File path (const std::string& name) const { return folder.getChildFile (name); }
    std::string arg (const std::string& name) const { return path (name).getFullPathName().toStdString(); }

    juce::File folder;
};
}

TEST_P (HostileFiles, OneLineKnownStatusNothingClobbered)
{
    const auto& c = GetParam();

    if (std::string (c.name) == "UnreadableInput" && ::geteuid() == 0)
        GTEST_SKIP() << "root reads a file whatever its mode";

    std::vector<std::string> args { "render", e2e::pluginPath() };

    for (const auto& a : c.args)
        args.push_back (a.rfind ("@", 0) == 0 ? (a.size() > 1 && a[1] == '/' ? a.substr (1) : arg (a.substr (1))) : a);

    const auto oldWav = path ("old.wav").loadFileAsString();
    const auto oldJson = path ("old.json").loadFileAsString();
    const auto result = e2e::runHost (args);

    EXPECT_EQ (result.exitCode, c.exitCode) << result.err;
    EXPECT_EQ (std::count (result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_EQ (result.err.rfind (c.stderrStart, 0), 0u) << result.err;
    EXPECT_EQ (path ("old.wav").loadFileAsString(), oldWav);
    EXPECT_EQ (path ("old.json").loadFileAsString(), oldJson);
    EXPECT_TRUE (path ("a-folder").isDirectory());
    EXPECT_EQ (path ("a-folder").getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    EXPECT_EQ (path ("out.wav").existsAsFile(), c.outputWritten);

    // No temporary file is left behind.
    for (const auto& f : folder.findChildFiles (juce::File::findFiles, false, ".zbqx*"))
        ADD_FAILURE() << "left behind: " << f.getFullPathName();
}

INSTANTIATE_TEST_SUITE_P (
    Cases, HostileFiles,
    ::testing::Values (
        HostileCase { "UnreadableInput", { "--in", "@unreadable.wav", "--out", "@out.wav" }, 1, "zbqx-host: error: ", false },
        HostileCase { "RegularFileThatFailsToRead", { "--in", "@/proc/self/mem", "--out", "@out.wav" }, 1,
                      "zbqx-host: error: not a readable WAV file", false },
        HostileCase { "FifoInput", { "--in", "@fifo", "--out", "@out.wav" }, 1, "zbqx-host: error: input is not a regular file", false },
        HostileCase { "DeviceInput", { "--in", "@/dev/zero", "--out", "@out.wav" }, 1, "zbqx-host: error: input is not a regular file", false },
        HostileCase { "DirectoryInput", { "--in", "@a-folder", "--out", "@out.wav" }, 1, "zbqx-host: error: input is not a regular file", false },
        HostileCase { "DataBeyondTheFile", { "--in", "@beyond.wav", "--out", "@out.wav" }, 0, "zbqx-host: warning: ", true },
        HostileCase { "TruncatedData", { "--in", "@truncated.wav", "--out", "@out.wav" }, 0, "zbqx-host: warning: ", true },
        HostileCase { "FileRateOutOfRange", { "--in", "@slow.wav", "--out", "@out.wav" }, 1,
                      "zbqx-host: error: the sample rate must be from 1000 to 768000 Hz", false },
        HostileCase { "RateOptionOutOfRange", { "--in", "@in.wav", "--out", "@out.wav", "--rate", "500" }, 2,
                      "zbqx-host: error: the sample rate must be from 1000 to 768000 Hz", false },
        HostileCase { "OutIsADirectory", { "--in", "@in.wav", "--out", "@a-folder" }, 1, "zbqx-host: error: refusing", false },
        HostileCase { "OutIsADevice", { "--in", "@in.wav", "--out", "@/dev/null" }, 1, "zbqx-host: error: refusing", false },
        HostileCase { "OutIsAFifo", { "--in", "@in.wav", "--out", "@fifo" }, 1, "zbqx-host: error: refusing", false },
        HostileCase { "StateOutIsADirectory", { "--in", "@in.wav", "--out", "@old.wav", "--state-out", "@a-folder" }, 1,
                      "zbqx-host: error: refusing", false },
        HostileCase { "StateOutIsADevice", { "--in", "@in.wav", "--out", "@old.wav", "--state-out", "@/dev/null" }, 1,
                      "zbqx-host: error: refusing", false },
        HostileCase { "StateOutIsAFifo", { "--in", "@in.wav", "--out", "@old.wav", "--state-out", "@fifo" }, 1,
                      "zbqx-host: error: refusing", false },
        HostileCase { "OutEqualsStateOut", { "--in", "@in.wav", "--out", "@old.wav", "--state-out", "@old.wav" }, 2,
                      "zbqx-host: error: --out and --state-out", false },
        HostileCase { "StateOutUnwritable", { "--in", "@in.wav", "--out", "@old.wav", "--state-out", "@no-folder/s.json" }, 1,
                      "zbqx-host: error: cannot write", false },
        HostileCase { "OutUnwritable", { "--in", "@in.wav", "--out", "@no-folder/o.wav", "--state-out", "@old.json" }, 1,
                      "zbqx-host: error: cannot write", false },
        HostileCase { "UnknownParameterIsAUsageError", { "--in", "@in.wav", "--out", "@old.wav", "--set", "ZBQX_9=1" }, 2,
                      "zbqx-host: error: unknown parameter", false }),
    [] (const ::testing::TestParamInfo<HostileCase>& info) { return std::string (info.param.name); });

TEST_F (HostileFiles, ReadsOnlyWhatTheFileHoldsAndSaysSo)
{
    const auto result = e2e::runHost ({ "render", e2e::pluginPath(), "--in", arg ("truncated.wav"), "--out", arg ("out.wav") });
    ASSERT_EQ (result.exitCode, 0) << result.err;
    EXPECT_NE (result.err.find ("read 3000 of 4800 frames"), std::string::npos) << result.err;

    juce::AudioBuffer<float> out;
    double rate = 0.0;
    juce::String error, warning;
    ASSERT_TRUE (WavFile::read (path ("out.wav"), out, rate, error, warning)) << error;
    EXPECT_EQ (out.getNumSamples(), 3000);
}

// A chunk other than the samples whose length runs past the end of the file is never handed to
// the WAV parser: after the samples every sample is still read, before them there are none.
TEST_F (HostileFiles, AChunkRunningPastTheEndIsLeftOut)
{
    const auto plain = wavWithClaim (48000, 240, 240);
    ASSERT_TRUE (path ("plain.wav").replaceWithData (plain.getData(), plain.getSize()));
    juce::AudioBuffer<float> expected;
    double rate = 0.0;
    juce::String error, warning;
    ASSERT_TRUE (WavFile::read (path ("plain.wav"), expected, rate, error, warning)) << error;

    // A sampler chunk that claims almost 2 GB in a file of a few hundred bytes.
    juce::MemoryOutputStream sampler;
    sampler.write ("smpl", 4);
    sampler.writeInt (0x7ffffff0);
    for (int field : { 0, 0, 20833, 60, 0, 0, 0, 0, 0 })
        sampler.writeInt (field);

    constexpr size_t headerAndFormat = 36;
    const auto* bytes = static_cast<const char*> (plain.getData());

    for (const bool samplesFirst : { true, false })
    {
        SCOPED_TRACE (samplesFirst ? "after the samples" : "before the samples");
        juce::MemoryOutputStream file;
        file.write (bytes, headerAndFormat);

        if (samplesFirst)
            file.write (bytes + headerAndFormat, plain.getSize() - headerAndFormat);

        file.write (sampler.getData(), sampler.getDataSize());

        if (! samplesFirst)
            file.write (bytes + headerAndFormat, plain.getSize() - headerAndFormat);

        juce::MemoryBlock block (file.getData(), file.getDataSize());
        const auto riffSize = juce::ByteOrder::swapIfBigEndian ((uint32_t) block.getSize() - 8);
        block.copyFrom (&riffSize, 4, 4);
        ASSERT_TRUE (path ("sampler.wav").replaceWithData (block.getData(), block.getSize()));

        juce::AudioBuffer<float> read;
        error = {};
        warning = {};

        if (! samplesFirst)
        {
            EXPECT_FALSE (WavFile::read (path ("sampler.wav"), read, rate, error, warning));
            EXPECT_TRUE (error.startsWith ("not a readable WAV file")) << error;
            continue;
        }

        ASSERT_TRUE (WavFile::read (path ("sampler.wav"), read, rate, error, warning)) << error;
        EXPECT_TRUE (warning.isEmpty()) << warning;
        EXPECT_EQ (rate, 48000.0);
        ASSERT_EQ (read.getNumChannels(), 1);
        ASSERT_EQ (read.getNumSamples(), 240);

        for (int i = 0; i < 240; ++i)
            ASSERT_EQ (read.getSample (0, i), expected.getSample (0, i)) << i;
    }
}

// An RF64 file keeps its data size in the ds64 chunk as 64 bits; one from 2^63 up is refused
// before anything is allocated for it.
TEST_F (HostileFiles, RF64DataSizeBeyondSignedRangeIsRefused)
{
    juce::MemoryOutputStream out;
    out.write ("RF64", 4);
    out.writeInt (-1);
    out.write ("WAVEds64", 8);
    out.writeInt (28);
    out.writeInt64 (0x1000);
    out.writeInt64 ((juce::int64) 0x8000000000000002ull);
    out.writeInt64 (0);
    out.writeInt (0);
    out.write ("fmt ", 4);
    out.writeInt (16);
    out.writeShort (1);
    out.writeShort (1);
    out.writeInt (22050);
    out.writeInt (44100);
    out.writeShort (2);
    out.writeShort (16);
    out.write ("data", 4);
    out.writeInt (-1);

    for (int i = 0; i < 8; ++i)
        out.writeShort ((short) (1000 * i));

    ASSERT_TRUE (path ("huge.wav").replaceWithData (out.getData(), out.getDataSize()));

    juce::AudioBuffer<float> read;
    double rate = 0.0;
    juce::String error, warning;
    EXPECT_FALSE (WavFile::read (path ("huge.wav"), read, rate, error, warning));
    EXPECT_TRUE (error.startsWith ("unsupported WAV file")) << error;
    EXPECT_EQ (read.getNumSamples(), 0);
}

TEST_F (HostileFiles, NamesUpToTheFileSystemLimitWork)
{
    const std::string longName = std::string (251, 'n') + ".wav";
    const std::string longState = std::string (250, 's') + ".json";
    const auto result = e2e::runHost ({ "render", e2e::pluginPath(), "--in", arg ("in.wav"), "--out", arg (longName),
                                        "--state-out", arg (longState) });
    ASSERT_EQ (result.exitCode, 0) << result.err;
    EXPECT_TRUE (path (longName).existsAsFile());
    EXPECT_TRUE (path (longState).existsAsFile());
}

TEST_F (HostileFiles, SoxReadsTheOutputWithoutWarnings)
{
    if (std::system ("command -v sox >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "sox is not installed";

    ASSERT_EQ (e2e::runHost ({ "render", e2e::pluginPath(), "--in", arg ("in.wav"), "--out", arg ("out.wav") }).exitCode, 0);
    const auto log = path ("sox.txt");
    const auto command = "sox '" + arg ("out.wav") + "' -n stat 2>'" + log.getFullPathName().toStdString() + "'";
    ASSERT_EQ (std::system (command.c_str()), 0);
    const auto text = log.loadFileAsString();
    EXPECT_FALSE (text.containsIgnoreCase ("warn")) << text;
    EXPECT_TRUE (text.fromFirstOccurrenceOf ("Samples read:", false, false).trimStart().startsWith ("9600")) << text;
}

TEST (HostCommandUsage, HelpAndNoArguments)
{
    const auto help = e2e::runHost ({ "--help" });
    EXPECT_EQ (help.exitCode, 0);
    EXPECT_EQ (help.out.rfind ("usage: zbqx-host", 0), 0u) << help.out;
    EXPECT_EQ (help.err, "");

    const auto none = e2e::runHost ({});
    EXPECT_EQ (none.exitCode, 2);
    EXPECT_EQ (none.err.rfind ("usage: zbqx-host", 0), 0u) << none.err;
}
