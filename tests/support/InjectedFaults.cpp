/*
 * While an InjectedFaults lives, the file layer's system calls are the wrappers below, which read
 * the file-scope settings its setters write and otherwise hand the call to SystemCalls::system().
 * The constructor saves SystemCalls::current(), clears every setting and then installs the
 * wrappers; the destructor puts the saved table back and clears again. The settings are plain
 * globals, so any two live instances share them.
 */
#include "InjectedFaults.h"

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <thread>

namespace
{
// Counts down by each successful write's result; once it reaches 0, the branch below decides
// between a 0 return and an error.
long long writeBudget = -1; // -1: no limit
bool takeNothingWhenFull = false;
int zeroWrites = 0;
int flushError = 0, closeError = 0, renameError = 0, linkError = 0, renamesToSpare = 0;
std::string renameText;
std::string signalText;
int renameSignal = 0, signalPause = 0;
bool signalFromThread = false;

ssize_t limitedWrite (int fd, const void* data, size_t numBytes)
{
    if (writeBudget < 0)
        return SystemCalls::system().write (fd, data, numBytes);

    if (writeBudget == 0)
    {
        // The counter rises on every write past the limit in this mode: calls 1 to 100 return 0,
        // and call 101 and later fail with EIO.
        if (takeNothingWhenFull && ++zeroWrites <= 100)
            return 0;

        errno = takeNothingWhenFull ? EIO : ENOSPC;
        return -1;
    }

    // Example: with a budget of 10, a write of 25 bytes passes 10 to the real write; if all 10 go,
    // the budget is 0 and the next write fails.
    const auto allowed = (size_t) writeBudget < numBytes ? (size_t) writeBudget : numBytes;
    const auto written = SystemCalls::system().write (fd, data, allowed);

    // A failed or empty real write leaves the budget as it was.
    if (written > 0)
        writeBudget -= written;

    return written;
}

int failingFlush (int fd)
{
    if (flushError == 0)
        return SystemCalls::system().fsync (fd);

    errno = flushError;
    return -1;
}

int failingClose (int fd)
{
    // The descriptor is closed first, so an injected error never leaves it open.
    const int result = SystemCalls::system().close (fd);

    if (closeError == 0)
        return result;

    errno = closeError;
    return -1;
}

int failingRename (const char* from, const char* to)
{
    if (renameSignal != 0 && std::strstr (to, signalText.c_str()) != nullptr)
    {
        const int signal = renameSignal;
        // Cleared before the signal goes out, so a rename made by the handler or any later rename
        // sends nothing more.
        renameSignal = 0;

        // A new thread starts with this thread's mask; the other threads of a process have
        // their own, which let the signal in. This thread goes on once that thread runs and
        // signals itself (a busy machine may start it late), after the pause.
        if (signalFromThread)
        {
            // Static, so the detached thread can still reach the flag after this call returns.
            static std::atomic<bool> signalling;
            signalling = false;
            std::thread ([signal]
                         {
                             sigset_t one;
                             sigemptyset (&one);
                             sigaddset (&one, signal);
                             ::pthread_sigmask (SIG_UNBLOCK, &one, nullptr);
                             signalling = true;
                             ::pthread_kill (::pthread_self(), signal);
                         })
                .detach();

            // Waits in 1 ms steps, about 10 s at most, for the thread to unblock the signal and
            // set the flag.
            for (int waited = 0; ! signalling && waited < 10000; ++waited)
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
        else
        {
            ::kill (::getpid(), signal);
        }

        std::this_thread::sleep_for (std::chrono::milliseconds (signalPause));
    }

    // The decrement only runs for a rename that matches while an error is set. Example: with
    // spared 2, the first two matching renames succeed (2→1, then 1→0) and the third fails.
    if (renameError == 0 || std::strstr (to, renameText.c_str()) == nullptr || renamesToSpare-- > 0)
        return SystemCalls::system().rename (from, to);

    errno = renameError;
    return -1;
}

int failingLink (const char* from, const char* to)
{
    if (linkError == 0)
        return SystemCalls::system().link (from, to);

    errno = linkError;
    return -1;
}

void reset()
{
    writeBudget = -1;
    takeNothingWhenFull = false;
    zeroWrites = 0;
    // renameText and signalText stay as they were, but with the error and signal at 0 the wrappers
    // never read them.
    flushError = closeError = renameError = linkError = renamesToSpare = renameSignal = signalPause = 0;
    signalFromThread = false;
}
} // namespace

InjectedFaults::InjectedFaults() : saved (SystemCalls::current())
{
    reset();
    // The settings are cleared before the wrappers go in, so no wrapper ever sees a fault left
    // from before.
    SystemCalls::current() = { limitedWrite, failingFlush, failingClose, failingRename, failingLink };
}

InjectedFaults::~InjectedFaults()
{
    // The saved calls are restored before the settings are cleared.
    SystemCalls::current() = saved;
    reset();
}

void InjectedFaults::limitWrites (long long bytes)
{
    writeBudget = bytes;
}

void InjectedFaults::limitWritesTakingNothing (long long bytes)
{
    writeBudget = bytes;
    takeNothingWhenFull = true;
}

int InjectedFaults::writesThatTookNothing() const
{
    return zeroWrites;
}

void InjectedFaults::failFlush (int error)
{
    flushError = error;
}

void InjectedFaults::failClose (int error)
{
    closeError = error;
}

void InjectedFaults::failRenameTo (const std::string& text, int error, int spared)
{
    renameText = text;
    renameError = error;
    renamesToSpare = spared;
}

void InjectedFaults::failLinks (int error)
{
    linkError = error;
}

void InjectedFaults::signalOnRenameTo (const std::string& text, int signal, bool fromAnotherThread, int pauseMilliseconds)
{
    signalText = text;
    renameSignal = signal;
    signalFromThread = fromAnotherThread;
    signalPause = pauseMilliseconds;
}
