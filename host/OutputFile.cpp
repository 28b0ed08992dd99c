/*
 * Writes a file through a temporary file in the target's directory and renames it over the target
 * only once every write and the close have succeeded. create takes a free slot of a fixed table of
 * four, makes the file with mkstemp while SIGINT and SIGTERM are held, and records its path so the
 * handler installed by removeTemporariesOnSignal can unlink it. Stream buffers writes to the
 * descriptor and keeps the first error, which close reports. discard, run by the destructor, at
 * the start of create and after failures, unlinks any temporary and frees its slot. Calls go
 * check, create, writes through stream, then close or commit.
 */
#include "OutputFile.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
// The temporary files that exist right now, for the signal handler, which may only read
// these and call unlink.
constexpr int maxTemporaries = 4;
// Fixed arrays, because the signal handler can neither allocate nor lock; a path counts only while
// its flag is set.
char temporaryPaths[maxTemporaries][PATH_MAX];
std::atomic<bool> temporaryInUse[maxTemporaries];

static_assert (std::atomic<bool>::is_always_lock_free, "the signal handler reads these flags");

// SA_RESETHAND has restored the default action, so raise ends the process by the same signal and
// its parent sees the usual status.
extern "C" void removeTemporariesAndEnd (int signal)
{
    for (int i = 0; i < maxTemporaries; ++i)
        if (temporaryInUse[i].load (std::memory_order_acquire))
            ::unlink (temporaryPaths[i]);

    // The handler was reset to the default on entry: the process now ends by this signal.
    ::raise (signal);
}

// SIGINT and SIGTERM wait while this thread makes a temporary file and records it.
class InterruptionsHeld
{
public:
    // Without this a signal could arrive after mkstemp made the file but before its path was
    // recorded, leaving the file behind. The earlier mask is restored by the destructor.
    InterruptionsHeld()
    {
        sigset_t held;
        sigemptyset (&held);
        sigaddset (&held, SIGINT);
        sigaddset (&held, SIGTERM);
        pthread_sigmask (SIG_BLOCK, &held, &previous);
    }

    ~InterruptionsHeld() { pthread_sigmask (SIG_SETMASK, &previous, nullptr); }

private:
    sigset_t previous;
};

// Resolved once at construction, so a later change of working directory does not move the target.
std::string absolute (const std::string& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (path.c_str()))
        .getFullPathName().toStdString();
}

std::string cannotWrite (const std::string& path, int error)
{
    return "cannot write " + path + ": " + std::strerror (error);
}
}

// Buffered writes to the temporary file's descriptor. The first failure sticks: every later
// write fails, and close() reports it.
class OutputFile::Stream : public juce::OutputStream
{
public:
    explicit Stream (int descriptor) : fd (descriptor), buffer (bufferSize) {}
    ~Stream() override { close(); }

    void flush() override { flushBuffer(); }
    bool setPosition (juce::int64) override { return false; }
    juce::int64 getPosition() override { return position; }

    // With 60000 bytes buffered, 10000 more exceed 65536: the buffer is written out and the 10000
    // are copied in. 100000 bytes are written straight through after the flush.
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

    // Flushes and closes; the first error, or 0.
    int close()
    {
        // Setting fd to -1 makes a second close, from commit or the destructor, only return the
        // stored error.
        flushBuffer();

        if (fd >= 0)
        {
            if (::close (fd) != 0 && error == 0 && errno != EINTR)
                error = errno;

            fd = -1;
        }

        return error;
    }

private:
    static constexpr size_t bufferSize = 1 << 16;

    bool flushBuffer()
    {
        // Once an error is recorded, buffered bytes are dropped rather than written.
        if (used > 0 && error == 0)
            writeAll (buffer.data(), used);

        used = 0;
        return error == 0;
    }

