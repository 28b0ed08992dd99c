#include "InjectedFaults.h"

#include <cerrno>
#include <cstring>

namespace
{
long long writeBudget = -1; // -1: no limit
int flushError = 0, closeError = 0, renameError = 0;
std::string renameText;

ssize_t limitedWrite (int fd, const void* data, size_t numBytes)
{
    if (writeBudget < 0)
        return SystemCalls::system().write (fd, data, numBytes);

    if (writeBudget == 0)
    {
        errno = ENOSPC;
        return -1;
    }

    const auto allowed = (size_t) writeBudget < numBytes ? (size_t) writeBudget : numBytes;
    const auto written = SystemCalls::system().write (fd, data, allowed);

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
    const int result = SystemCalls::system().close (fd);

    if (closeError == 0)
        return result;

    errno = closeError;
    return -1;
}

int failingRename (const char* from, const char* to)
{
    if (renameError == 0 || std::strstr (to, renameText.c_str()) == nullptr)
        return SystemCalls::system().rename (from, to);

    errno = renameError;
    return -1;
}
} // namespace

InjectedFaults::InjectedFaults() : saved (SystemCalls::current())
{
    writeBudget = -1;
    flushError = closeError = renameError = 0;
    SystemCalls::current() = { limitedWrite, failingFlush, failingClose, failingRename };
}

InjectedFaults::~InjectedFaults()
{
    SystemCalls::current() = saved;
    writeBudget = -1;
    flushError = closeError = renameError = 0;
}

void InjectedFaults::limitWrites (long long bytes)
{
    writeBudget = bytes;
}

void InjectedFaults::failFlush (int error)
{
    flushError = error;
}

void InjectedFaults::failClose (int error)
{
    closeError = error;
}

void InjectedFaults::failRenameTo (const std::string& text, int error)
{
    renameText = text;
    renameError = error;
}
