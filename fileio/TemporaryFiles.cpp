#include "TemporaryFiles.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>

namespace TemporaryFiles
{
namespace
{
// Each slot's state: free, claimed while its path is being copied in, or recorded. The
// handler may only read these and call unlink.
enum : int
{
    freeSlot,
    claimedSlot,
    recordedSlot
};

constexpr int maxSlots = 16;
char paths[maxSlots][PATH_MAX];
std::atomic<int> states[maxSlots];

static_assert (std::atomic<int>::is_always_lock_free, "the signal handler reads the slot states");

extern "C" void removeAndEnd (int signal)
{
    const int savedErrno = errno;

    for (int i = 0; i < maxSlots; ++i)
        if (states[i].load (std::memory_order_acquire) == recordedSlot)
            ::unlink (paths[i]);

    errno = savedErrno;

    // The handler was reset to the default on entry, and the signal is held until it returns:
    // the process then ends by it.
    ::raise (signal);
}

// Every signal whose default action is to end the process (with or without a core dump).
bool endsProcessByDefault (int signal)
{
    switch (signal)
    {
        case SIGHUP: case SIGINT: case SIGQUIT: case SIGILL: case SIGTRAP: case SIGABRT: case SIGBUS:
        case SIGFPE: case SIGUSR1: case SIGSEGV: case SIGUSR2: case SIGPIPE: case SIGALRM: case SIGTERM:
#ifdef SIGSTKFLT
        case SIGSTKFLT:
#endif
        case SIGXCPU: case SIGXFSZ: case SIGVTALRM: case SIGPROF: case SIGIO: case SIGSYS:
#ifdef SIGPWR
        case SIGPWR:
#endif
            return true;

        default:
            return signal >= SIGRTMIN && signal <= SIGRTMAX;
    }
}
} // namespace

int record (const std::string& path)
{
    if (path.size() >= PATH_MAX)
        return -1;

    for (int i = 0; i < maxSlots; ++i)
    {
        int expected = freeSlot;

        if (states[i].compare_exchange_strong (expected, claimedSlot, std::memory_order_acquire))
        {
            std::memcpy (paths[i], path.c_str(), path.size() + 1);
            states[i].store (recordedSlot, std::memory_order_release);
            return i;
        }
    }

    return -1;
}

void release (int slot)
{
    if (slot >= 0 && slot < maxSlots)
        states[slot].store (freeSlot, std::memory_order_release);
}

void removeOnFatalSignals()
{
    for (int signal = 1; signal < NSIG; ++signal)
    {
        if (! endsProcessByDefault (signal))
            continue;

        struct sigaction previous {};

        // A signal ignored or handled by someone else stays so.
        if (::sigaction (signal, nullptr, &previous) != 0 || (previous.sa_flags & SA_SIGINFO) != 0
            || previous.sa_handler != SIG_DFL)
            continue;

        struct sigaction action {};
        action.sa_handler = removeAndEnd;
        action.sa_flags = SA_RESETHAND;
        sigemptyset (&action.sa_mask);
        ::sigaction (signal, &action, nullptr);
    }
}
} // namespace TemporaryFiles
