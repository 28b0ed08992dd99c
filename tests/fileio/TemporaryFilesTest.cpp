#include "AtomicFile.h"
#include "ScratchFolder.h"
#include "TemporaryFiles.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <thread>

namespace
{
size_t entries (const std::string& folder)
{
    size_t count = 0;

    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator (folder))
        ++count;

    return count;
}

// In a child: writes part of a file, then gets the signal from another thread while the file
// is still being written. Exit 0 if it survived, 1 if the file could not be made.
void writeUntilSignalled (const std::string& target, int signal, bool ignoredAtStart)
{
    if (ignoredAtStart)
        std::signal (signal, SIG_IGN);

    TemporaryFiles::removeOnFatalSignals();
    AtomicFile file (target);
    std::string error;

    if (! file.create (error))
        _exit (1);

    const std::string block (1 << 16, 'a');

    for (int i = 0; i < 16; ++i)
        file.stream().write (block.data(), block.size());

    file.stream().flush();
    std::thread ([signal] { ::kill (::getpid(), signal); }).join();

    // A signal is delivered by now; one that did not end the process lets it finish.
    file.commit (error);
    _exit (0);
}
} // namespace

// Whatever signal ends the process while a file is written, no temporary file stays behind, and
// the process still ends by that signal.
TEST (TemporaryFiles, EverySignalThatEndsTheProcessRemovesThem)
{
    for (const int signal : { SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2, SIGTERM, SIGXFSZ, SIGXCPU,
                              SIGVTALRM, SIGPROF, SIGRTMIN, SIGRTMAX })
    {
        SCOPED_TRACE (strsignal (signal));
        const ScratchFolder scratch;
        const pid_t child = ::fork();
        ASSERT_GE (child, 0);

        if (child == 0)
            writeUntilSignalled (scratch.path ("out.wav"), signal, false);

        int status = 0;
        ASSERT_EQ (::waitpid (child, &status, 0), child);
        EXPECT_TRUE (WIFSIGNALED (status) && WTERMSIG (status) == signal) << "status " << status;
        EXPECT_EQ (entries (scratch.path()), 0u);
    }
}

// A signal the process was started to ignore (nohup) stays ignored: the file is written.
TEST (TemporaryFiles, AnIgnoredSignalStaysIgnored)
{
    const ScratchFolder scratch;
    const pid_t child = ::fork();
    ASSERT_GE (child, 0);

    if (child == 0)
        writeUntilSignalled (scratch.path ("out.wav"), SIGHUP, true);

    int status = 0;
    ASSERT_EQ (::waitpid (child, &status, 0), child);
    EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0) << "status " << status;
    EXPECT_EQ (std::filesystem::file_size (scratch.path ("out.wav")), 16u << 16);
    EXPECT_EQ (entries (scratch.path()), 1u);
}
