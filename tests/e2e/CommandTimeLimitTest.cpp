// A command that hangs (here: reading a FIFO that nobody writes, as a render of one would)
// must not hang the suite: it is killed at its time limit with everything it started, even
// what ignores SIGTERM, and the test that ran it fails naming it.

#include "E2eSupport.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>

#include <sys/stat.h>

namespace
{
// Gone, or a zombie that nobody has reaped yet.
bool processEnded (const juce::String& pid)
{
    const juce::File stat ("/proc/" + pid + "/stat");

    if (! stat.exists())
        return true;

    return stat.loadFileAsString().fromLastOccurrenceOf (")", false, false).trimStart().startsWithChar ('Z');
}
} // namespace

TEST (CommandTimeLimit, KillsAHungCommandAndEverythingItStarted)
{
    const auto folder = e2e::scratchFolder().getNonexistentChildFile ("hung", "", false);
    ASSERT_TRUE (folder.createDirectory());
    const auto fifo = folder.getChildFile ("fifo");
    const auto pidFile = folder.getChildFile ("pid");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    const std::string command = "trap '' TERM; sleep 300 & echo $! >'" + pidFile.getFullPathName().toStdString()
                              + "'; cat '" + fifo.getFullPathName().toStdString() + "'";
    e2e::CommandResult result;
    EXPECT_NONFATAL_FAILURE (result = e2e::runCommand (command, {}, std::chrono::seconds (1)),
                             "killed after 1 s: trap '' TERM; sleep 300 &");

    EXPECT_TRUE (result.timedOut);
    EXPECT_EQ (result.exitCode, -1);

    const auto pid = pidFile.loadFileAsString().trim();
    ASSERT_TRUE (pid.containsOnly ("0123456789") && pid.isNotEmpty()) << pid;

    // SIGKILL has been sent to the whole group; the kernel finishes it off in a moment.
    for (int i = 0; i < 200 && ! processEnded (pid); ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (10));

    if (! processEnded (pid))
    {
        ADD_FAILURE() << "the command's background process " << pid << " still runs";
        ::kill (pid.getIntValue(), SIGKILL);
    }

    folder.deleteRecursively();
}

TEST (CommandTimeLimit, ACommandWithinItsLimitGivesItsExitCodeAndEverythingItPrinted)
{
    const auto result = e2e::runCommand ("printf out; printf err >&2; echo more; exit 3", {}, std::chrono::seconds (30));

    EXPECT_FALSE (result.timedOut);
    EXPECT_EQ (result.exitCode, 3);
    EXPECT_EQ (result.out, "outmore\n");
    EXPECT_EQ (result.err, "err");
}