    bool writeAll (const char* bytes, size_t numBytes)
    {
        while (numBytes > 0)
        {
            const auto written = ::write (fd, bytes, numBytes);

            // An interrupted write is retried; a partial write advances and loops until all bytes
            // are out.
            if (written < 0 && errno == EINTR)
                continue;

            if (written <= 0)
            {
                // A write that returns 0 sets no errno, so it is recorded as EIO.
                error = written < 0 ? errno : EIO;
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

OutputFile::OutputFile (const std::string& target) : given (target), absolutePath (absolute (target)) {}

OutputFile::~OutputFile()
{
    discard();
}

bool OutputFile::check (std::string& error) const
{
    // A name ending in / would resolve to a directory's path, so it is refused before stat.
    if (! given.empty() && given.back() == '/')
    {
        error = "refusing to write " + given + ": the name ends in /";
        return false;
    }

    struct stat info {};

    // stat follows links; a target that does not exist yet passes.
    if (::stat (absolutePath.c_str(), &info) == 0 && ! S_ISREG (info.st_mode))
    {
        error = "refusing to replace " + absolutePath + ": not a regular file";
        return false;
    }

    return true;
}

bool OutputFile::create (std::string& error)
{
    discard();

    int free = 0;

    // Takes the lowest free slot. With all four taken, or a pattern that does not fit PATH_MAX,
    // create fails with the ENAMETOOLONG message.
    while (free < maxTemporaries && temporaryInUse[free].load())
        ++free;

    // The target's directory, including its slash, plus a short fixed name whose six X's mkstemp
    // replaces: /out/a.wav gives /out/.zbqx-XXXXXX.
    const auto pattern = absolutePath.substr (0, absolutePath.find_last_of ('/') + 1) + ".zbqx-XXXXXX";

    if (free == maxTemporaries || pattern.size() >= PATH_MAX)
    {
        error = cannotWrite (absolutePath, ENAMETOOLONG);
        return false;
    }

    InterruptionsHeld held;
    // mkstemp rewrites the name in place, so it needs a writable copy that ends in a null.
    std::vector<char> name (pattern.c_str(), pattern.c_str() + pattern.size() + 1);
    const int fd = ::mkstemp (name.data());

    if (fd < 0)
    {
        error = cannotWrite (absolutePath, errno);
        return false;
    }

    // The path is written before the flag is stored with release, so the handler never reads a
    // half-written path.
    std::memcpy (temporaryPaths[free], name.data(), name.size());
    temporaryInUse[free].store (true, std::memory_order_release);
    slot = free;
    temp = name.data();
    out = std::make_unique<Stream> (fd);

    // mkstemp made it private; the result gets the usual permissions.
    const auto mask = ::umask (0);
    ::umask (mask);
    ::fchmod (fd, 0666 & ~mask);
    return true;
}

juce::OutputStream& OutputFile::stream()
{
    jassert (out != nullptr);
    return *out;
}

bool OutputFile::close (std::string& error)
{
    if (temp.empty())
    {
        error = cannotWrite (absolutePath, EBADF);
        return false;
    }

    // out stays after a successful close, so commit can call close again and get 0 from the closed
    // Stream.
    if (const auto failure = out != nullptr ? out->close() : 0; failure != 0)
    {
        error = cannotWrite (absolutePath, failure);
        discard();
        return false;
    }

    return true;
}

bool OutputFile::commit (std::string& error)
{
    if (! close (error))
        return false;

    // Within one directory, rename replaces the target in one step, so readers see the old file or
    // the new one.
    if (std::rename (temp.c_str(), absolutePath.c_str()) != 0)
    {
        error = cannotWrite (absolutePath, errno);
        discard();
        return false;
    }

    // After the rename the temporary name no longer exists, so temp is cleared to keep discard
    // from unlinking anything.
    out.reset();
    temp.clear();
    temporaryInUse[slot].store (false, std::memory_order_release);
    slot = -1;
    return true;
}

void OutputFile::discard()
{
    out.reset();

    if (! temp.empty())
        ::unlink (temp.c_str());

    temp.clear();

    if (slot >= 0)
        temporaryInUse[slot].store (false, std::memory_order_release);

    slot = -1;
}

void OutputFile::removeTemporariesOnSignal()
{
    // sa_mask is empty and SA_RESETHAND makes the handler run once per signal.
    for (const int signal : { SIGINT, SIGTERM })
    {
        struct sigaction previous {};

        // A signal that the process was started to ignore stays ignored.
        if (::sigaction (signal, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN)
            continue;

        struct sigaction action {};
        action.sa_handler = removeTemporariesAndEnd;
        action.sa_flags = SA_RESETHAND;
        sigemptyset (&action.sa_mask);
        ::sigaction (signal, &action, nullptr);
    }
}
