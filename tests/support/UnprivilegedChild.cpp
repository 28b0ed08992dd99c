/*
 * Forks a child that drops root to nobody when needed, checks that it can reach a folder, and runs
 * a function there. The parent polls for the child's end under a time limit and maps reserved exit
 * codes to negative results.
 */
#include "UnprivilegedChild.h"

#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

int UnprivilegedChild::run (const std::string& folderNeeded, const std::function<int()>& body, std::chrono::seconds limit)
{
    const pid_t child = ::fork();

    if (child < 0)
        return -2;

    if (child == 0)
    {
        constexpr uid_t nobody = 65534;

        // The groups and the group id are changed first, because once the user id is nobody the
        // process may no longer change them.
        if (::geteuid() == 0 && (::setgroups (0, nullptr) != 0 || ::setgid (nobody) != 0 || ::setuid (nobody) != 0))
            ::_exit (102);

        if (::access (folderNeeded.c_str(), R_OK | W_OK | X_OK) != 0)
            ::_exit (103);

        ::_exit (body());
    }

    const int status = waitForChild (child, limit);

    if (status == -1 || ! WIFEXITED (status))
        return -1;

    switch (WEXITSTATUS (status))
    {
        case 102: return -2;
        case 103: return -3;
        default:  return WEXITSTATUS (status);
    }
}

int waitForChild (pid_t child, std::chrono::seconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;

    // Polls every 2 ms; at the deadline the child is killed and reaped, so no zombie remains.
    while (::waitpid (child, &status, WNOHANG) == 0)
    {
        if (std::chrono::steady_clock::now() > deadline)
        {
            ::kill (child, SIGKILL);
            ::waitpid (child, &status, 0);
            return -1;
        }

        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }

    return status;
}
