// Preloaded into a command under test, as a disk or file system can behave:
// - a rename whose target contains the text of ZBQX_FAIL_RENAME_TO fails with EIO;
// - a rename whose target contains the text of ZBQX_SLOW_RENAME_TO first creates the file
//   named by ZBQX_RENAME_BEGUN (so a test knows it began), then waits ZBQX_SLOW_RENAME_MS
//   milliseconds (300 by default);
// - with ZBQX_FAIL_LINK set, link fails with EPERM, as on a file system without hard links;
// - an fsync of a file whose path begins with ZBQX_SLOW_FSYNC_IN waits ZBQX_SLOW_FSYNC_MS
//   milliseconds (2000 by default), as a slow disk may.
#include <dlfcn.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
bool targetHas (const char* variable, const char* to)
{
    const char* text = std::getenv (variable);
    return text != nullptr && *text != 0 && std::strstr (to, text) != nullptr;
}
void waitMilliseconds (const char* variable, long byDefault)
{
    const char* milliseconds = std::getenv (variable);
    const long wait = milliseconds != nullptr ? std::atol (milliseconds) : byDefault;
    timespec pause { wait / 1000, (wait % 1000) * 1000000 };
    ::nanosleep (&pause, nullptr);
}
} // namespace

extern "C" int rename (const char* from, const char* to)
{
    using Rename = int (*) (const char*, const char*);
    static const auto real = reinterpret_cast<Rename> (dlsym (RTLD_NEXT, "rename"));

    if (targetHas ("ZBQX_FAIL_RENAME_TO", to))
    {
        errno = EIO;
        return -1;
    }

    if (targetHas ("ZBQX_SLOW_RENAME_TO", to))
    {
        if (const char* marker = std::getenv ("ZBQX_RENAME_BEGUN"); marker != nullptr && *marker != 0)
        {
            const int fd = ::open (marker, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);

            if (fd >= 0)
                ::close (fd);
        }

        // A signal handled meanwhile cuts the wait short; the rename follows all the same.
        waitMilliseconds ("ZBQX_SLOW_RENAME_MS", 300);
    }

    return real (from, to);
}

extern "C" int link (const char* from, const char* to)
{
    using Link = int (*) (const char*, const char*);
    static const auto real = reinterpret_cast<Link> (dlsym (RTLD_NEXT, "link"));

    if (std::getenv ("ZBQX_FAIL_LINK") != nullptr)
    {
        errno = EPERM;
        return -1;
    }

    return real (from, to);
}

extern "C" int fsync (int fd)
{
    using Fsync = int (*) (int);
    static const auto real = reinterpret_cast<Fsync> (dlsym (RTLD_NEXT, "fsync"));
    const char* folder = std::getenv ("ZBQX_SLOW_FSYNC_IN");

    if (folder != nullptr && *folder != 0)
    {
        char path[PATH_MAX];
        const auto length = ::readlink (("/proc/self/fd/" + std::to_string (fd)).c_str(), path, sizeof (path) - 1);

        if (length > 0 && std::strncmp (path, folder, std::strlen (folder)) == 0)
            waitMilliseconds ("ZBQX_SLOW_FSYNC_MS", 2000);
    }

    return real (fd);
}
