// What a render leaves on disk when it cannot finish: an output never replaces one of the
// command's inputs, both outputs appear together or neither does, and whatever signal or disk
// limit ends the command, no temporary file stays behind.
#include "E2eSupport.h"
#include "RunningHost.h"
#include "ScratchFolder.h"
#include "WavFile.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

using namespace e2e;

namespace
{
// A stereo take long enough that writing its render takes a while.
void writeTake (const std::string& path, int seconds)
{
    juce::String juceError;
    ASSERT_TRUE (WavFile::write (juce::File (path), testSignal (2, seconds * 48000, 48000.0), 48000.0, juceError))
        << juceError;
}

std::vector<std::string> renderArgs (const ScratchFolder& folder)
{
    return { "render", pluginPath(), "--in", folder.path ("take.wav"), "--out", folder.path ("out.wav"), "--state-out",
             folder.path ("state.json") };
}
} // namespace

// Closing the terminal, a dropped ssh session, a full pipe, a timer, a user signal, a stop
// request: each ends the render by that signal and leaves neither output nor temporary file.
TEST (RenderOutputs, ASignalDuringTheWriteLeavesNothing)
{
    for (const int signal : { SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1, SIGTERM })
    {
        SCOPED_TRACE (strsignal (signal));
        const ScratchFolder folder;
        writeTake (folder.path ("take.wav"), 120);
        RunningHost host (folder, renderArgs (folder));

        // The signal comes while a temporary file is being written.
        host.waitForHiddenFile (folder.path());
        ASSERT_FALSE (host.hasEnded()) << "the render ended before it wrote: " << host.err();
        ::kill (host.pid, signal);
        ASSERT_TRUE (host.wait()) << "the render did not end";
        EXPECT_TRUE (WIFSIGNALED (host.status) && WTERMSIG (host.status) == signal) << "status " << host.status;
        EXPECT_EQ (hiddenFiles (folder.path()), std::vector<std::string> {});
        EXPECT_FALSE (juce::File (folder.path ("out.wav")).exists());
        EXPECT_FALSE (juce::File (folder.path ("state.json")).exists());
    }
}

// A file-size limit (ulimit -f) ends the render by SIGXFSZ, or, with the signal ignored, makes
// the write fail: one line, exit 1. Either way nothing is left.
TEST (RenderOutputs, AFileSizeLimitLeavesNothing)
{
    for (const bool ignored : { false, true })
    {
        SCOPED_TRACE (ignored ? "SIGXFSZ ignored" : "SIGXFSZ");
        const ScratchFolder folder;
        writeTake (folder.path ("take.wav"), 20);
        const std::string oldState = "{\"the\": \"old state\"}";
        std::ofstream (folder.path ("state.json")) << oldState;
        RunningHost host (folder, renderArgs (folder), 1 << 20, ignored);
        ASSERT_TRUE (host.wait()) << "the render did not end";

        if (ignored)
        {
            const auto err = host.err();
            EXPECT_TRUE (WIFEXITED (host.status) && WEXITSTATUS (host.status) == 1) << "status " << host.status;
            EXPECT_NE (err.find ("File too large"), std::string::npos) << err;
            EXPECT_EQ (std::count (err.begin(), err.end(), '\n'), 1) << err;
        }
        else
        {
            EXPECT_TRUE (WIFSIGNALED (host.status) && WTERMSIG (host.status) == SIGXFSZ) << "status " << host.status;
        }

        EXPECT_EQ (hiddenFiles (folder.path()), std::vector<std::string> {});
        EXPECT_FALSE (juce::File (folder.path ("out.wav")).exists());
        EXPECT_EQ (fileContents (folder.path ("state.json")), oldState);
    }
}

