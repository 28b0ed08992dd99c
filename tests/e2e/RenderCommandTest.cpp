// zbqx-host render: files in, files out, state files, and one clear line for every failure
// with nothing written.

#include "E2eSupport.h"
#include "StateFile.h"
#include "WavFile.h"

#include <gtest/gtest.h>

namespace
{
class RenderCommand : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A name not yet taken under the scratch folder, so no test reuses a folder that an
        // earlier test or run left behind.
        folder = e2e::scratchFolder().getNonexistentChildFile ("render", "", false);
        ASSERT_TRUE (folder.createDirectory());
        juce::String error;
        // 9600 frames are 0.2 s at 48 kHz; the failure cases rely on this count, since sample 9600
        // is one past the last index, 9599.
        ASSERT_TRUE (WavFile::write (path ("in.wav"), e2e::testSignal (2, 9600, 48000.0), 48000.0, error)) << error;
        // Mono at 44.1 kHz, so that the render test can check that a channel count and rate unlike
        // the stereo file's are carried through.
        ASSERT_TRUE (WavFile::write (path ("mono.wav"), e2e::testSignal (1, 9600, 44100.0), 44100.0, error)) << error;
    }

    void TearDown() override { folder.deleteRecursively(); }

    juce::File path (const char* name) const { return folder.getChildFile (name); }
    std::string arg (const char* name) const { return path (name).getFullPathName().toStdString(); }

    // Every render line starts with the command word and the plug-in path; the caller's options
    // follow in the order given.
    e2e::CommandResult render (std::vector<std::string> extra)
    {
        std::vector<std::string> args { "render", e2e::pluginPath() };
        args.insert (args.end(), extra.begin(), extra.end());
        return e2e::runHost (args);
    }

    // Uses EXPECT rather than ASSERT because gtest's ASSERT macros cannot be used in a function
    // that returns a value; on failure the buffer comes back as the read left it, and the test
    // goes on. The rate is passed out through the reference. The warning must be empty: a file the
    // host wrote has to read back cleanly.
    static juce::AudioBuffer<float> read (const juce::File& file, double& rate)
    {
        juce::AudioBuffer<float> buffer;
        juce::String error, warning;
        EXPECT_TRUE (WavFile::read (file, buffer, rate, error, warning)) << error;
        EXPECT_EQ (warning, "");
        return buffer;
    }

    juce::File folder;
};

// Compares exact float values with no tolerance, and a difference in shape is unequal at once;
// "same" here means what a bypass or a restored state must give, not something close.
bool sameSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;

    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (a.getSample (c, i) != b.getSample (c, i))
                return false;

    return true;
}
}

TEST_F (RenderCommand, RendersStereoAndMonoFilesAsTheyAre)
{
    // Both passes write out.wav, so the second render replaces the first; the check that the
    // samples differ shows the effect alters the sound at its default settings.
    for (const char* name : { "in.wav", "mono.wav" })
    {
        const auto result = render ({ "--in", arg (name), "--out", arg ("out.wav") });
        ASSERT_EQ (result.exitCode, 0) << result.err;
        EXPECT_EQ (result.err, "");
        EXPECT_NE (result.out.find (arg ("out.wav")), std::string::npos) << "it says where the output is";

        double inRate = 0.0, outRate = 0.0;
        const auto in = read (path (name), inRate);
        const auto out = read (path ("out.wav"), outRate);
        EXPECT_EQ (outRate, inRate);
        EXPECT_EQ (out.getNumChannels(), in.getNumChannels());
        EXPECT_EQ (out.getNumSamples(), in.getNumSamples());
        EXPECT_FALSE (sameSamples (in, out));
    }
}

