#include "VirtualDisplay.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
using Clock = std::chrono::steady_clock;

// Well above the numbers people and xvfb-run use.
constexpr int firstNumber = 200, lastNumber = 400;
constexpr auto startLimit = std::chrono::seconds (30);
constexpr auto stopLimit = std::chrono::seconds (10);

// Asks the server to end (it then removes its lock and socket), kills it when it does not,
// and answers its wait status.
int endServer (pid_t pid)
{
    kill (pid, SIGTERM);
    const auto deadline = Clock::now() + stopLimit;
    int status = 0;

    while (waitpid (pid, &status, WNOHANG) != pid)
    {
        if (Clock::now() >= deadline)
        {
            kill (pid, SIGKILL);
            waitpid (pid, &status, 0);
            break;
        }

        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }

    return status;
}

// The number the server writes on its -displayfd pipe once it accepts clients; -1 when the pipe
// closes first (the server ended) or nothing comes in time.
int announcedNumber (int fd)
{
    const auto deadline = Clock::now() + startLimit;
    std::string said;

    while (said.find ('\n') == std::string::npos)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - Clock::now()).count();
        pollfd readable { fd, POLLIN, 0 };
        const int polled = left > 0 ? poll (&readable, 1, (int) left) : 0;

        if (polled < 0 && errno == EINTR)
            continue;

        if (polled <= 0)
            return -1;

        char buffer[16];
        const auto count = read (fd, buffer, sizeof buffer);

        if (count < 0 && errno == EINTR)
            continue;

        if (count <= 0)
            return -1;

        said.append (buffer, (size_t) count);
    }

    return std::atoi (said.c_str());
}
} // namespace

VirtualDisplay::VirtualDisplay (const std::string& folder)
{
    const std::string log = folder + "/display.log";
    std::vector<std::string> environment { "TMPDIR=" + folder };

    for (char** e = environ; *e != nullptr; ++e)
        if (std::string (*e).rfind ("TMPDIR=", 0) != 0)
            environment.emplace_back (*e);

    std::vector<char*> envp;

    for (auto& e : environment)
        envp.push_back (e.data());

    envp.push_back (nullptr);
    const pid_t parent = getpid();

    for (int number = firstNumber; number < lastNumber; ++number)
    {
        int ready[2];

        if (pipe2 (ready, O_CLOEXEC) != 0)
            return;

        const int logFile = open (log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        std::vector<std::string> args { "Xvfb", ":" + std::to_string (number), "-displayfd", std::to_string (ready[1]),
                                        "-screen", "0", "1600x1200x24", "-nolisten", "tcp" };
        std::vector<char*> argv;

        for (auto& a : args)
            argv.push_back (a.data());

        argv.push_back (nullptr);
        const pid_t child = logFile < 0 ? -1 : fork();

        if (child == 0)
        {
            // Only async-signal-safe calls from here to the exec. The server gets SIGTERM when
            // this thread ends, the test's own death included.
            prctl (PR_SET_PDEATHSIG, SIGTERM);
            sigset_t none;
            sigemptyset (&none);
            const int nothing = open ("/dev/null", O_RDONLY);

            if (getppid() != parent || sigprocmask (SIG_SETMASK, &none, nullptr) != 0 || nothing < 0
                || dup2 (nothing, STDIN_FILENO) < 0 || dup2 (logFile, STDOUT_FILENO) < 0
                || dup2 (logFile, STDERR_FILENO) < 0 || fcntl (ready[1], F_SETFD, 0) != 0 || chdir (folder.c_str()) != 0)
                _exit (127);

            execve (ZBQX_XVFB_PATH, argv.data(), envp.data());
            _exit (127);
        }

        close (ready[1]);

        if (logFile >= 0)
            close (logFile);

        const int announced = child > 0 ? announcedNumber (ready[0]) : -1;
        close (ready[0]);

        if (announced == number)
        {
            pid = child;
            displayName = ":" + std::to_string (number);
            return;
        }

        if (child < 0)
            return;

        // A server that finds the number taken exits with status 1; anything else will not get
        // better on the next number.
        const int status = endServer (child);

        if (! WIFEXITED (status) || WEXITSTATUS (status) != 1)
            return;
    }
}

VirtualDisplay::~VirtualDisplay() { stop(); }

void VirtualDisplay::stop()
{
    if (pid > 0)
        endServer (pid);

    pid = -1;
    displayName.clear();
}

std::unique_ptr<VirtualDisplay> startProcessDisplay (const std::string& parent)
{
    const std::string folder = parent + "/display";
    mkdir (folder.c_str(), 0700);
    auto display = std::make_unique<VirtualDisplay> (folder);

    if (display->name().empty())
    {
        std::cerr << "the virtual display did not start:\n" << std::ifstream (folder + "/display.log").rdbuf();
        return nullptr;
    }

    setenv ("DISPLAY", display->name().c_str(), 1);
    return display;
}
