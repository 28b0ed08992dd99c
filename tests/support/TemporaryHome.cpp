/*
 * Reruns the current program as a child whose HOME and XDG folders point into a fresh temporary
 * folder. SIGTERM and SIGINT are forwarded to the child, and the folder is removed once the child
 * has been reaped; the marker variable tells the child that it is the rerun.
 */
#include "TemporaryHome.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
volatile pid_t childProcess = 0;

void forwardToChild (int signalNumber)
{
    if (childProcess > 0)
        kill (childProcess, signalNumber);
}
}

bool TemporaryHome::isActive (const char* marker)
{
    return std::getenv (marker) != nullptr;
}

int TemporaryHome::rerun (const char* marker, char** argv)
{
    char folder[] = "/tmp/zbqx-test-home-XXXXXX";

    if (mkdtemp (folder) == nullptr)
        return 2;

    const std::string home (folder);
    struct sigaction forward {};
    forward.sa_handler = forwardToChild;
    // The handlers go in before the fork, but until childProcess is set a signal has no one to
    // reach and is dropped.
    sigaction (SIGTERM, &forward, nullptr);
    sigaction (SIGINT, &forward, nullptr);

    const pid_t child = fork();

    if (child == 0)
    {
        prctl (PR_SET_PDEATHSIG, SIGKILL);
        setenv (marker, home.c_str(), 1);
        setenv ("HOME", home.c_str(), 1);
        setenv ("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
        setenv ("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
        setenv ("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
        execv ("/proc/self/exe", argv);
        _exit (127);
    }

    childProcess = child;
    int status = 0;
    pid_t waitedFor = -1;

    // A forwarded signal interrupts waitpid with EINTR, so the wait resumes until the child itself
    // ends.
    while (child > 0 && (waitedFor = waitpid (child, &status, 0)) < 0 && errno == EINTR)
        ;

    const bool waited = child > 0 && waitedFor == child;
    std::error_code ignored;
    std::filesystem::remove_all (home, ignored);

    if (! waited)
        return 2;

    // A child killed by a signal reports 128 plus the signal's number, as shells do: SIGKILL (9)
    // gives 137.
    return WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
}