TEST_F (RenderCommand, SetsReachTheSoundAndMasterBypassPassesThrough)
{
    ASSERT_EQ (render ({ "--in", arg ("in.wav"), "--out", arg ("plain.wav") }).exitCode, 0);
    ASSERT_EQ (render ({ "--in", arg ("in.wav"), "--out", arg ("driven.wav"), "--set", "ZBQX_000300=0.95" }).exitCode, 0);
    ASSERT_EQ (render ({ "--in", arg ("in.wav"), "--out", arg ("bypassed.wav"), "--set", "MasterBypassID=1" }).exitCode, 0);

    double rate = 0.0;
    const auto in = read (path ("in.wav"), rate);
    EXPECT_FALSE (sameSamples (read (path ("plain.wav"), rate), read (path ("driven.wav"), rate)));
    // With the bypass set, the output must equal the input sample for sample.
    EXPECT_TRUE (sameSamples (read (path ("bypassed.wav"), rate), in));
}

TEST_F (RenderCommand, SetAtChangesTheSoundFromItsSample)
{
    ASSERT_EQ (render ({ "--in", arg ("in.wav"), "--out", arg ("plain.wav") }).exitCode, 0);

    // A sample inside a block: the block is cut there, whatever the block size.
    for (const auto* block : { "512", "1000" })
    {
        // The change is at sample 4801. With block 512 it falls inside the block 4608–5119, and
        // with 1000 inside 4000–4999, so a host that applied it only at block starts would show
        // the change at 4608 or 4000 instead.
        const auto result = render ({ "--in", arg ("in.wav"), "--out", arg ("changed.wav"), "--block", block,
                                      "--set-at", "4801:ZBQX_000300=0.95", "--set-at", "2000:ZBQX_000600=0.333" });
        ASSERT_EQ (result.exitCode, 0) << result.err;

        double rate = 0.0;
        const auto plain = read (path ("plain.wav"), rate);
        const auto changed = read (path ("changed.wav"), rate);
        ASSERT_EQ (changed.getNumSamples(), 9600);
        int first = -1;

        // The outer condition stops the scan at the first differing frame. Both channels of that
        // frame may set first, but they set it to the same index.
        for (int i = 0; i < 9600 && first < 0; ++i)
            for (int c = 0; c < 2; ++c)
                if (plain.getSample (c, i) != changed.getSample (c, i))
                    first = i;

        // The drive level change to its own value changes nothing; the gain is heard from 4801.
        EXPECT_EQ (first, 4801) << "block " << block;
    }
}

TEST_F (RenderCommand, RateAndBlockOptions)
{
    // A block of 7 does not divide 9600 (1371 full blocks and 3 frames over), so the last, short
    // block is exercised too.
    const auto result = render ({ "--in", arg ("in.wav"), "--out", arg ("out.wav"), "--rate", "96000", "--block", "7" });
    ASSERT_EQ (result.exitCode, 0) << result.err;

    double rate = 0.0;
    // The frame count stays at 9600 while the file's rate becomes 96000: the samples are taken as
    // they are, not resampled.
    EXPECT_EQ (read (path ("out.wav"), rate).getNumSamples(), 9600);
    EXPECT_EQ (rate, 96000.0);
}

// If --rate only changed the label on the file, rated.wav would equal plain.wav. Matching
// native.wav shows that the effect itself ran at 96 kHz.
TEST_F (RenderCommand, RateOptionIsTheRateTheEffectRunsAt)
{
    // The same samples, once in a file at 96 kHz and once in a 48 kHz file rendered with --rate.
    double rate = 0.0;
    const auto samples = read (path ("in.wav"), rate);
    juce::String error;
    ASSERT_TRUE (WavFile::write (path ("in96.wav"), samples, 96000.0, error)) << error;

    ASSERT_EQ (render ({ "--in", arg ("in96.wav"), "--out", arg ("native.wav") }).exitCode, 0);
    ASSERT_EQ (render ({ "--in", arg ("in.wav"), "--out", arg ("rated.wav"), "--rate", "96000" }).exitCode, 0);
    ASSERT_EQ (render ({ "--in", arg ("in.wav"), "--out", arg ("plain.wav") }).exitCode, 0);

    const auto native = read (path ("native.wav"), rate);
    EXPECT_EQ (rate, 96000.0);
    EXPECT_TRUE (sameSamples (read (path ("rated.wav"), rate), native));
    EXPECT_EQ (rate, 96000.0);
    EXPECT_FALSE (sameSamples (read (path ("plain.wav"), rate), native)) << "the rate changes the sound";
}

