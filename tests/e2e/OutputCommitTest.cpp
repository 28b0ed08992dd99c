// How the host command puts its outputs in place: a signal between the two renames of a
// render leaves both old files or both new ones, on file systems with and without hard links;
// a screenshot cut short by a signal leaves nothing; and an output is written as the user's
// shell would write it: links followed, owner kept, and what the user may not write or
// replace refused before any work.
#include "E2eSupport.h"
#include "RunningHost.h"
#include "ScratchFolder.h"
#include "WavFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

using namespace e2e;

namespace
{
void writeTake (const std::string& path)
{
    juce::String juceError;
    ASSERT_TRUE (WavFile::write (juce::File (path), testSignal (2, 48000, 48000.0), 48000.0, juceError)) << juceError;
}

bool isWav (const std::string& path)
{
    return fileContents (path).rfind ("RIFF", 0) == 0;
}

// Waits until the file exists or the command ended; false then.
bool waitForFile (const std::string& path, RunningHost& host)
{
    const auto deadline = std::chrono::steady_clock::now() + commandTimeLimit;

    while (! std::filesystem::exists (path))
    {
        if (host.hasEnded() || std::chrono::steady_clock::now() > deadline)
            return false;

        std::this_thread::sleep_for (std::chrono::microseconds (200));
    }

    return true;
}

const std::vector<std::string> preloaded { "LD_PRELOAD=" ZBQX_RENAME_FAULT_PATH, "ASAN_OPTIONS=verify_asan_link_order=0" };

// The command run as an unprivileged user, with the host and the plug-in copied where that
// user can reach them; its output and stderr as runCommand gives them.
struct AsAnotherUser
{
    explicit AsAnotherUser (const ScratchFolder& folder) : bin (folder.path ("bin")), home (folder.path ("home"))
    {
        std::filesystem::create_directory (bin);
        std::filesystem::create_directory (home);
        std::filesystem::copy_file (hostPath(), bin + "/zbqx-host");
        std::filesystem::copy_file (pluginPath(), bin + "/plug.aaxdll");

        for (const auto& path : { folder.path(), bin, bin + "/zbqx-host", bin + "/plug.aaxdll" })
            ::chmod (path.c_str(), 0755);

        ::chmod (home.c_str(), 0777);
    }

    CommandResult run (std::vector<std::string> args) const
    {
        args.insert (args.begin() + 1, bin + "/plug.aaxdll");
        return runCommand ("setpriv --reuid=65534 --regid=65534 --clear-groups env HOME=" + quoted (home) + " "
                               + quoted (bin + "/zbqx-host"),
                           args);
    }

    std::string bin, home;
};
} // namespace

// A signal sent while an output takes its place (its rename slowed by an interposer that says
// when it begins) ends the render by that signal, and leaves both old files or both new ones,
// with nothing hidden left, on a file system with hard links and on one without them. Sent
// while the audio takes its place, the signal is handled between the two renames; sent while
// the state does, as the last rename ends.
class OutputCommitRace : public testing::TestWithParam<const char*>
{
};

