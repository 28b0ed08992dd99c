#include "AtomicFile.h"

#include "FileReading.h"
#include "SystemCalls.h"
#include "TemporaryFiles.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
std::string cannotWrite (const std::string& path, int error)
{
    return "cannot write " + path + ": " + std::strerror (error);
}

// Gives what make creates a short hidden name in the folder of path, recorded for removal on a
// fatal signal before it exists. make returns a descriptor or 0, or -1 with errno set; a name
// already taken is tried again with another. The result of make, or -1 with errno set.
template <typename Make>
int atNewName (const std::string& path, std::string& name, int& slot, Make make)
{
    static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

    for (int attempt = 0; attempt < 100; ++attempt)
    {
        unsigned char random[6];

        if (::getrandom (random, sizeof (random), 0) != (ssize_t) sizeof (random))
            return -1;

        std::string candidate = FileReading::folderOf (path) + "/.zbqx-";

        for (const auto r : random)
            candidate += letters[r % (sizeof (letters) - 1)];

        slot = TemporaryFiles::record (candidate);

        if (slot < 0)
        {
            errno = ENAMETOOLONG;
            return -1;
        }

        if (const int result = make (candidate.c_str()); result >= 0)
        {
            name = candidate;
            return result;
        }

        const int error = errno;
        TemporaryFiles::release (slot);
        slot = -1;
        errno = error;

        if (error != EEXIST)
            return -1;
    }

    errno = EEXIST;
    return -1;
}

// A new temporary file beside path: its descriptor, or -1 with errno set.
int createTemporary (const std::string& path, std::string& temp, int& slot)
{
    return atNewName (path, temp, slot, [] (const char* name)
                      { return ::open (name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666); });
}

// Gives an existing file a second, temporary name beside it, so that it can take its place
// again. Where the file system has no links, the file moves aside instead.
bool keepAside (const std::string& path, std::string& kept, int& slot)
{
    return atNewName (path, kept, slot, [&path] (const char* name)
                      {
                          return ::link (path.c_str(), name) == 0
                                         || (errno != EEXIST && std::rename (path.c_str(), name) == 0)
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

    return true;
}

bool AtomicFile::create (std::string& error)
{
    discard();
    // A link to a regular file has that file replaced. Anything else that is not a regular file
    // (a FIFO, a link to a device) is never written into: the name itself gets the new file,
    // unless check() refused it.
    destination = FileReading::resolve (absoluteTarget);

    if (FileReading::kindOf (destination) == FileReading::Kind::other)
        destination = FileReading::resolveFolder (absoluteTarget);
    const int fd = createTemporary (destination, temp, slot);

    if (fd < 0)
    {
        error = cannotWrite (absoluteTarget, errno);
        return false;
    }

    // A replaced file keeps its permissions; a new one gets the usual ones from the mask.
    struct stat info {};

    if (::stat (destination.c_str(), &info) == 0 && S_ISREG (info.st_mode))
        ::fchmod (fd, info.st_mode & 07777);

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

    // While more than one file takes its place, each old file is kept under a temporary name
    // until all are in place.
    struct Kept
    {
        std::string path;
        int slot = -1;
    };

    std::vector<Kept> kept;
    std::vector<AtomicFile*> placed;

    const auto restore = [&]
    {
        for (size_t i = 0; i < placed.size(); ++i)
        {
            if (! kept[i].path.empty())
                std::rename (kept[i].path.c_str(), placed[i]->destination.c_str());
            else
                ::unlink (placed[i]->destination.c_str());

            TemporaryFiles::release (kept[i].slot);
        }
    };

    for (auto* file : files)
    {
        Kept old;

        if (files.size() > 1 && FileReading::kindOf (file->destination) == FileReading::Kind::regular)
        {
            if (! keepAside (file->destination, old.path, old.slot))
            {
                error = cannotWrite (file->absoluteTarget, errno);
                restore();
                discardAll();
                return false;
            }
        }

        if (SystemCalls::current().rename (file->temp.c_str(), file->destination.c_str()) != 0)
        {
            error = cannotWrite (file->absoluteTarget, errno);

            // The old file is still in place unless it had to move aside; a rename between two
            // names of one file does nothing, so the second name is removed.
            if (! old.path.empty())
            {
                std::rename (old.path.c_str(), file->destination.c_str());
                ::unlink (old.path.c_str());
            }

            TemporaryFiles::release (old.slot);
            restore();
            discardAll();
            return false;
        }

        file->out.reset();
        file->temp.clear();
        TemporaryFiles::release (file->slot);
        file->slot = -1;
        kept.push_back (old);
        placed.push_back (file);
    }

    for (const auto& old : kept)
    {
        if (! old.path.empty())
            ::unlink (old.path.c_str());

        TemporaryFiles::release (old.slot);
    }

    for (auto* file : files)
        syncFolder (file->destination);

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

    if (! temp.empty())
        ::unlink (temp.c_str());

    temp.clear();
    TemporaryFiles::release (slot);
    slot = -1;
}