TEST_F (RenderCommand, StateFileCarriesEveryChunkIntoTheNextRender)
{
    auto first = render ({ "--in", arg ("in.wav"), "--out", arg ("a.wav"), "--set", "ZBQX_000300=0.9", "--set",
                           "ZBQX_000100=0", "--state-out", arg ("state.json") });
    ASSERT_EQ (first.exitCode, 0) << first.err;

    std::vector<ChunkData> chunks;
    juce::String error;
    ASSERT_TRUE (StateFile::read (path ("state.json"), chunks, error)) << error;
    // Exactly two chunks in a fixed order, elck first, then the JUCE chunk; the later
    // index-by-index comparison depends on that order.
    ASSERT_EQ (chunks.size(), 2u);
    EXPECT_EQ (chunks[0].id, e2e::elck);
    EXPECT_EQ (chunks[1].id, e2e::juceChunk);
    EXPECT_FLOAT_EQ ((float) e2e::controlsValues (chunks[0]).at ("ZBQX_000300"), 0.9f);

    // The second render sets nothing, so its saved state must come only from --state-in; comparing
    // each chunk's bytes proves the round trip loses nothing.
    auto second = render ({ "--in", arg ("in.wav"), "--out", arg ("b.wav"), "--state-in", arg ("state.json"),
                            "--state-out", arg ("state2.json") });
    ASSERT_EQ (second.exitCode, 0) << second.err;
    ASSERT_EQ (render ({ "--in", arg ("in.wav"), "--out", arg ("factory.wav") }).exitCode, 0);

    // The second session ends in exactly the state the first one saved.
    std::vector<ChunkData> again;
    ASSERT_TRUE (StateFile::read (path ("state2.json"), again, error)) << error;
    ASSERT_EQ (again.size(), chunks.size());

    for (size_t i = 0; i < chunks.size(); ++i)
        EXPECT_EQ (again[i].data, chunks[i].data) << "chunk " << i;

    double rate = 0.0;
    // Shows that the restored state also changes the sound, not only the saved bytes.
    EXPECT_FALSE (sameSamples (read (path ("b.wav"), rate), read (path ("factory.wav"), rate)));
}

TEST_F (RenderCommand, SetsWinOverTheStateFile)
{
    // The state moves the same parameters the sets then move elsewhere.
    ASSERT_EQ (render ({ "--in", arg ("in.wav"), "--out", arg ("stored.wav"), "--set", "ZBQX_000300=0.1", "--set",
                         "ZBQX_000100=0", "--state-out", arg ("state.json") })
                   .exitCode,
               0);

    const auto both = render ({ "--in", arg ("in.wav"), "--out", arg ("both.wav"), "--state-in", arg ("state.json"),
                                "--set", "ZBQX_000300=0.9", "--set", "ZBQX_000100=1", "--state-out", arg ("after.json") });
    // Passing the test takes three things together: the audio equals sets.wav, differs from
    // stored.wav, and after.json holds the set values.
    ASSERT_EQ (both.exitCode, 0) << both.err;
    ASSERT_EQ (render ({ "--in", arg ("in.wav"), "--out", arg ("sets.wav"), "--set", "ZBQX_000300=0.9", "--set",
                         "ZBQX_000100=1" })
                   .exitCode,
               0);

    // Heard: exactly what the sets alone give, not what the state alone gives.
    double rate = 0.0;
    EXPECT_TRUE (sameSamples (read (path ("both.wav"), rate), read (path ("sets.wav"), rate)));
    EXPECT_FALSE (sameSamples (read (path ("both.wav"), rate), read (path ("stored.wav"), rate)));

    // Kept: the saved state holds the set values.
    std::vector<ChunkData> chunks;
    juce::String error;
    ASSERT_TRUE (StateFile::read (path ("after.json"), chunks, error)) << error;
    const auto values = e2e::controlsValues (e2e::chunkWithId (chunks, e2e::elck));
    EXPECT_FLOAT_EQ ((float) values.at ("ZBQX_000300"), 0.9f);
    EXPECT_FLOAT_EQ ((float) values.at ("ZBQX_000100"), 1.0f);
}

