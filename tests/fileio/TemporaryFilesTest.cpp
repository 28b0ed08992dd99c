#include "AtomicFile.h"
#include "ScratchFolder.h"
#include "TemporaryFiles.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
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

// A signal handled on another thread waits while a step changes files and their record, and
// sees the record as the step left it: here a new file the step put in place stays.
TEST (TemporaryFiles, AHandlerOnAnotherThreadWaitsForTheStep)
{
    const ScratchFolder scratch;
    const auto temp = scratch.path (".zbqx-step"), target = scratch.path ("out.wav");
    const pid_t child = ::fork();
    ASSERT_GE (child, 0);

    if (child == 0)
    {
        TemporaryFiles::removeOnFatalSignals();
        std::ofstream (temp) << "new";
        struct stat info {};

        if (::stat (temp.c_str(), &info) != 0)
            _exit (1);

        {
            const TemporaryFiles::Step step;
            const int slot = TemporaryFiles::recordNew (temp, target);
            TemporaryFiles::identify (slot, info.st_dev, info.st_ino);
            TemporaryFiles::release (slot);
        }

        {
            const TemporaryFiles::Step step;
            const int slot = TemporaryFiles::recordNew (temp, target);
            TemporaryFiles::identify (slot, info.st_dev, info.st_ino);

            // Another thread gets the signal while this one is inside the step.
            std::thread ([]
                         {
                             sigset_t term;
                             sigemptyset (&term);
                             sigaddset (&term, SIGTERM);
                             ::pthread_sigmask (SIG_UNBLOCK, &term, nullptr);
                             ::pthread_kill (::pthread_self(), SIGTERM);
                         })
                .detach();
            std::this_thread::sleep_for (std::chrono::milliseconds (100));

            if (std::rename (temp.c_str(), target.c_str()) != 0)
                _exit (2);

            TemporaryFiles::release (slot);
        }

        // The handler ends the process now.
        std::this_thread::sleep_for (std::chrono::seconds (10));
        _exit (3);
    }

    int status = 0;
    ASSERT_EQ (::waitpid (child, &status, 0), child);

    // The step ran to its end; the process ended by the signal, not by the step's own exit.
    EXPECT_TRUE (WIFSIGNALED (status) && WTERMSIG (status) == SIGTERM) << "status " << status;
    EXPECT_EQ (fileContents (target), "new");
    EXPECT_EQ (entries (scratch.path()), 1u);
}
