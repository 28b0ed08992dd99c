#include "AtomicFile.h"

#include "FileReading.h"
#include "SystemCalls.h"
#include "TemporaryFiles.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

namespace
{
// A failure is an errno value, or this when every temporary-file slot is taken.
constexpr int noSlot = -1;

std::string cannotWrite (const std::string& path, int error)
{
    if (error == noSlot)
        return "cannot write " + path + ": too many files are being written at once (all "
             + std::to_string (TemporaryFiles::maxSlots) + " temporary-file slots are in use)";

    return "cannot write " + path + ": " + std::strerror (error);
}

// Gives what make creates a short hidden name in the folder of path; record records the name
// (and returns its slot) before make creates it. make returns a descriptor or 0, or -1 with
// errno set; a name already taken is tried again with another. The result of make, or -1 with
// failure set.
template <typename Record, typename Make>
int atNewName (const std::string& path, std::string& name, int& slot, int& failure, Record record, Make make)
{
    static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

    for (int attempt = 0; attempt < 100; ++attempt)
    {
        unsigned char random[6];

        if (::getrandom (random, sizeof (random), 0) != (ssize_t) sizeof (random))
        {
            failure = errno;
            return -1;
        }

        std::string candidate = FileReading::folderOf (path) + "/.zbqx-";

        for (const auto r : random)
            candidate += letters[r % (sizeof (letters) - 1)];

        if (candidate.size() >= PATH_MAX)
        {
            failure = ENAMETOOLONG;
            return -1;
        }

        slot = record (candidate);

        if (slot < 0)
        {
            failure = noSlot;
            return -1;
        }

        if (const int result = make (candidate); result >= 0)
        {
            name = candidate;
            return result;
        }

        failure = errno;
        TemporaryFiles::release (slot);
        slot = -1;

        if (failure != EEXIST)
            return -1;
    }

    failure = EEXIST;
    return -1;
}

// A new temporary file beside destination, known to the record by its identity: its
// descriptor, or -1 with failure set. Called under a step.
int createTemporary (const std::string& destination, std::string& temp, int& slot, int& failure)
{
    const int fd = atNewName (
        destination, temp, slot, failure, [&destination] (const std::string& name)
        { return TemporaryFiles::recordNew (name, destination); },
        [] (const std::string& name) { return ::open (name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666); });

    struct stat info {};

    if (fd >= 0 && ::fstat (fd, &info) != 0)
    {
        failure = errno;
        ::close (fd);
        ::unlink (temp.c_str());
        TemporaryFiles::release (slot);
        slot = -1;
        temp.clear();
        return -1;
    }

    if (fd >= 0)
        TemporaryFiles::identify (slot, info.st_dev, info.st_ino);

    return fd;
}

// Whether this process may override a file's owner where a folder's sticky bit asks for it.
bool mayOverrideOwnership()
{
    __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] {};

    if (::syscall (SYS_capget, &header, data) != 0)
        return ::geteuid() == 0;

    return (data[CAP_TO_INDEX (CAP_FOWNER)].effective & CAP_TO_MASK (CAP_FOWNER)) != 0;
}

// Whether the system lets this process rename over, link or unlink the file: in a folder with
// the sticky bit, only the file's owner, the folder's owner or a privileged process may.
bool mayReplace (const std::string& destination, const struct stat& file)
{
    struct stat folder {};

    if (::stat (FileReading::folderOf (destination).c_str(), &folder) != 0 || (folder.st_mode & S_ISVTX) == 0)
        return true;

    const auto user = ::geteuid();
    return user == file.st_uid || user == folder.st_uid || mayOverrideOwnership();
}

