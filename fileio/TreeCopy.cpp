#include "TreeCopy.h"

#include "AtomicFile.h"
#include "FileReading.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace TreeCopy
{
namespace
{
// The folder and its missing parents.
bool makeFolders (const std::string& path)
{
    for (size_t slash = path.find ('/', 1); slash != std::string::npos; slash = path.find ('/', slash + 1))
        if (::mkdir (path.substr (0, slash).c_str(), 0777) != 0 && errno != EEXIST)
            return false;

    return ::mkdir (path.c_str(), 0777) == 0 || errno == EEXIST;
}

class Copier
{
public:
    explicit Copier (const Limits& l) : limits (l) {}

    // Copies the folder open as fd (which this takes over) into the folder at to.
    bool copyFolder (int fd, const std::string& to, int depth)
    {
        DIR* folder = ::fdopendir (fd);

        if (folder == nullptr)
        {
            ::close (fd);
            return false;
        }

        if (::mkdir (to.c_str(), 0777) != 0 && errno != EEXIST)
        {
            ::closedir (folder);
            return false;
        }

        bool ok = true;

        while (const dirent* entry = ::readdir (folder))
        {
            const std::string name (entry->d_name);

            if (name == "." || name == "..")
                continue;

            struct stat info {};

            // The entry itself, never what a link names.
            if (::fstatat (::dirfd (folder), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            {
                ok = false;
                continue;
            }

            const auto target = to + "/" + name;

            if (S_ISDIR (info.st_mode))
            {
                if (depth >= limits.maxDepth)
                    continue;

                const int child = ::openat (::dirfd (folder), name.c_str(),
                                            O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                ok = (child >= 0 && copyFolder (child, target, depth + 1)) && ok;
            }
            else if (S_ISREG (info.st_mode) && (std::uint64_t) info.st_size <= limits.maxFileBytes
                     && files < limits.maxFiles && totalBytes + (std::uint64_t) info.st_size <= limits.maxTotalBytes)
            {
                ++files;
                totalBytes += (std::uint64_t) info.st_size;
                ok = copyFile (::dirfd (folder), name, info, target) && ok;
            }
        }

        ::closedir (folder);
        return ok;
    }

private:
    bool copyFile (int folder, const std::string& name, const struct stat& listed, const std::string& target)
    {
        // Without blocking, in case a FIFO took the file's place since it was listed.
        const int fd = ::openat (folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);

        if (fd < 0)
            return false;

        struct stat info {};
        std::string bytes;
        const bool ok = ::fstat (fd, &info) == 0 && S_ISREG (info.st_mode) && info.st_ino == listed.st_ino
                     && info.st_dev == listed.st_dev
                     && FileReading::readAll (fd, (size_t) limits.maxFileBytes, bytes) == FileReading::Result::ok;

        ::close (fd);
        std::string error;
        return ok && AtomicFile::replace (target, bytes.data(), bytes.size(), error);
    }

    const Limits limits;
    int files = 0;
    std::uint64_t totalBytes = 0;
};
} // namespace

bool copyRegularFiles (const std::string& from, const std::string& to, const Limits& limits)
{
    // The top folder is the one the caller names, links and all; nothing below it is followed.
    const int fd = ::open (from.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

    if (fd < 0 || ! makeFolders (to))
    {
        if (fd >= 0)
            ::close (fd);

        return false;
    }

    Copier copier (limits);
    return copier.copyFolder (fd, to, 0);
}
} // namespace TreeCopy
