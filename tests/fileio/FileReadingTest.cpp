/*
 * Tests FileReading's helpers against a scratch folder holding a plain file, links to it, a
 * folder, a FIFO, a link to a device, a dangling link and a large sparse file. Each test builds a
 * fresh Folder, runs a table of cases and tags each failed expectation with the case's name. The
 * first two tests check kindOf and readRegularFile against what a name leads to after links. The
 * next two check how sameFile and resolve match names spelt differently, and the last checks the
 * message failure gives for each result of openRegular.
 */
#include "FileReading.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <future>
#include <string>

using FileReading::Kind;
using FileReading::Result;

namespace
{
// Each construction fills the scratch folder anew; the calls' results are not checked, so a setup
// that fails shows only as failing cases.
struct Folder : ScratchFolder
{
    Folder()
    {
        // The symbolic link and the hard link both lead to plain.txt, so three names reach the
        // same file.
        std::ofstream (path ("plain.txt")) << "plain";
        ::symlink (path ("plain.txt").c_str(), path ("link.txt").c_str());
        ::link (path ("plain.txt").c_str(), path ("hard.txt").c_str());
        ::mkdir (path ("folder").c_str(), 0700);
        ::mkfifo (path ("pipe").c_str(), 0600);
        ::symlink ("/dev/zero", path ("zero").c_str());
        ::symlink (path ("gone").c_str(), path ("dangling").c_str());
        // Truncating to 1 << 30 extends the file to 1 GiB without writing the bytes, so its listed
        // size is far past every bound used here.
        std::ofstream (path ("sparse.bin")) << "x";
        ::truncate (path ("sparse.bin").c_str(), 1 << 30);
    }
};
} // namespace

TEST (FileReading, KindAfterFollowingLinks)
{
    const Folder folder;
    struct Case { const char* name; Kind kind; };
    const Case cases[] = {
        { "plain.txt", Kind::regular }, { "link.txt", Kind::regular }, { "hard.txt", Kind::regular },
        { "folder", Kind::other },      { "pipe", Kind::other },       { "zero", Kind::other },
        { "gone", Kind::missing },      { "dangling", Kind::missing },
    };

    for (const auto& c : cases)
        EXPECT_EQ (FileReading::kindOf (folder.path (c.name)), c.kind) << c.name;

    // An empty path names nothing and counts as missing rather than as some other kind.
    EXPECT_EQ (FileReading::kindOf (""), Kind::missing);
}

// Every reason has its case, and none of them blocks: a FIFO is never opened for reading.
TEST (FileReading, ReadsOnlyRegularFilesWithinTheBound)
{
    const Folder folder;
    struct Case { const char* name; size_t bound; Result result; const char* bytes; };
    const Case cases[] = {
        { "plain.txt", 5, Result::ok, "plain" },       { "link.txt", 100, Result::ok, "plain" },
        { "plain.txt", 4, Result::tooLarge, "" },      { "sparse.bin", 1 << 20, Result::tooLarge, "" },
        { "pipe", 100, Result::notRegular, "" },       { "zero", 100, Result::notRegular, "" },
        { "folder", 100, Result::notRegular, "" },     { "gone", 100, Result::missing, "" },
        { "dangling", 100, Result::missing, "" },
    };

    for (const auto& c : cases)
    {
        // The string starts non-empty so that a read which fails must clear it: every case but ok
        // expects "".
        std::string bytes = "left over";
        // The read runs on its own thread so that a read stuck on the FIFO shows as a failure
        // instead of hanging the test.
        auto reading = std::async (std::launch::async, [&] { return FileReading::readRegularFile (folder.path (c.name), c.bound, bytes); });

        if (reading.wait_for (std::chrono::seconds (10)) != std::future_status::ready)
        {
            ADD_FAILURE() << c.name << ": reading blocked";
            // Opening the FIFO for writing without blocking and closing it at once lets a reader
            // stuck on it go, so get() returns and the later cases still run.
            const int writer = ::open (folder.path ("pipe").c_str(), O_WRONLY | O_NONBLOCK);
            ::close (writer);
        }

        EXPECT_EQ (reading.get(), c.result) << c.name;
        EXPECT_EQ (bytes, c.bytes) << c.name;
    }
}