// Why the file at destination (named shown) cannot be replaced, or nothing. A file this user
// could not write by a shell's redirection is not replaced either.
std::string refusal (const std::string& destination, const std::string& shown)
{
    if (::faccessat (AT_FDCWD, FileReading::folderOf (destination).c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        return cannotWrite (shown, errno);

    struct stat file {};

    if (::stat (destination.c_str(), &file) != 0 || ! S_ISREG (file.st_mode))
        return {};

    if (::faccessat (AT_FDCWD, destination.c_str(), W_OK, AT_EACCESS) != 0)
        return cannotWrite (shown, errno);

    if (! mayReplace (destination, file))
        return "refusing to replace " + shown
             + ": it is another user's file in a folder with the sticky bit, where only its owner may replace it";

    return {};
}

// The file a target names: its links followed to the end, a dangling one included, so that
// the link stays and the file it names is made. A name that is a FIFO or device itself (or
// links to one) is never written into: that name gets the file. False with failure set when
// the links loop.
bool destinationOf (const std::string& target, std::string& destination, int& failure)
{
    std::string path = target;

    for (int hops = 0;; ++hops)
    {
        struct stat info {};

        if (::lstat (path.c_str(), &info) != 0 || ! S_ISLNK (info.st_mode))
            break;

        char linked[PATH_MAX];
        const auto length = ::readlink (path.c_str(), linked, sizeof (linked));

        if (hops == 40 || length <= 0 || length >= (ssize_t) sizeof (linked))
        {
            failure = hops == 40 ? ELOOP : length < 0 ? errno : ENAMETOOLONG;
            return false;
        }

        const std::string to (linked, (size_t) length);
        path = to.front() == '/' ? to : FileReading::folderOf (path) + "/" + to;
    }

    switch (FileReading::kindOf (path))
    {
        case FileReading::Kind::regular: destination = FileReading::resolve (path); break;
        case FileReading::Kind::missing: destination = FileReading::resolveFolder (path); break;
        case FileReading::Kind::other:   destination = FileReading::resolveFolder (target); break;
    }

    return true;
}

// Gives an existing file a second, temporary name beside it, so that it can take its place
// again. Where the file system has no links, the file moves aside instead. Called under a step.
bool keepAside (const std::string& path, std::string& kept, int& slot, int& failure)
{
    struct stat file {};

    if (::stat (path.c_str(), &file) == 0 && ! mayReplace (path, file))
    {
        failure = EPERM;
        return false;
    }

    return atNewName (
               path, kept, slot, failure, [&path] (const std::string& name) { return TemporaryFiles::recordKept (name, path); },
               [&path] (const std::string& name)
               {
                   auto& calls = SystemCalls::current();
                   return calls.link (path.c_str(), name.c_str()) == 0
                                  || (errno != EEXIST && calls.rename (path.c_str(), name.c_str()) == 0)
                              ? 0
                              : -1;
               })
        == 0;
}

// Makes the renames in a folder durable; not every file system can, so failures are ignored.
void syncFolder (const std::string& path)
{
    const int fd = ::open (FileReading::folderOf (path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

    if (fd >= 0)
    {
        ::fsync (fd);
        ::close (fd);
    }
}
} // namespace

// Buffered writes to the temporary file's descriptor. The first failure sticks: every later
// write fails, and close() reports it.
class AtomicFile::Stream : public juce::OutputStream
{
public:
    explicit Stream (int descriptor) : fd (descriptor), buffer (bufferSize) {}
    ~Stream() override { close(); }

    void flush() override { flushBuffer(); }
    bool setPosition (juce::int64) override { return false; }
    juce::int64 getPosition() override { return position; }

    bool write (const void* data, size_t numBytes) override
    {
        if (error != 0)
            return false;

        const auto* bytes = static_cast<const char*> (data);

        if (used + numBytes > buffer.size())
        {
            if (! flushBuffer())
                return false;

            if (numBytes >= buffer.size())
            {
                if (! writeAll (bytes, numBytes))
                    return false;

                position += (juce::int64) numBytes;
                return true;
            }
        }

        std::memcpy (buffer.data() + used, bytes, numBytes);
        used += numBytes;
        position += (juce::int64) numBytes;
        return true;
    }

    // Flushes to disk and closes; the first error, or 0.
    int close()
    {
        flushBuffer();

        if (fd >= 0)
        {
            if (error == 0 && SystemCalls::current().fsync (fd) != 0)
                error = errno;

            // The descriptor is gone after close whatever it returns, EINTR included.
            if (SystemCalls::current().close (fd) != 0 && error == 0 && errno != EINTR)
                error = errno;

            fd = -1;
        }

        return error;
    }

private:
    static constexpr size_t bufferSize = 1 << 16;

    bool flushBuffer()
    {
        if (used > 0 && error == 0)
            writeAll (buffer.data(), used);

        used = 0;
        return error == 0;
    }

    bool writeAll (const char* bytes, size_t numBytes)
    {
        while (numBytes > 0)
        {
            const auto written = SystemCalls::current().write (fd, bytes, numBytes);

            if (written < 0 && errno == EINTR)
                continue;

            // A write that takes nothing would loop for ever; the disk is full.
            if (written <= 0)
            {
                error = written < 0 ? errno : ENOSPC;
                return false;
            }

            bytes += written;
            numBytes -= (size_t) written;
        }

        return true;
    }

    int fd;
    std::vector<char> buffer;
    size_t used = 0;
    juce::int64 position = 0;
    int error = 0;
};

AtomicFile::AtomicFile (const std::string& target)
    : given (target), absoluteTarget (FileReading::absolutePath (target))
{
}

AtomicFile::~AtomicFile()
{
    discard();
}

bool AtomicFile::check (std::string& error) const
{
    if (! given.empty() && given.back() == '/')
    {
        error = "refusing to write " + given + ": the name ends in /";
        return false;
    }

    if (FileReading::kindOf (absoluteTarget) == FileReading::Kind::other)
    {
        error = "refusing to replace " + absoluteTarget + ": not a regular file";
        return false;
    }

    std::string target;

    if (int failure = 0; ! destinationOf (absoluteTarget, target, failure))
    {
        error = cannotWrite (absoluteTarget, failure);
        return false;
    }

    error = refusal (target, absoluteTarget);
    return error.empty();
}

bool AtomicFile::create (std::string& error)
{
    discard();
    int failure = 0;

    if (! destinationOf (absoluteTarget, destination, failure))
    {
        error = cannotWrite (absoluteTarget, failure);
        return false;
    }

    if (error = refusal (destination, absoluteTarget); ! error.empty())
        return false;

    int fd = -1;

    {
        const TemporaryFiles::Step step;
        fd = createTemporary (destination, temp, slot, failure);
    }

    if (fd < 0)
    {
        error = cannotWrite (absoluteTarget, failure);
        return false;
    }

    // A replaced file keeps its owner and group where the system allows (the group alone where
    // only that may be given), then its permissions; a new one gets the usual ones from the mask.
    struct stat info {};

    if (::stat (destination.c_str(), &info) == 0 && S_ISREG (info.st_mode))
    {
        if ((info.st_uid != ::geteuid() || info.st_gid != ::getegid()) && ::fchown (fd, info.st_uid, info.st_gid) != 0
            && ::fchown (fd, (uid_t) -1, info.st_gid) != 0)
        {
            // Neither is allowed: the new file is this user's.
        }

        ::fchmod (fd, info.st_mode & 07777);
    }

    out = std::make_unique<Stream> (fd);
    return true;
}

juce::OutputStream& AtomicFile::stream()
{
    jassert (out != nullptr);
    return *out;
}

bool AtomicFile::close (std::string& error)
{
    if (temp.empty())
    {
        error = cannotWrite (absoluteTarget, EBADF);
        return false;
    }

    if (const auto failure = out != nullptr ? out->close() : 0; failure != 0)
    {
        error = cannotWrite (absoluteTarget, failure);
        discard();
        return false;
    }

    return true;
}

bool AtomicFile::commit (std::string& error)
{
    return commitAll ({ this }, error);
}

void AtomicFile::forget()
{
    TemporaryFiles::release (slot);
    slot = -1;
    temp.clear();
}

bool AtomicFile::commitAll (std::initializer_list<AtomicFile*> files, std::string& error)
{
    const auto discardAll = [&files]
    {
        for (auto* file : files)
            file->discard();
    };

    for (auto* file : files)
        if (! file->close (error))
        {
            discardAll();
            return false;
        }

    // While more than one file takes its place, each old file is kept under a second name, and
    // each new file where there was none is taken away again, until all are in place. A signal
    // does the same as a failure here: every file goes back as it was.
    const bool together = files.size() > 1;

    struct Kept
    {
        AtomicFile* file;
        std::string path;
        int slot = -1;
    };

    std::vector<Kept> kept;
    kept.reserve (files.size());

    // Under a step. An old file that cannot go back stays where it was kept, and the error
    // says where.
    const auto undoAll = [&]
    {
        for (auto& old : kept)
            if (old.slot >= 0)
            {
                if (! TemporaryFiles::undo (old.slot))
                    error += "; the old file of " + old.file->absoluteTarget + " is kept as " + old.path;

                TemporaryFiles::release (old.slot);
            }

        for (auto* file : files)
        {
            TemporaryFiles::undo (file->slot);
            file->forget();
        }
    };

    bool failed = false;

    for (auto* file : files)
    {
        const TemporaryFiles::Step step;
        Kept old { file, {}, -1 };
        int failure = 0;

        if (together && FileReading::kindOf (file->destination) == FileReading::Kind::regular)
        {
            if (! keepAside (file->destination, old.path, old.slot, failure))
            {
                error = cannotWrite (file->absoluteTarget, failure);
                undoAll();
                failed = true;
                break;
            }
        }
        else if (together)
            TemporaryFiles::removeOncePlaced (file->slot);

        kept.push_back (old);

        if (SystemCalls::current().rename (file->temp.c_str(), file->destination.c_str()) != 0)
        {
            error = cannotWrite (file->absoluteTarget, errno);
            undoAll();
            failed = true;
            break;
        }
    }

    if (failed)
    {
        discardAll();
        return false;
    }

    // Every file is in place: the old ones go, all at once as far as a signal can tell.
    {
        const TemporaryFiles::Step step;

        for (const auto& old : kept)
            if (old.slot >= 0)
            {
                ::unlink (old.path.c_str());
                TemporaryFiles::release (old.slot);
            }

        for (auto* file : files)
            file->forget();
    }

    for (auto* file : files)
    {
        file->out.reset();
        syncFolder (file->destination);
    }

    return true;
}

bool AtomicFile::replace (const std::string& target, const void* data, size_t numBytes, std::string& error)
{
    AtomicFile file (target);

    if (! file.create (error))
        return false;

    file.stream().write (data, numBytes);
    return file.commit (error);
}

void AtomicFile::discard()
{
    out.reset();

    if (slot < 0)
        return;

    const TemporaryFiles::Step step;
    TemporaryFiles::undo (slot);
    forget();
}