TEST_P (OutputCommitRace, ASignalDuringTheRenamesKeepsBothOrNeither)
{
    const int signals[] = { SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2 };
    constexpr int runs = 20;
    const std::string slowed = GetParam();

    for (const bool links : { true, false })
    {
        SCOPED_TRACE (links ? "with hard links" : "without hard links");
        int neither = 0, both = 0;

        for (int run = 0; run < runs; ++run)
        {
            const int signal = signals[run % (int) std::size (signals)];
            SCOPED_TRACE (strsignal (signal));
            const ScratchFolder folder;
            writeTake (folder.path ("take.wav"));
            put (folder.path ("out.wav"), "old audio");
            put (folder.path ("state.json"), "old state");

            auto environment = preloaded;
            environment.insert (environment.end(), { "ZBQX_SLOW_RENAME_TO=" + slowed, "ZBQX_SLOW_RENAME_MS=300",
                                                     "ZBQX_RENAME_BEGUN=" + folder.path ("begun") });

            if (! links)
                environment.push_back ("ZBQX_FAIL_LINK=1");

            RunningHost host (folder,
                              { "render", pluginPath(), "--in", folder.path ("take.wav"), "--out", folder.path ("out.wav"),
                                "--state-out", folder.path ("state.json") },
                              RLIM_INFINITY, false, environment);
            ASSERT_TRUE (waitForFile (folder.path ("begun"), host)) << "the rename never began: " << host.err();
            ::kill (host.pid, signal);
            ASSERT_TRUE (host.wait()) << "the render did not end";
            EXPECT_TRUE (WIFSIGNALED (host.status) && WTERMSIG (host.status) == signal) << "status " << host.status;

            const auto audio = fileContents (folder.path ("out.wav")), state = fileContents (folder.path ("state.json"));
            const bool old = audio == "old audio" && state == "old state";
            const bool renewed = isWav (folder.path ("out.wav")) && state.find ("\"chunks\"") != std::string::npos;
            EXPECT_TRUE (old || renewed) << "audio: " << audio.substr (0, 16) << ", state: " << state.substr (0, 32);
            EXPECT_EQ (hiddenFiles (folder.path()), std::vector<std::string> {});
            neither += old ? 1 : 0;
            both += renewed ? 1 : 0;
        }

        std::cout << "signal as the rename to " << slowed << " begins, " << (links ? "with" : "without") << " hard links: "
                  << runs << " runs, " << neither << " left both old files, " << both << " put both new ones in place, "
                  << runs - neither - both << " lost or mixed" << std::endl;
        EXPECT_EQ (neither + both, runs);
    }
}

INSTANTIATE_TEST_SUITE_P (OutputCommit, OutputCommitRace, testing::Values ("out.wav", "state.json"),
                          [] (const testing::TestParamInfo<const char*>& info)
                          { return std::string (info.param) == "out.wav" ? "AsTheAudioTakesItsPlace" : "AsTheStateTakesItsPlace"; });

// A signal that ends the gui command while its screenshot is written (the flush slowed so that
// the temporary file is there to see) removes the temporary file.
TEST (OutputCommit, ASignalDuringTheScreenshotLeavesNothing)
{
    for (const int signal : { SIGHUP, SIGQUIT })
    {
        SCOPED_TRACE (strsignal (signal));
        const ScratchFolder folder;
        const auto display = startDisplay();
        ASSERT_NE (display, nullptr);
        auto environment = preloaded;
        environment.insert (environment.end(), { "DISPLAY=" + display->name(), "ZBQX_SLOW_FSYNC_IN=" + folder.path() + "/" });
        RunningHost host (folder, { "gui", pluginPath(), "--screenshot", folder.path ("shot.png") }, RLIM_INFINITY, false,
                          environment);

        host.waitForHiddenFile (folder.path());
        ASSERT_FALSE (host.hasEnded()) << "the command ended before it wrote: " << host.err();
        ::kill (host.pid, signal);
        ASSERT_TRUE (host.wait()) << "the command did not end";
        EXPECT_TRUE (WIFSIGNALED (host.status) && WTERMSIG (host.status) == signal) << "status " << host.status;
        EXPECT_EQ (hiddenFiles (folder.path()), std::vector<std::string> {});
        EXPECT_FALSE (std::filesystem::exists (folder.path ("shot.png")));
    }
}

// A link to an output that is not there yet is followed: the file it names is made, the link
// stays. A replaced output keeps its owner, group and permissions.
TEST (OutputCommit, LinksAreFollowedAndOwnersKept)
{
    const ScratchFolder folder;
    writeTake (folder.path ("take.wav"));
    std::filesystem::create_directory (folder.path ("renders"));
    ASSERT_EQ (::symlink ("renders/final.wav", folder.path ("out.wav").c_str()), 0);
    auto result = runHost ({ "render", pluginPath(), "--in", folder.path ("take.wav"), "--out", folder.path ("out.wav") });
    ASSERT_EQ (result.exitCode, 0) << result.err;
    EXPECT_TRUE (isWav (folder.path ("renders/final.wav")));
    EXPECT_TRUE (std::filesystem::is_symlink (folder.path ("out.wav")));

    if (::geteuid() != 0)
        GTEST_SKIP() << "only a privileged process can give a file to another user";

    put (folder.path ("theirs.wav"), "their old take");
    ASSERT_EQ (::chown (folder.path ("theirs.wav").c_str(), 65534, 65534), 0);
    ASSERT_EQ (::chmod (folder.path ("theirs.wav").c_str(), 0640), 0);
    result = runHost ({ "render", pluginPath(), "--in", folder.path ("take.wav"), "--out", folder.path ("theirs.wav") });
    ASSERT_EQ (result.exitCode, 0) << result.err;
    struct stat info {};
    ASSERT_EQ (::stat (folder.path ("theirs.wav").c_str(), &info), 0);
    EXPECT_TRUE (isWav (folder.path ("theirs.wav")));
    EXPECT_EQ (info.st_uid, 65534u);
    EXPECT_EQ (info.st_gid, 65534u);
    EXPECT_EQ (info.st_mode & 07777, 0640u);
}

