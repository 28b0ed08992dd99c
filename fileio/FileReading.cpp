#include "FileReading.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace FileReading
{
namespace
{
thread_local int reason = 0;

// A failed call's errno as a result, kept for failure(); only a name that is not there is missing.
Result failedWith (int error)
{
    reason = error;
    return error == ENOENT ? Result::missing : Result::failed;
}

struct Descriptor
{
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close (fd);
    }
};

std::string nameOf (const std::string& path)
{
    return path.substr (path.find_last_of ('/') + 1);
}
} // namespace

Kind kindOf (const std::string& path)
{
    struct stat info {};

    if (path.empty() || ::stat (path.c_str(), &info) != 0)
        return Kind::missing;

    return S_ISREG (info.st_mode) ? Kind::regular : Kind::other;
}

Result openRegular (const std::string& path, int& descriptor, std::uint64_t& size)
{
    descriptor = -1;
    struct stat info {};

    if (path.empty())
        return failedWith (ENOENT);

    // A folder on the way that cannot be searched is not a missing file: the system's reason
    // is kept, as a shell command would give it.
    if (::stat (path.c_str(), &info) != 0)
        return failedWith (errno);

    if (! S_ISREG (info.st_mode))
        return Result::notRegular;

    // Without O_NONBLOCK a FIFO put in the file's place would wait here for a writer.
    Descriptor opened { ::open (path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) };

    if (opened.fd < 0 || ::fstat (opened.fd, &info) != 0)
        return failedWith (errno);

    if (! S_ISREG (info.st_mode))
        return Result::notRegular;

    const int flags = ::fcntl (opened.fd, F_GETFL);

    if (flags < 0 || ::fcntl (opened.fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        return failedWith (errno);

    size = (std::uint64_t) info.st_size;
    std::swap (descriptor, opened.fd);
    return Result::ok;
}

Result readAll (int descriptor, size_t maxBytes, std::string& bytes)
{
    bytes.clear();
    char buffer[16384];

    for (;;)
    {
        const auto count = ::read (descriptor, buffer, sizeof (buffer));

        if (count == 0)
            return Result::ok;

        if (count < 0)
        {
            if (errno == EINTR)
                continue;

            bytes.clear();
            reason = errno;
            return Result::failed;
        }

        // The file may grow while it is read; the bound holds whatever its size said.
        if (bytes.size() + (size_t) count > maxBytes)
        {
            bytes.clear();
            return Result::tooLarge;
        }

        bytes.append (buffer, (size_t) count);
    }
}

Result readRegularFile (const std::string& path, size_t maxBytes, std::string& bytes)
{
    bytes.clear();
    Descriptor file;
    std::uint64_t size = 0;

    if (const auto opened = openRegular (path, file.fd, size); opened != Result::ok)
        return opened;

    if (size > maxBytes)
        return Result::tooLarge;

    bytes.reserve ((size_t) size);
    return readAll (file.fd, maxBytes, bytes);
}

std::string resolve (const std::string& path)
{
    const auto absolute = absolutePath (path);

    if (const std::unique_ptr<char, decltype (&std::free)> real (::realpath (absolute.c_str(), nullptr), &std::free);
        real != nullptr)
        return real.get();

    return resolveFolder (absolute);
}

std::string failure (Result result, const std::string& what, const std::string& path)
{
    switch (result)
    {
        case Result::missing:    return what + " not found: " + path;
        // A FIFO or a device would block or never end; only a regular file is read.
        case Result::notRegular: return what + " is not a regular file: " + path;
        case Result::tooLarge:   return what + " is too large: " + path;
        case Result::ok:
        case Result::failed:     break;
    }

    return "cannot read " + what + " " + path + (reason != 0 ? std::string (": ") + std::strerror (reason) : std::string());
}

bool sameFile (const std::string& a, const std::string& b)
{
    struct stat one {}, two {};

    if (::stat (a.c_str(), &one) == 0 && ::stat (b.c_str(), &two) == 0)
        return one.st_dev == two.st_dev && one.st_ino == two.st_ino;

    return resolveFolder (a) == resolveFolder (b);
}

std::string absolutePath (const std::string& path)
{
    if (! path.empty() && path.front() == '/')
        return path;

    char working[PATH_MAX];

    if (::getcwd (working, sizeof (working)) == nullptr)
        return path;

    const std::string folder (working);
    return (folder == "/" ? folder : folder + "/") + path;
}

std::string folderOf (const std::string& path)
{
    const auto slash = path.find_last_of ('/');
    return slash == 0 ? "/" : path.substr (0, slash);
}

std::string resolveFolder (const std::string& path)
{
    const auto absolute = absolutePath (path);
    const std::unique_ptr<char, decltype (&std::free)> folder (::realpath (folderOf (absolute).c_str(), nullptr), &std::free);
    const std::string resolved = folder != nullptr ? std::string (folder.get()) : folderOf (absolute);
    return (resolved == "/" ? resolved : resolved + "/") + nameOf (absolute);
}
} // namespace FileReading
