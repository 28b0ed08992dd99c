// The limits a user meets when writing files: the permissions a new file gets, how long a
// chain of links may be, how many files may be in flight at once.
#include "AtomicFile.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// A new file gets what the user's mask leaves of read and write for all, as a shell's
// redirection makes it: a group that shares files keeps them writable.
TEST (ReplaceLimits, ANewFileGetsWhatTheMaskLeaves)
{
    const struct
    {
        mode_t mask, mode;
    } cases[] = { { 0, 0666 }, { 0002, 0664 }, { 0022, 0644 }, { 0077, 0600 }, { 0277, 0400 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mask);
        const ScratchFolder scratch;
        std::string error;
        const auto before = ::umask (c.mask);
        const bool replaced = AtomicFile::replace (scratch.path ("new.tbqxp"), "x", 1, error);
        ::umask (before);
        ASSERT_TRUE (replaced) << error;

        struct stat info {};
        ASSERT_EQ (::stat (scratch.path ("new.tbqxp").c_str(), &info), 0);
        EXPECT_EQ (info.st_mode & 07777, c.mode);
    }
}

// A chain of links is followed as far as the system follows one (40 links), and refused
// beyond, with the system's reason; the kernel's open answers the same.
TEST (ReplaceLimits, AChainOfLinksIsFollowedAsFarAsTheSystemFollowsOne)
{
    for (const int links : { 1, 39, 40, 41, 60 })
    {
        SCOPED_TRACE (links);
        const ScratchFolder scratch;
        put (scratch.path ("take.wav"), "old");

        for (int i = 1; i <= links; ++i)
            ASSERT_EQ (::symlink (i == 1 ? "take.wav" : ("link" + std::to_string (i - 1)).c_str(),
                                  scratch.path ("link" + std::to_string (i)).c_str()),
                       0);

        const auto first = scratch.path ("link" + std::to_string (links));
        const int fd = ::open (first.c_str(), O_RDONLY | O_CLOEXEC);
        const bool kernelFollows = fd >= 0;

        if (fd >= 0)
            ::close (fd);

        std::string error;
        const bool replaced = AtomicFile::replace (first, "new", 3, error);
        EXPECT_EQ (replaced, links <= 40);
        EXPECT_EQ (kernelFollows, replaced);

        if (replaced)
        {
            EXPECT_EQ (fileContents (scratch.path ("take.wav")), "new");
            EXPECT_TRUE (std::filesystem::is_symlink (first));
        }
        else
        {
            EXPECT_EQ (error, "cannot write " + first + ": Too many levels of symbolic links");
            EXPECT_EQ (fileContents (scratch.path ("take.wav")), "old");
        }

        EXPECT_EQ (names (scratch.path()).size(), (size_t) links + 1);
    }
}

// Sixteen files may be in flight at once; the seventeenth is refused in one line that says
// why, and nothing of it is made.
TEST (ReplaceLimits, SixteenFilesMayBeInFlightAtOnce)
{
    const ScratchFolder scratch;
    std::vector<std::unique_ptr<AtomicFile>> inFlight;
    std::string error;

    for (int i = 0; i < 16; ++i)
    {
        inFlight.push_back (std::make_unique<AtomicFile> (scratch.path ("take" + std::to_string (i) + ".wav")));
        ASSERT_TRUE (inFlight.back()->create (error)) << i << ": " << error;
    }

    AtomicFile extra (scratch.path ("extra.wav"));
    EXPECT_FALSE (extra.create (error));
    EXPECT_EQ (error, "cannot write " + scratch.path ("extra.wav")
                          + ": too many files are being written at once (all 16 temporary-file slots are in use)");
    EXPECT_EQ (names (scratch.path()).size(), 16u);

    // One committed frees its slot for the next.
    ASSERT_TRUE (inFlight.front()->commit (error)) << error;
    EXPECT_TRUE (extra.create (error)) << error;
    extra.discard();
    inFlight.clear();
    EXPECT_EQ (names (scratch.path()), std::vector<std::string> { "take0.wav" });
}
