#include "TreeCopy.h"

#include "AtomicFile.h"
#include "FileReading.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

                if (child >= 0 && makeTargetFolder (target))
                    ok = copyFolder (child, target, depth + 1) && ok;
                else
                {
                    if (child >= 0)
                        ::close (child);

                    ok = false;
                }
            }
            else if (S_ISREG (info.st_mode) && (std::uint64_t) info.st_size <= limits.maxFileBytes
                     && files < limits.maxFiles && totalBytes + (std::uint64_t) info.st_size <= limits.maxTotalBytes)
            {
                ++files;
                ok = copyFile (::dirfd (folder), name, info, target) && ok;
            }
        }

        ::closedir (folder);
        return ok;
    }

    int filesCopied() const noexcept { return copied; }

private:
    // A folder under the user's own: one that is there is entered only when it is a folder,
    // never through a link.
    static bool makeTargetFolder (const std::string& target)
    {
        struct stat info {};

        if (::lstat (target.c_str(), &info) == 0)
            return S_ISDIR (info.st_mode);

        return errno == ENOENT && ::mkdir (target.c_str(), 0777) == 0;
    }

    bool copyFile (int folder, const std::string& name, const struct stat& listed, const std::string& target)
    {
        // A link in the user's folder is not written through, and a folder there is no file.
        struct stat existing {};

        if (::lstat (target.c_str(), &existing) == 0 ? ! S_ISREG (existing.st_mode) : errno != ENOENT)
            return false;

        // Without blocking, in case a FIFO took the file's place since it was listed.
        const int fd = ::openat (folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);

        if (fd < 0)
            return false;

        // The total is counted in the bytes read, as the file may have grown since it was listed.
        const auto budget = std::min (limits.maxFileBytes, limits.maxTotalBytes - totalBytes);
        struct stat info {};
        std::string bytes;
        auto result = FileReading::Result::failed;

        if (::fstat (fd, &info) == 0 && S_ISREG (info.st_mode) && info.st_ino == listed.st_ino && info.st_dev == listed.st_dev)
            result = FileReading::readAll (fd, (size_t) budget, bytes);

        ::close (fd);

        if (result == FileReading::Result::tooLarge)
            return true;

        std::string error;

        if (result != FileReading::Result::ok || ! AtomicFile::replace (target, bytes.data(), bytes.size(), error))
            return false;

        totalBytes += bytes.size();
        ++copied;
        return true;
    }

    const Limits limits;
    int files = 0, copied = 0;
    std::uint64_t totalBytes = 0;
};
} // namespace

Outcome copyRegularFiles (const std::string& from, const std::string& to, const Limits& limits)
{
    // The top folders are the ones the caller names, links and all; nothing below them is followed.
    const int fd = ::open (from.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

    if (fd < 0 || ! makeFolders (to))
    {
        if (fd >= 0)
            ::close (fd);

        return { false, 0 };
    }

    Copier copier (limits);
    const bool complete = copier.copyFolder (fd, to, 0);
    return { complete, copier.filesCopied() };
}
} // namespace TreeCopy