// One failing render line. The name becomes the test's name through the instantiation's name
// generator and is what PrintTo shows.
struct FailureCase
{
    const char* name;
    std::vector<std::string> args; // after "render PLUGIN"; @x means a path in the scratch folder
    int exitCode;                  // 2 for a usage error, 1 for any other failure
};

// Gives gtest a readable form of a case in failure messages instead of a byte dump of the struct.
void PrintTo (const FailureCase& c, std::ostream* os)
{
    *os << c.name;
}

// Inherits the fixture, so each failure case starts with in.wav and mono.wav already written.
class RenderCommandFailure : public RenderCommand, public ::testing::WithParamInterface<FailureCase>
{
};

TEST_P (RenderCommandFailure, OneErrorLineNonZeroExitNothingWritten)
{
    // Made for each case, so the cases that name @garbage.wav or @bad-state.json find them. The
    // other cases never touch them.
    ASSERT_TRUE (path ("garbage.wav").replaceWithText ("RIFF? not really"));
    ASSERT_TRUE (path ("bad-state.json").replaceWithText ("{ \"format\": \"something else\" }"));

    std::vector<std::string> args;

    // A leading "@" marks a scratch path: "@out.wav" becomes the full path of out.wav in this
    // test's folder; any other word passes through unchanged.
    for (const auto& a : GetParam().args)
        args.push_back (a.rfind ("@", 0) == 0 ? arg (a.c_str() + 1) : a);

    const auto result = render (args);

    EXPECT_EQ (result.exitCode, GetParam().exitCode);
    EXPECT_EQ (result.out, "");
    // Exactly one newline in stderr means a single error line, and that line must start with the
    // program's error prefix.
    EXPECT_EQ (std::count (result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_EQ (result.err.rfind ("zbqx-host: error: ", 0), 0u) << result.err;
    EXPECT_FALSE (path ("out.wav").exists());
    // Checked even for cases without --state-out, where it holds trivially; the cases that do pass
    // it show that a failure stops the state file as well as the audio.
    EXPECT_FALSE (path ("state-out.json").exists());
}

// Exit 2 covers usage errors, which include values outside 0–1, unknown parameters and a --set-at
// sample at or past 9600. Exit 1 covers failures found while reading or writing files.
// StateOutUnwritable names a folder that does not exist, and out.wav must still not appear.
INSTANTIATE_TEST_SUITE_P (
    Failures, RenderCommandFailure,
    ::testing::Values (
        FailureCase { "MissingInput", { "--in", "@missing.wav", "--out", "@out.wav", "--state-out", "@state-out.json" }, 1 },
        FailureCase { "UnreadableWav", { "--in", "@garbage.wav", "--out", "@out.wav" }, 1 },
        FailureCase { "UnknownParameter", { "--in", "@in.wav", "--out", "@out.wav", "--set", "ZBQX_999999=0.5",
                                            "--state-out", "@state-out.json" }, 2 },
        FailureCase { "ValueAboveOne", { "--in", "@in.wav", "--out", "@out.wav", "--set", "ZBQX_000300=1.5" }, 2 },
        FailureCase { "ValueBelowZero", { "--in", "@in.wav", "--out", "@out.wav", "--set", "ZBQX_000300=-0.1" }, 2 },
        FailureCase { "ValueNotANumber", { "--in", "@in.wav", "--out", "@out.wav", "--set", "ZBQX_000300=loud" }, 2 },
        FailureCase { "BadStateFile", { "--in", "@in.wav", "--out", "@out.wav", "--state-in", "@bad-state.json" }, 1 },
        FailureCase { "MissingStateFile", { "--in", "@in.wav", "--out", "@out.wav", "--state-in", "@none.json" }, 1 },
        FailureCase { "MissingOut", { "--in", "@in.wav" }, 2 },
        FailureCase { "StateOutUnwritable", { "--in", "@in.wav", "--out", "@out.wav", "--state-out", "@no-folder/state.json" }, 1 },
        FailureCase { "BadBlock", { "--in", "@in.wav", "--out", "@out.wav", "--block", "0" }, 2 },
        FailureCase { "UnknownOption", { "--in", "@in.wav", "--out", "@out.wav", "--loud", "yes" }, 2 },
        FailureCase { "SetAtWithoutSample", { "--in", "@in.wav", "--out", "@out.wav", "--set-at", "ZBQX_000300=0.5" }, 2 },
        FailureCase { "SetAtFractionalSample", { "--in", "@in.wav", "--out", "@out.wav", "--set-at", "5.5:ZBQX_000300=0.5" }, 2 },
        FailureCase { "SetAtNegativeSample", { "--in", "@in.wav", "--out", "@out.wav", "--set-at", "-1:ZBQX_000300=0.5" }, 2 },
        FailureCase { "SetAtValueAboveOne", { "--in", "@in.wav", "--out", "@out.wav", "--set-at", "5:ZBQX_000300=2" }, 2 },
        FailureCase { "SetAtUnknownParameter", { "--in", "@in.wav", "--out", "@out.wav", "--set-at", "5:ZBQX_999999=0.5",
                                                 "--state-out", "@state-out.json" }, 2 },
        FailureCase { "SetAtPastTheInput", { "--in", "@in.wav", "--out", "@out.wav", "--set-at", "9600:ZBQX_000300=0.5" }, 2 }),
    [] (const ::testing::TestParamInfo<FailureCase>& info) { return std::string (info.param.name); });

// An option a command does not know is named as unknown wherever it stands, the last word of
// the line too; a known option at the end is the one that lacks its value.
TEST_F (RenderCommand, AnUnknownOptionIsNamedWhereverItStands)
{
    // Each case lists the whole command line, so that the unknown option can stand first, in the
    // middle, after a value or last. The last two cases cover the gui command as well.
    const auto plugin = e2e::pluginPath(), in = arg ("in.wav"), out = arg ("out.wav");
    const struct
    {
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        { { "render", plugin, "--bogus", "--in", in, "--out", out }, "unknown option --bogus" },
        { { "render", plugin, "--in", in, "--bogus", "1", "--out", out }, "unknown option --bogus" },
        { { "render", plugin, "--in", in, "--out", out, "--bogus", "1" }, "unknown option --bogus" },
        { { "render", plugin, "--in", in, "--out", out, "--bogus" }, "unknown option --bogus" },
        { { "render", plugin, "--bogus" }, "unknown option --bogus" },
        { { "render", plugin, "--in", in, "--out", out, "--block" }, "option --block needs a value" },
        { { "gui", plugin, "--about", "--bogus" }, "unknown option --bogus" },
        { { "gui", plugin, "--screenshot" }, "option --screenshot needs a value" },
    };

    for (const auto& c : cases)
    {
        // The trace names the command and the last word, which tells apart the cases that share a
        // command.
        SCOPED_TRACE (c.args[0] + " ... " + c.args.back());
        const auto result = e2e::runHost (c.args);
        EXPECT_EQ (result.exitCode, 2);
        EXPECT_EQ (result.err, "zbqx-host: error: " + c.error + "\n");
        // Checked although some lines never reach --out, so that no case writes an output before
        // it reports the error.
        EXPECT_FALSE (path ("out.wav").exists());
    }
}

TEST_F (RenderCommand, MissingPluginFails)
{
    std::vector<std::string> args { "render", arg ("none.aaxdll"), "--in", arg ("in.wav"), "--out", arg ("out.wav") };
    // Only a non-zero exit is required here, with one error line and no output; the exact code and
    // wording are not fixed by this test.
    const auto result = e2e::runHost (args);

    EXPECT_NE (result.exitCode, 0);
    EXPECT_EQ (std::count (result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_FALSE (path ("out.wav").exists());
}