// Run by an unprivileged user: an output that user cannot write (mode 0444), and another
// user's file in a shared folder with the sticky bit, are refused with one line before any
// work, and nothing is left. The privileged user writes the read-only output, as its shell
// would.
TEST (OutputCommit, WhatTheUserMayNotReplaceIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run the command as another user beside a file of its own";

    if (runCommand ("command -v setpriv", {}).exitCode != 0)
        GTEST_SKIP() << "setpriv is not installed";

    const ScratchFolder folder;
    const AsAnotherUser other (folder);
    writeTake (folder.path ("take.wav"));
    ::chmod (folder.path ("take.wav").c_str(), 0644);
    std::filesystem::create_directory (folder.path ("shared"));
    ::chmod (folder.path ("shared").c_str(), 01777);
    put (folder.path ("shared/victim.wav"), "another user's take");
    ::chmod (folder.path ("shared/victim.wav").c_str(), 0666);
    put (folder.path ("shared/protected.wav"), "a protected take");
    ASSERT_EQ (::chown (folder.path ("shared/protected.wav").c_str(), 65534, 65534), 0);
    ::chmod (folder.path ("shared/protected.wav").c_str(), 0444);

    const std::string sticky = ": it is another user's file in a folder with the sticky bit, where only its owner may replace it";
    const struct
    {
        const char* name;
        std::vector<std::string> outputs;
        std::string says;
    } cases[] = {
        { "read-only output", { "--out", folder.path ("shared/protected.wav") },
          "cannot write " + folder.path ("shared/protected.wav") + ": Permission denied" },
        { "sticky folder", { "--out", folder.path ("shared/victim.wav") },
          "refusing to replace " + folder.path ("shared/victim.wav") + sticky },
        { "sticky folder, with a state", { "--out", folder.path ("shared/victim.wav"), "--state-out", folder.path ("shared/mine.json") },
          "refusing to replace " + folder.path ("shared/victim.wav") + sticky },
        { "sticky folder, the state's", { "--out", folder.path ("shared/mine.wav"), "--state-out", folder.path ("shared/victim.wav") },
          "refusing to replace " + folder.path ("shared/victim.wav") + sticky },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::vector<std::string> args { "render", "--in", folder.path ("take.wav") };
        args.insert (args.end(), c.outputs.begin(), c.outputs.end());
        const auto result = other.run (args);
        EXPECT_EQ (result.exitCode, 1) << result.err;
        EXPECT_EQ (result.err, "zbqx-host: error: " + c.says + "\n");
        EXPECT_EQ (fileContents (folder.path ("shared/victim.wav")), "another user's take");
        EXPECT_EQ (fileContents (folder.path ("shared/protected.wav")), "a protected take");

        std::vector<std::string> left;

        for (const auto& entry : std::filesystem::directory_iterator (folder.path ("shared")))
            left.push_back (entry.path().filename().string());

        std::sort (left.begin(), left.end());
        EXPECT_EQ (left, (std::vector<std::string> { "protected.wav", "victim.wav" }));
        struct stat info {};
        ASSERT_EQ (::stat (folder.path ("shared/victim.wav").c_str(), &info), 0);
        EXPECT_EQ (info.st_nlink, 1u);
    }

    const auto result = runHost ({ "render", pluginPath(), "--in", folder.path ("take.wav"), "--out", folder.path ("shared/protected.wav") });
    EXPECT_EQ (result.exitCode, 0) << result.err;
    EXPECT_TRUE (isWav (folder.path ("shared/protected.wav")));
}
