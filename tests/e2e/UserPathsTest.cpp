// Every path a user gives zbqx-host is opened where the system resolves it: ".." after a linked
// folder leads to the link's target's parent, as for cat, and a folder the user cannot search
// gives the system's reason.

#include "E2eSupport.h"
#include "StateFile.h"
#include "WavFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>

namespace
{
const std::string bounded = "timeout -k 5 180";

int framesOf (const juce::File& file)
{
    juce::AudioBuffer<float> samples;
    double rate = 0.0;
    juce::String error, warning;
    return WavFile::read (file, samples, rate, error, warning) ? samples.getNumSamples() : -1;
}

// The drive gain that a state file's controls chunk holds; -1 when there is none.
double driveGainIn (const juce::File& file)
{
    std::vector<ChunkData> chunks;
    juce::String error;

    if (! StateFile::read (file, chunks, error))
        return -1.0;

    const auto values = e2e::controlsValues (e2e::chunkWithId (chunks, e2e::elck));
    return values.count ("ZBQX_000300") != 0 ? values.at ("ZBQX_000300") : -1.0;
}

struct LinkedCase
{
    const char* name;
    std::vector<std::string> args; // after the command; "PLUGIN" is the built plug-in
    const char* command;
    int exitCode;
    std::function<void (const juce::File& folder)> check;
};

void PrintTo (const LinkedCase& c, std::ostream* os) { *os << c.name; }

// In the case's folder: real/sub, and lnk pointing at it, so lnk/.. is real. Take A (1 s) is
// x.wav and take B (0.25 s) is real/x.wav; likewise a state of each, a plug-in that is not one
// and the real one, and a state file that is not one at the top.
class LinkedFolder : public ::testing::TestWithParam<LinkedCase>
{
protected:
    void SetUp() override
    {
        folder = e2e::scratchFolder().getNonexistentChildFile ("linked", "", false);
        ASSERT_TRUE (folder.getChildFile ("real/sub").createDirectory());
        ASSERT_EQ (::symlink ("real/sub", path ("lnk").c_str()), 0);

        juce::String error;
        ASSERT_TRUE (WavFile::write (folder.getChildFile ("x.wav"), e2e::testSignal (1, 48000, 48000.0), 48000.0, error)) << error;
        ASSERT_TRUE (WavFile::write (folder.getChildFile ("real/x.wav"), e2e::testSignal (1, 12000, 48000.0), 48000.0, error)) << error;
        ASSERT_TRUE (folder.getChildFile ("real/x.wav").copyFileTo (folder.getChildFile ("b.wav")));

        for (const auto& [name, gain] : { std::pair { "s.json", "0.9" }, std::pair { "real/s.json", "0.1" } })
        {
            const auto made = e2e::runHost ({ "render", e2e::pluginPath(), "--in", path ("real/x.wav"), "--out",
                                              path ("made.wav"), "--set", std::string ("ZBQX_000300=") + gain,
                                              "--state-out", path (name) });
            ASSERT_EQ (made.exitCode, 0) << made.err;
        }

        ASSERT_TRUE (folder.getChildFile ("made.wav").deleteFile());
        ASSERT_TRUE (folder.getChildFile ("bad.json").replaceWithText ("not a state file"));
        ASSERT_TRUE (folder.getChildFile ("s.json").copyFileTo (folder.getChildFile ("real/bad.json")));
        ASSERT_TRUE (folder.getChildFile ("p.aaxdll").replaceWithText ("not a plug-in"));
        ASSERT_EQ (::symlink (e2e::pluginPath().c_str(), path ("real/p.aaxdll").c_str()), 0);
    }

    void TearDown() override { folder.deleteRecursively(); }

    std::string path (const std::string& name) const { return folder.getChildFile (name).getFullPathName().toStdString(); }

    juce::File folder;
};
} // namespace

