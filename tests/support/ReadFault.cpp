// Preloaded into a command under test: reads of a file whose path contains the text of
// ZBQX_FAIL_READ_OF fail with the error number in ZBQX_FAIL_READ_ERRNO once they reach the byte
// offset in ZBQX_FAIL_READ_FROM (0 when unset): a read that reaches it fails, as on a failing disk
// or network file system. Opening such a file fails with that error when ZBQX_FAIL_OPEN is set.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
const char* failingText()
{
    const char* text = std::getenv ("ZBQX_FAIL_READ_OF");
    return text != nullptr && *text != 0 ? text : nullptr;
}

int injectedError()
{
    const char* number = std::getenv ("ZBQX_FAIL_READ_ERRNO");
    return number != nullptr ? std::atoi (number) : EIO;
}

bool failsAt (int fd, off_t offset)
{
    const char* text = failingText();

    if (text == nullptr)
        return false;

    char path[4096];
    const auto length = ::readlink (("/proc/self/fd/" + std::to_string (fd)).c_str(), path, sizeof (path) - 1);

    if (length <= 0)
        return false;

    path[length] = 0;
    const char* from = std::getenv ("ZBQX_FAIL_READ_FROM");
    return std::strstr (path, text) != nullptr && offset >= (from != nullptr ? std::atoll (from) : 0);
}

bool opensFail (const char* path)
{
    const char* text = failingText();
    return text != nullptr && std::getenv ("ZBQX_FAIL_OPEN") != nullptr && std::strstr (path, text) != nullptr;
}

template <typename Function>
Function real (const char* name)
{
    return reinterpret_cast<Function> (dlsym (RTLD_NEXT, name));
}

template <typename Open>
int openChecked (const char* name, const char* path, int flags, va_list args)
{
    static const auto next = real<Open> (name);
    const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) != 0 ? (mode_t) va_arg (args, int) : 0;

    if (opensFail (path))
    {
        errno = injectedError();
        return -1;
    }

    return next (path, flags, mode);
}
} // namespace

extern "C" ssize_t pread (int fd, void* buffer, size_t count, off_t offset)
{
    using Pread = ssize_t (*) (int, void*, size_t, off_t);
    static const auto next = real<Pread> ("pread");

    if (failsAt (fd, offset + (off_t) count - 1))
    {
        errno = injectedError();
        return -1;
    }

    return next (fd, buffer, count, offset);
}

extern "C" ssize_t pread64 (int fd, void* buffer, size_t count, off_t offset)
{
    return pread (fd, buffer, count, offset);
}

extern "C" ssize_t read (int fd, void* buffer, size_t count)
{
    using Read = ssize_t (*) (int, void*, size_t);
    static const auto next = real<Read> ("read");

    if (failingText() != nullptr && failsAt (fd, ::lseek (fd, 0, SEEK_CUR) + (off_t) count - 1))
    {
        errno = injectedError();
        return -1;
    }

    return next (fd, buffer, count);
}

extern "C" int open (const char* path, int flags, ...)
{
    va_list args;
    va_start (args, flags);
    const int fd = openChecked<int (*) (const char*, int, ...)> ("open", path, flags, args);
    va_end (args);
    return fd;
}

extern "C" int open64 (const char* path, int flags, ...)
{
    va_list args;
    va_start (args, flags);
    const int fd = openChecked<int (*) (const char*, int, ...)> ("open64", path, flags, args);
    va_end (args);
    return fd;
}