TEST (FileReading, SameFileByDeviceAndInodeOrByResolvedName)
{
    const Folder folder;
    // Relative names below are taken from folder, so "../plain.txt" names the scratch folder's
    // plain.txt.
    ASSERT_EQ (::chdir (folder.path ("folder").c_str()), 0);

    struct Case { std::string a, b; bool same; };
    const Case cases[] = {
        { folder.path ("plain.txt"), folder.path ("link.txt"), true },
        { folder.path ("plain.txt"), folder.path ("hard.txt"), true },
        { folder.path ("plain.txt"), "../plain.txt", true },
        { folder.path ("plain.txt"), folder.path ("folder/../plain.txt"), true },
        { folder.path ("plain.txt"), folder.path ("sparse.bin"), false },
        // Neither exists yet: the same name in the same folder, however it is spelt.
        { folder.path ("new.wav"), "../new.wav", true },
        { folder.path ("new.wav"), folder.path ("folder/../new.wav"), true },
        { folder.path ("new.wav"), folder.path ("other.wav"), false },
        { folder.path ("new.wav"), folder.path ("plain.txt"), false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (FileReading::sameFile (c.a, c.b), c.same) << c.a << " / " << c.b;

    // Leaves the scratch folder before Folder is destroyed, so the process does not stay in a
    // folder that is removed.
    ASSERT_EQ (::chdir ("/"), 0);
}

TEST (FileReading, ResolveFollowsWhatThePathNames)
{
    const Folder folder;
    ASSERT_EQ (::mkdir (folder.path ("folder/sub").c_str(), 0700), 0);
    // to-sub leads to folder/sub, so "to-sub/.." is folder and not the scratch folder; the last
    // two cases differ only in this.
    ASSERT_EQ (::symlink (folder.path ("folder/sub").c_str(), folder.path ("to-sub").c_str()), 0);

    struct Case { std::string path, resolved; };
    const Case cases[] = {
        { folder.path ("link.txt"), folder.path ("plain.txt") },
        { folder.path ("folder/../plain.txt"), folder.path ("plain.txt") },
        // Not there yet: the name in its resolved folder. Through a link, ".." leads to the
        // link's target's parent, as the system sees it.
        { folder.path ("folder/../new.tbqxp"), folder.path ("new.tbqxp") },
        { folder.path ("to-sub/../new.tbqxp"), folder.path ("folder/new.tbqxp") },
        { folder.path ("dangling"), folder.path ("dangling") },
    };

    for (const auto& c : cases)
        EXPECT_EQ (FileReading::resolve (c.path), c.resolved) << c.path;
}

// Only a name that is not there is missing; for anything else the line ends in the system's
// reason, as cat gives it.
TEST (FileReading, FailuresNameTheSystemsReason)
{
    const Folder folder;
    // The link names itself, so following it never ends and the system refuses it with its own
    // reason.
    ASSERT_EQ (::symlink ("loop", folder.path ("loop").c_str()), 0);

    struct Case { std::string path; Result result; std::string line; };
    const Case cases[] = {
        { folder.path ("gone"), Result::missing, "input file not found: " + folder.path ("gone") },
        { folder.path ("gone/x.wav"), Result::missing, "input file not found: " + folder.path ("gone/x.wav") },
        { folder.path ("loop"), Result::failed, "cannot read input file " + folder.path ("loop") + ": Too many levels of symbolic links" },
        { folder.path ("plain.txt/x.wav"), Result::failed, "cannot read input file " + folder.path ("plain.txt/x.wav") + ": Not a directory" },
        { folder.path (std::string (300, 'n')), Result::failed,
          "cannot read input file " + folder.path (std::string (300, 'n')) + ": File name too long" },
    };

    for (const auto& c : cases)
    {
        // Every case here fails, so the descriptor must stay at -1: nothing is left open.
        int descriptor = -1;
        std::uint64_t size = 0;
        const auto result = FileReading::openRegular (c.path, descriptor, size);
        EXPECT_EQ (result, c.result) << c.path;
        EXPECT_EQ (descriptor, -1) << c.path;
        // The line starts with "input file not found" for missing and with "cannot read input
        // file" otherwise, followed by the system's reason.
        EXPECT_EQ (FileReading::failure (result, "input file", c.path), c.line);
    }
}
