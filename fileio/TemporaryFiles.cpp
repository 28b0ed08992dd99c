#include "TemporaryFiles.h"

#include "SystemCalls.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>

namespace TemporaryFiles
{
namespace
{
// Each slot's state: free, claimed while its paths are being copied in, or recorded. The
// handler reads recorded slots only, and calls only lstat, rename and unlink.
enum : int
{
    freeSlot,
    claimedSlot,
    recordedSlot
};

enum class Kind
{
    newFile,
    keptFile
};

struct Slot
{
    std::atomic<int> state;
    Kind kind;
    bool identified, removedOncePlaced;
    dev_t device;
    ino_t inode;
    char path[PATH_MAX], home[PATH_MAX];
};

Slot slots[maxSlots];

// Whether the handlers are installed; steps are free until then.
std::atomic<bool> handling { false };
// Steps in progress on any thread, and whether a handler is waiting for them to end.
std::atomic<int> activeSteps { 0 };
std::atomic<bool> closing { false };
// Whether a handler is already ending the process.
std::atomic<bool> ending { false };

static_assert (std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
               "the signal handler reads them");

int recordSlot (Kind kind, const std::string& path, const std::string& home)
{
    if (path.size() >= PATH_MAX || home.size() >= PATH_MAX)
        return -1;

    for (int i = 0; i < maxSlots; ++i)
    {
        int expected = freeSlot;

        if (slots[i].state.compare_exchange_strong (expected, claimedSlot, std::memory_order_acquire))
        {
            auto& slot = slots[i];
            slot.kind = kind;
            slot.identified = slot.removedOncePlaced = false;
            std::memcpy (slot.path, path.c_str(), path.size() + 1);
            std::memcpy (slot.home, home.c_str(), home.size() + 1);
            slot.state.store (recordedSlot, std::memory_order_release);
            return i;
        }
    }

    return -1;
}

bool isFile (const char* path, const struct stat& file)
{
    struct stat info {};
    return ::lstat (path, &info) == 0 && info.st_dev == file.st_dev && info.st_ino == file.st_ino;
}

// Safe in a signal handler.
bool undoSlot (const Slot& slot)
{
    if (slot.kind == Kind::keptFile)
    {
        struct stat kept {};

        // Never made, or back already.
        if (::lstat (slot.path, &kept) != 0)
            return true;

        // A second name of the file still at home: that name alone goes.
        if (isFile (slot.home, kept))
            return ::unlink (slot.path) == 0 || errno == ENOENT;

        // Over the new file, if that took its place already. A failure leaves the old file
        // where it was kept, never removes it.
        return SystemCalls::current().rename (slot.path, slot.home) == 0;
    }

    if (! slot.identified)
        return true;

    struct stat made {};
    made.st_dev = slot.device;
    made.st_ino = slot.inode;

    if (isFile (slot.path, made))
        ::unlink (slot.path);
    else if (slot.removedOncePlaced && isFile (slot.home, made))
        ::unlink (slot.home);

    return true;
}

extern "C" void undoAndEnd (int signal)
{
    const int savedErrno = errno;

    // Another thread is ending the process already; this one waits for the end.
    if (ending.exchange (true))
        for (;;)
            ::pause();

    // Files still changing on another thread finish their step first; none starts after.
    closing.store (true);

    while (activeSteps.load() != 0)
        ::poll (nullptr, 0, 1);

    // Old files go back before new ones go, so a target is never without a file.
    for (const auto kind : { Kind::keptFile, Kind::newFile })
        for (const auto& slot : slots)
            if (slot.state.load (std::memory_order_acquire) == recordedSlot && slot.kind == kind)
                undoSlot (slot);

    errno = savedErrno;

    // The signal is held until the handler returns; at its default by then, it ends the process.
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset (&byDefault.sa_mask);
    ::sigaction (signal, &byDefault, nullptr);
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

int recordNew (const std::string& path, const std::string& home)
{
    return recordSlot (Kind::newFile, path, home);
}

int recordKept (const std::string& kept, const std::string& home)
{
    return recordSlot (Kind::keptFile, kept, home);
}

void identify (int slot, dev_t device, ino_t inode)
{
    if (slot >= 0 && slot < maxSlots)
    {
        slots[slot].device = device;
        slots[slot].inode = inode;
        slots[slot].identified = true;
    }
}

void removeOncePlaced (int slot)
{
    if (slot >= 0 && slot < maxSlots)
        slots[slot].removedOncePlaced = true;
}

bool undo (int slot)
{
    return slot < 0 || slot >= maxSlots || slots[slot].state.load (std::memory_order_acquire) != recordedSlot
        || undoSlot (slots[slot]);
}

void release (int slot)
{
    if (slot >= 0 && slot < maxSlots)
        slots[slot].state.store (freeSlot, std::memory_order_release);
}

Step::Step() : active (handling.load())
{
    if (! active)
        return;

    sigset_t all;
    sigfillset (&all);
    ::pthread_sigmask (SIG_BLOCK, &all, &saved);
    activeSteps.fetch_add (1);

    if (closing.load())
    {
        activeSteps.fetch_sub (1);
        ::pthread_sigmask (SIG_SETMASK, &saved, nullptr);

        // A handler on another thread is putting files back and ends the process next.
        for (;;)
            ::pause();
    }
}

Step::~Step()
{
    if (! active)
        return;

    activeSteps.fetch_sub (1);
    ::pthread_sigmask (SIG_SETMASK, &saved, nullptr);
}

void removeOnFatalSignals()
{
    handling.store (true);

    for (int signal = 1; signal < NSIG; ++signal)
    {
        if (! endsProcessByDefault (signal))
            continue;

        struct sigaction previous {};

        // A signal ignored or handled by someone else stays so.
        if (::sigaction (signal, nullptr, &previous) != 0 || (previous.sa_flags & SA_SIGINFO) != 0
            || previous.sa_handler != SIG_DFL)
            continue;

        // No other signal interrupts the handler on its thread.
        struct sigaction action {};
        action.sa_handler = undoAndEnd;
        sigfillset (&action.sa_mask);
        ::sigaction (signal, &action, nullptr);
    }
}
} // namespace TemporaryFiles