TEST_P (LinkedFolder, DotDotAfterALinkIsWhereTheSystemPutsIt)
{
    const auto& c = GetParam();
    std::vector<std::string> args { c.command };

    for (const auto& a : c.args)
        args.push_back (a == "PLUGIN" ? e2e::pluginPath() : a);

    const auto result = e2e::runHostIn (folder, bounded, args, std::string (c.command) == "gui");
    EXPECT_EQ (result.exitCode, c.exitCode) << result.err;
    c.check (folder);
}

INSTANTIATE_TEST_SUITE_P (
    Cases, LinkedFolder,
    ::testing::Values (
        // B is read, and A, which is not the input, is replaced by its render.
        LinkedCase { "InputOverTheOtherTake", { "PLUGIN", "--in", "lnk/../x.wav", "--out", "x.wav" }, "render", 0,
                     [] (const juce::File& f)
                     {
                         EXPECT_EQ (framesOf (f.getChildFile ("x.wav")), 12000);
                         EXPECT_TRUE (f.getChildFile ("real/x.wav").hasIdenticalContentTo (f.getChildFile ("b.wav")));
                     } },
        // The same file by the system's reckoning, though not by the spelling's.
        LinkedCase { "OutputThatIsTheInput", { "PLUGIN", "--in", "real/x.wav", "--out", "lnk/../x.wav" }, "render", 2,
                     [] (const juce::File& f)
                     {
                         EXPECT_TRUE (f.getChildFile ("real/x.wav").hasIdenticalContentTo (f.getChildFile ("b.wav")));
                     } },
        // Where the system finds no folder, nothing is found, whatever lies beyond the "..".
        LinkedCase { "InputThroughAMissingFolder", { "PLUGIN", "--in", "nowhere/../x.wav", "--out", "out.wav" }, "render", 1,
                     [] (const juce::File& f) { EXPECT_FALSE (f.getChildFile ("out.wav").exists()); } },
        LinkedCase { "StateIn", { "PLUGIN", "--in", "x.wav", "--out", "out.wav", "--state-in", "lnk/../s.json", "--state-out", "after.json" },
                     "render", 0, [] (const juce::File& f) { EXPECT_NEAR (driveGainIn (f.getChildFile ("after.json")), 0.1, 1e-6); } },
        LinkedCase { "GuiStateIn", { "PLUGIN", "--state-in", "lnk/../bad.json", "--screenshot", "shot.png" }, "gui", 0,
                     [] (const juce::File& f) { EXPECT_TRUE (f.getChildFile ("shot.png").existsAsFile()); } },
        LinkedCase { "Plugin", { "lnk/../p.aaxdll" }, "describe", 0, [] (const juce::File&) {} },
        LinkedCase { "Out", { "PLUGIN", "--in", "x.wav", "--out", "lnk/../o.wav" }, "render", 0,
                     [] (const juce::File& f)
                     {
                         EXPECT_EQ (framesOf (f.getChildFile ("real/o.wav")), 48000);
                         EXPECT_FALSE (f.getChildFile ("o.wav").exists());
                     } },
        LinkedCase { "StateOut", { "PLUGIN", "--in", "x.wav", "--out", "out.wav", "--state-out", "lnk/../o.json" }, "render", 0,
                     [] (const juce::File& f)
                     {
                         EXPECT_GT (driveGainIn (f.getChildFile ("real/o.json")), 0.0);
                         EXPECT_FALSE (f.getChildFile ("o.json").exists());
                     } },
        LinkedCase { "Screenshot", { "PLUGIN", "--screenshot", "lnk/../shot.png" }, "gui", 0,
                     [] (const juce::File& f)
                     {
                         EXPECT_TRUE (f.getChildFile ("real/shot.png").existsAsFile());
                         EXPECT_FALSE (f.getChildFile ("shot.png").exists());
                     } }),
    [] (const ::testing::TestParamInfo<LinkedCase>& info) { return std::string (info.param.name); });

