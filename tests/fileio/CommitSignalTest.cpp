// A signal that ends the process while two files take their places together leaves both old
// files in place, on file systems with and without hard links, whichever thread gets it; an
// old file that cannot go back stays under its kept name, never removed.
#include "AtomicFile.h"
#include "InjectedFaults.h"
#include "ScratchFolder.h"
#include "TemporaryFiles.h"
#include "UnprivilegedChild.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
struct Commit
{
    bool links = true;           // the file system has hard links
    const char* signalAt = "";   // the signal comes when the rename to this target begins
    bool fromAnotherThread = false;
    const char* failAt = "";     // a rename to this target fails...
    int spared = 0;              // ...after this many
};

// In a child: the audio and the state are written and committed together under the given
// faults, with the signal handlers installed. Exit 0 when the commit succeeded, 3 when it
// failed (its message in error.txt), or the signal's end.
void commitInChild (const ScratchFolder& scratch, const Commit& c, int signal)
{
    TemporaryFiles::removeOnFatalSignals();
    InjectedFaults faults;

    if (! c.links)
        faults.failLinks (EPERM);

    if (*c.signalAt != 0)
        faults.signalOnRenameTo (c.signalAt, signal, c.fromAnotherThread, 50);

    if (*c.failAt != 0)
        faults.failRenameTo (c.failAt, EIO, c.spared);

    AtomicFile audio (scratch.path ("out.wav")), state (scratch.path ("state.json"));
    std::string error;

    if (! audio.create (error) || ! state.create (error))
        _exit (2);

    audio.stream().writeText ("new audio", false, false, nullptr);
    state.stream().writeText ("new state", false, false, nullptr);
    const bool committed = AtomicFile::commitAll ({ &audio, &state }, error);
    put (scratch.path ("error.txt"), error);
    _exit (committed ? 0 : 3);
}

// The contents of the hidden files left in the folder.
std::vector<std::string> hiddenContents (const std::string& folder)
{
    std::vector<std::string> result;

    for (const auto& name : names (folder))
        if (name.rfind (".zbqx-", 0) == 0)
            result.push_back (fileContents (folder + "/" + name));

    return result;
}
} // namespace

// The signal comes as the first or the second file begins to take its place; both old files
// are in place afterwards, a state file that was not there is not, and nothing hidden is left.
TEST (CommitSignal, BothOldFilesStayWhateverTheMoment)
{
    const int signals[] = { SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGUSR1, SIGQUIT, SIGALRM, SIGXFSZ };
    int next = 0;

    for (const bool links : { true, false })
        for (const char* at : { "out.wav", "state.json" })
            for (const bool fromAnotherThread : { false, true })
                for (const bool stateExisted : { true, false })
                {
                    const int signal = signals[next++ % (int) std::size (signals)];
                    SCOPED_TRACE (std::string (links ? "hard links" : "no hard links") + ", signal at " + at
                                  + (fromAnotherThread ? " on another thread" : "")
                                  + (stateExisted ? ", over an old state" : ", no state before") + ", " + strsignal (signal));
                    const ScratchFolder scratch;
                    put (scratch.path ("out.wav"), "old audio");

                    if (stateExisted)
                        put (scratch.path ("state.json"), "old state");

                    const pid_t child = ::fork();
                    ASSERT_GE (child, 0);

                    if (child == 0)
                        commitInChild (scratch, { links, at, fromAnotherThread }, signal);

                    const int status = waitForChild (child);
                    EXPECT_TRUE (WIFSIGNALED (status) && WTERMSIG (status) == signal) << "status " << status;
                    EXPECT_EQ (fileContents (scratch.path ("out.wav")), "old audio");
                    const std::vector<std::string> left = stateExisted ? std::vector<std::string> { "out.wav", "state.json" }
                                                                        : std::vector<std::string> { "out.wav" };
                    EXPECT_EQ (names (scratch.path()), left);

                    if (stateExisted)
                    {
                        EXPECT_EQ (fileContents (scratch.path ("state.json")), "old state");
                    }
                }
}

// An old file that cannot go back, after a failed rename or on a signal, is kept under its
// hidden name and never removed; a failure says where it is.
TEST (CommitSignal, AnOldFileThatCannotGoBackIsKept)
{
    struct Case
    {
        const char* name;
        Commit commit;
        bool signalled;
        const char* audio;              // what out.wav holds afterwards
        const char* state;
        std::vector<std::string> kept;  // what the hidden files hold
    };

    const Case cases[] = {
        { "the state's rename and its move back fail, without links", { false, "", false, "state.json" }, false, "old audio",
          nullptr, { "old state" } },
        { "the state's rename fails, with links", { true, "", false, "state.json" }, false, "old audio", "old state", {} },
        { "a signal, and the audio's move back fails, without links", { false, "state.json", false, "out.wav", 1 }, true,
          "new audio", "old state", { "old audio" } },
        { "a signal, and the audio's move back fails, with links", { true, "state.json", false, "out.wav", 1 }, true,
          "new audio", "old state", { "old audio" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const ScratchFolder scratch;
        put (scratch.path ("out.wav"), "old audio");
        put (scratch.path ("state.json"), "old state");

        const pid_t child = ::fork();
        ASSERT_GE (child, 0);

        if (child == 0)
            commitInChild (scratch, c.commit, SIGTERM);

        const int status = waitForChild (child);
        const auto error = fileContents (scratch.path ("error.txt"));
        std::filesystem::remove (scratch.path ("error.txt"));

        if (c.signalled)
        {
            EXPECT_TRUE (WIFSIGNALED (status) && WTERMSIG (status) == SIGTERM) << "status " << status;
        }
        else
        {
            EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 3) << "status " << status;
            EXPECT_NE (error.find ("cannot write " + scratch.path ("state.json") + ": Input/output error"), std::string::npos)
                << error;
            EXPECT_EQ (std::count (error.begin(), error.end(), '\n'), 0) << error;
        }

        EXPECT_EQ (fileContents (scratch.path ("out.wav")), c.audio);

        if (c.state != nullptr)
        {
            EXPECT_EQ (fileContents (scratch.path ("state.json")), c.state);
        }
        else
        {
            EXPECT_FALSE (std::filesystem::exists (scratch.path ("state.json")));
        }

        EXPECT_EQ (hiddenContents (scratch.path()), c.kept);

        // The failure names the hidden file that holds the old state.
        if (! c.signalled && ! c.kept.empty())
        {
            EXPECT_NE (error.find ("is kept as " + scratch.path (".zbqx-")), std::string::npos) << error;
        }
    }
}
