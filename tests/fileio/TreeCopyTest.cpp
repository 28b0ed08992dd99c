#include "FileSizeLimit.h"
#include "ScratchFolder.h"
#include "TreeCopy.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <set>
#include <string>

namespace
{
constexpr TreeCopy::Limits limits { 4, 1 << 20, 4 << 20, 100 };

std::set<std::string> tree (const std::string& folder)
{
    std::set<std::string> names;

    for (const auto& entry : std::filesystem::recursive_directory_iterator (folder))
        names.insert (std::filesystem::relative (entry.path(), folder).string()
                      + (std::filesystem::is_symlink (entry.symlink_status()) ? "@"
                         : entry.is_directory()                           ? "/"
                                                                          : ""));

    return names;
}
} // namespace

// A factory folder that holds everything a hostile or damaged folder can: only the regular
// files come over, and the copy ends at once.
TEST (TreeCopy, CopiesRegularFilesOnlyAndEndsSoon)
{
    const ScratchFolder scratch;
    const auto from = scratch.path ("factory"), to = scratch.path ("user/presets");
    std::filesystem::create_directories (from + "/Crunch/Deep/Deeper/Deepest/Beyond");
    std::ofstream (from + "/Sunny Sky.tbqxp") << "sunny";
    std::ofstream (from + "/.hidden.tbqxp") << "hidden";
    std::ofstream (from + "/Crunch/Edge.tbqxp") << "edge";
    std::ofstream (from + "/Crunch/Deep/Deeper/Deepest/Last.tbqxp") << "last";
    std::ofstream (from + "/Crunch/Deep/Deeper/Deepest/Beyond/Too deep.tbqxp") << "too deep";
    ASSERT_EQ (::mkfifo ((from + "/Pipe.tbqxp").c_str(), 0600), 0);
    ASSERT_EQ (::symlink (".", (from + "/Loop").c_str()), 0);
    ASSERT_EQ (::symlink ("..", (from + "/Crunch/Up").c_str()), 0);
    ASSERT_EQ (::symlink ("/dev/zero", (from + "/Zero.tbqxp").c_str()), 0);
    ASSERT_EQ (::symlink ((from + "/Sunny Sky.tbqxp").c_str(), (from + "/Link.tbqxp").c_str()), 0);
    std::ofstream (from + "/Huge.tbqxp") << "x";
    ASSERT_EQ (::truncate ((from + "/Huge.tbqxp").c_str(), (off_t) 1 << 30), 0);

    // A device node of the folder's own, where the system lets us make one.
    const bool device = ::mknod ((from + "/Null.tbqxp").c_str(), S_IFCHR | 0600, makedev (1, 3)) == 0;

    const FileSizeLimit noRunawayCopy (64 << 20);
    auto copying = std::async (std::launch::async, [&] { return TreeCopy::copyRegularFiles (from, to, limits); });

    if (copying.wait_for (std::chrono::seconds (5)) != std::future_status::ready)
    {
        // Let a reader stuck on the FIFO go, so that the test ends.
        ::close (::open ((from + "/Pipe.tbqxp").c_str(), O_WRONLY | O_NONBLOCK));
        FAIL() << "the copy did not end within 5 s" << (device ? " (a device was present)" : "");
    }

    EXPECT_TRUE (copying.get());
    EXPECT_EQ (tree (to), (std::set<std::string> { "Sunny Sky.tbqxp", ".hidden.tbqxp", "Crunch/", "Crunch/Edge.tbqxp",
                                                   "Crunch/Deep/", "Crunch/Deep/Deeper/", "Crunch/Deep/Deeper/Deepest/",
                                                   "Crunch/Deep/Deeper/Deepest/Last.tbqxp" }));
    EXPECT_EQ (fileContents (to + "/Crunch/Edge.tbqxp"), "edge");
}

TEST (TreeCopy, ReplacesFilesOfTheSameNameAndKeepsOthers)
{
    const ScratchFolder scratch;
    const auto from = scratch.path ("factory"), to = scratch.path ("presets");
    std::filesystem::create_directories (from);
    std::filesystem::create_directories (to);
    std::ofstream (from + "/Sunny Sky.tbqxp") << "factory";
    std::ofstream (to + "/Sunny Sky.tbqxp") << "user's old";
    std::ofstream (to + "/Mine.tbqxp") << "mine";

    ASSERT_TRUE (TreeCopy::copyRegularFiles (from, to, limits));
    EXPECT_EQ (fileContents (to + "/Sunny Sky.tbqxp"), "factory");
    EXPECT_EQ (fileContents (to + "/Mine.tbqxp"), "mine");
    EXPECT_EQ (tree (to), (std::set<std::string> { "Sunny Sky.tbqxp", "Mine.tbqxp" }));
}

// The limits leave files out; what is left out is not a failure, so the copy is not tried again
// and again. A folder that cannot be made is one.
TEST (TreeCopy, LimitsLeaveFilesOutAndFailuresAreReported)
{
    const ScratchFolder scratch;
    const auto from = scratch.path ("factory");
    std::filesystem::create_directories (from);

    for (int i = 0; i < 5; ++i)
        std::ofstream (from + "/" + std::to_string (i) + ".tbqxp") << std::string (1000, 'p');

    EXPECT_TRUE (TreeCopy::copyRegularFiles (from, scratch.path ("count"), { 4, 1 << 20, 1 << 20, 3 }));
    EXPECT_EQ (tree (scratch.path ("count")).size(), 3u);
    EXPECT_TRUE (TreeCopy::copyRegularFiles (from, scratch.path ("total"), { 4, 1 << 20, 2500, 100 }));
    EXPECT_EQ (tree (scratch.path ("total")).size(), 2u);
    EXPECT_TRUE (TreeCopy::copyRegularFiles (from, scratch.path ("size"), { 4, 999, 1 << 20, 100 }));
    EXPECT_EQ (tree (scratch.path ("size")).size(), 0u);

    std::ofstream (scratch.path ("a file")) << "in the way";
    EXPECT_FALSE (TreeCopy::copyRegularFiles (from, scratch.path ("a file/presets"), limits));
    EXPECT_FALSE (TreeCopy::copyRegularFiles (scratch.path ("missing"), scratch.path ("to"), limits));
}