// A file in a folder the user cannot search: as root, the host runs as nobody and the folder
// is root's with mode 700; as anyone else, the folder is the user's own with mode 0.
TEST (UnsearchableFolder, TheSystemsReasonIsGiven)
{
    const bool root = ::geteuid() == 0;
    auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                       .getChildFile ("zbqx-unsearchable-XXXXXX").getFullPathName().toStdString();
    ASSERT_NE (::mkdtemp (pattern.data()), nullptr);
    const juce::File folder (pattern);
    const auto path = [&folder] (const char* name) { return folder.getChildFile (name).getFullPathName().toStdString(); };

    // Gone again however the test ends.
    const struct Remover
    {
        const juce::File& folder;
        std::string locked;
        ~Remover()
        {
            ::chmod (locked.c_str(), 0700);
            folder.deleteRecursively();
        }
    } remover { folder, path ("locked") };

    juce::String error;
    ASSERT_TRUE (folder.getChildFile ("locked").createDirectory());
    ASSERT_TRUE (WavFile::write (folder.getChildFile ("in.wav"), e2e::testSignal (1, 4800, 48000.0), 48000.0, error)) << error;
    ASSERT_TRUE (folder.getChildFile ("in.wav").copyFileTo (folder.getChildFile ("locked/in.wav")));
    const auto made = e2e::runHost ({ "render", e2e::pluginPath(), "--in", path ("in.wav"), "--out", path ("made.wav"),
                                      "--state-out", path ("locked/s.json") });
    ASSERT_EQ (made.exitCode, 0) << made.err;
    ASSERT_TRUE (juce::File (e2e::pluginPath()).copyFileTo (folder.getChildFile ("locked/p.aaxdll")));

    // The user runs a copy of the host of their own, from the folder.
    ASSERT_TRUE (juce::File (e2e::hostPath()).copyFileTo (folder.getChildFile ("zbqx-host")));
    ASSERT_EQ (::chmod (path ("zbqx-host").c_str(), 0755), 0);
    std::string user;

    if (root)
    {
        ASSERT_EQ (::chmod (path ("").c_str(), 0755), 0);
        ASSERT_EQ (::chown (path ("").c_str(), 65534, 65534), 0);
        ASSERT_EQ (::chmod (path ("locked").c_str(), 0700), 0);
        user = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    }
    else
    {
        ASSERT_EQ (::chmod (path ("locked").c_str(), 0), 0);
    }

    struct Case { std::vector<std::string> args; std::string named; };
    const Case cases[] = {
        { { "render", e2e::pluginPath(), "--in", "locked/in.wav", "--out", "out.wav" }, "input file " + path ("locked/in.wav") },
        { { "render", e2e::pluginPath(), "--in", "in.wav", "--out", "out.wav", "--state-in", "locked/s.json" },
          "state file " + path ("locked/s.json") },
        { { "describe", "locked/p.aaxdll" }, "plug-in locked/p.aaxdll" },
    };

    for (const auto& c : cases)
    {
        const auto result = e2e::runCommand ("env -C " + e2e::quoted (path ("")) + " " + bounded + " " + user + "./zbqx-host", c.args);
        EXPECT_EQ (result.exitCode, 1) << result.err;
        EXPECT_EQ (result.err, "zbqx-host: error: cannot read " + c.named + ": Permission denied\n");
        EXPECT_FALSE (folder.getChildFile ("out.wav").exists());
    }
}

// The host holds nothing of the product: it learns what the effect makes of a state only from
// the effect, through the interfaces a host sees.
TEST (HostCommand, HoldsNothingOfTheProduct)
{
    const auto symbols = e2e::runCommand ("nm -C --defined-only", { e2e::hostPath() });
    ASSERT_EQ (symbols.exitCode, 0) << symbols.err;
    ASSERT_NE (symbols.out.find ("HostCommand::run"), std::string::npos) << "the host's own symbols are listed";

    for (const char* product : { "DocumentScreening", "DocumentReading", "ZemplarBrosnaQXAudioProcessor", "MQXPreamp",
                                 "ProductInfo", "tubeModelData" })
        EXPECT_EQ (symbols.out.find (product), std::string::npos) << product;
}