// When the audio cannot take its place, the state file does not either: an old one stays as
// it was, and none appears where there was none.
TEST (RenderOutputs, AFailedRenameOfTheAudioWritesNoState)
{
    for (const bool stateExisted : { true, false })
    {
        SCOPED_TRACE (stateExisted ? "over an old state file" : "no state file before");
        const ScratchFolder folder;
        writeTake (folder.path ("take.wav"), 2);
        const std::string oldState = "{\"the\": \"old state\"}";

        if (stateExisted)
            std::ofstream (folder.path ("state.json")) << oldState;

        RunningHost host (folder, renderArgs (folder), RLIM_INFINITY, false,
                          { "LD_PRELOAD=" ZBQX_RENAME_FAULT_PATH, "ZBQX_FAIL_RENAME_TO=out.wav",
                            "ASAN_OPTIONS=verify_asan_link_order=0" });
        ASSERT_TRUE (host.wait()) << "the render did not end";
        EXPECT_TRUE (WIFEXITED (host.status) && WEXITSTATUS (host.status) == 1) << "status " << host.status << ": " << host.err();
        EXPECT_NE (host.err().find ("cannot write " + folder.path ("out.wav")), std::string::npos) << host.err();
        EXPECT_FALSE (juce::File (folder.path ("out.wav")).exists());
        EXPECT_EQ (juce::File (folder.path ("state.json")).exists(), stateExisted);

        if (stateExisted)
        {
            EXPECT_EQ (fileContents (folder.path ("state.json")), oldState);
        }

        EXPECT_EQ (hiddenFiles (folder.path()), std::vector<std::string> {});
    }
}

// An output that names one of the command's inputs, however it is spelt, is refused before
// any work: one line, exit 2, and the input is as it was.
TEST (RenderOutputs, AnOutputThatIsAnInputIsRefused)
{
    const ScratchFolder folder;
    writeTake (folder.path ("take.wav"), 1);

    // A state file and a plug-in of the test's own, so that a failure harms nothing else.
    ASSERT_EQ (runHost ({ "render", pluginPath(), "--in", folder.path ("take.wav"), "--out", folder.path ("first.wav"),
                          "--state-out", folder.path ("state.json") }).exitCode, 0);
    ASSERT_TRUE (juce::File (pluginPath()).copyFileTo (juce::File (folder.path ("plug.aaxdll"))));
    ASSERT_EQ (::symlink (folder.path ("take.wav").c_str(), folder.path ("link.wav").c_str()), 0);
    ASSERT_EQ (::link (folder.path ("state.json").c_str(), folder.path ("hard.json").c_str()), 0);
    ASSERT_EQ (::mkdir (folder.path ("sub").c_str(), 0700), 0);

    const auto take = fileContents (folder.path ("take.wav")), state = fileContents (folder.path ("state.json")),
               plug = fileContents (folder.path ("plug.aaxdll"));

    struct Case { const char* name; std::string option, path; const char* says; };
    const Case cases[] = {
        { "--out is --in", "--out", folder.path ("take.wav"), "--out names the input file" },
        { "--out is --in through a link", "--out", folder.path ("link.wav"), "--out names the input file" },
        { "--out is --in spelt with ..", "--out", folder.path ("sub/../take.wav"), "--out names the input file" },
        { "--out is --state-in", "--out", folder.path ("state.json"), "--out names the state file" },
        { "--out is --state-in through a hard link", "--out", folder.path ("hard.json"), "--out names the state file" },
        { "--out is the plug-in", "--out", folder.path ("plug.aaxdll"), "--out names the plug-in" },
        { "--state-out is the plug-in", "--state-out", folder.path ("plug.aaxdll"), "--state-out names the plug-in" },
        { "--state-out is --in", "--state-out", folder.path ("take.wav"), "--state-out names the input file" },
        { "--state-out is --state-in", "--state-out", folder.path ("hard.json"), "--state-out names the state file" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::vector<std::string> args { "render", folder.path ("plug.aaxdll"), "--in", folder.path ("take.wav"),
                                        "--state-in", folder.path ("state.json") };
        args.insert (args.end(), { "--out", c.option == "--out" ? c.path : folder.path ("out.wav") });

        if (c.option == "--state-out")
            args.insert (args.end(), { "--state-out", c.path });

        const auto result = runHost (args);
        EXPECT_EQ (result.exitCode, 2) << result.err;
        EXPECT_EQ (result.err.rfind (std::string ("zbqx-host: error: ") + c.says, 0), 0u) << result.err;
        EXPECT_EQ (std::count (result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        EXPECT_TRUE (fileContents (folder.path ("take.wav")) == take);
        EXPECT_TRUE (fileContents (folder.path ("state.json")) == state);
        EXPECT_TRUE (fileContents (folder.path ("plug.aaxdll")) == plug);
        EXPECT_FALSE (juce::File (folder.path ("out.wav")).exists());
    }
}
