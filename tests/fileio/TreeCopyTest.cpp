#include "FileSizeLimit.h"
#include "ScratchFolder.h"
#include "TreeCopy.h"
#include "UnprivilegedChild.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <dlfcn.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <numeric>
#include <set>
#include <string>

namespace
{
constexpr TreeCopy::Limits limits { 4, 1 << 20, 4 << 20, 100 };

std::set<std::string> tree (const std::string& folder)
{
    std::set<std::string> names;

    for (const auto& entry : std::filesystem::recursive_directory_iterator (folder))
        names.insert (entry.path().lexically_relative (folder).string()
                      + (std::filesystem::is_symlink (entry.symlink_status()) ? "@"
                         : entry.is_directory()                           ? "/"
                                                                          : ""));

    return names;
}

std::uint64_t bytesIn (const std::string& folder)
{
    std::uint64_t total = 0;

    for (const auto& entry : std::filesystem::recursive_directory_iterator (folder))
        if (entry.is_regular_file())
            total += (std::uint64_t) entry.file_size();

    return total;
}

// Files that grow while they are read: the first read of one appends this many bytes to it,
// as a writer working on the file at that moment would.
struct Growth
{
    std::mutex lock;
    std::set<std::pair<dev_t, ino_t>> growing;
    size_t bytes = 0;
} growth;
} // namespace

// Every read of this test program passes through here; only a file marked to grow is touched.
extern "C" ssize_t read (int fd, void* buffer, size_t count)
{
    using Read = ssize_t (*) (int, void*, size_t);
    static const auto real = reinterpret_cast<Read> (::dlsym (RTLD_NEXT, "read"));
    struct stat info {};
    std::unique_lock<std::mutex> held (growth.lock);

    if (! growth.growing.empty() && ::fstat (fd, &info) == 0 && growth.growing.erase ({ info.st_dev, info.st_ino }) > 0)
    {
        const int writer = ::open (("/proc/self/fd/" + std::to_string (fd)).c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        const std::string more (growth.bytes, 'g');

        if (writer >= 0)
        {
            (void) ::write (writer, more.data(), more.size());
            ::close (writer);
        }
    }

    held.unlock();
    return real (fd, buffer, count);
}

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

    EXPECT_TRUE (copying.get().complete);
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

    ASSERT_TRUE (TreeCopy::copyRegularFiles (from, to, limits).complete);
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

    EXPECT_TRUE (TreeCopy::copyRegularFiles (from, scratch.path ("count"), { 4, 1 << 20, 1 << 20, 3 }).complete);
    EXPECT_EQ (tree (scratch.path ("count")).size(), 3u);
    EXPECT_TRUE (TreeCopy::copyRegularFiles (from, scratch.path ("total"), { 4, 1 << 20, 2500, 100 }).complete);
    EXPECT_EQ (tree (scratch.path ("total")).size(), 2u);
    EXPECT_TRUE (TreeCopy::copyRegularFiles (from, scratch.path ("size"), { 4, 999, 1 << 20, 100 }).complete);
    EXPECT_EQ (tree (scratch.path ("size")).size(), 0u);

    std::ofstream (scratch.path ("a file")) << "in the way";
    EXPECT_FALSE (TreeCopy::copyRegularFiles (from, scratch.path ("a file/presets"), limits).complete);
    EXPECT_FALSE (TreeCopy::copyRegularFiles (scratch.path ("missing"), scratch.path ("to"), limits).complete);
}

// The total bound counts the bytes read, not the sizes listed: five 1000-byte files that each
// grow by 1000 bytes as they are read, under a bound of 2500, give one 2000-byte file. A file
// that grows past its own bound is left out too, and neither is a failure.
TEST (TreeCopy, FilesThatGrowWhileCopiedStayWithinTheBounds)
{
    const ScratchFolder scratch;
    const auto from = scratch.path ("factory");
    std::filesystem::create_directories (from);

    const auto grow = [&]
    {
        const std::lock_guard<std::mutex> held (growth.lock);
        growth.bytes = 1000;
        growth.growing.clear();

        for (int i = 0; i < 5; ++i)
        {
            const auto file = from + "/" + std::to_string (i) + ".tbqxp";
            std::ofstream (file) << std::string (1000, 'p');
            struct stat info {};
            ASSERT_EQ (::stat (file.c_str(), &info), 0);
            growth.growing.insert ({ info.st_dev, info.st_ino });
        }
    };

    struct Case { const char* name; TreeCopy::Limits limits; size_t files; std::uint64_t bytes; };
    const Case cases[] { { "total", { 4, 1 << 20, 2500, 100 }, 1, 2000 },
                         { "file size", { 4, 1500, 1 << 20, 100 }, 0, 0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        grow();
        const auto to = scratch.path (c.name);
        const auto outcome = TreeCopy::copyRegularFiles (from, to, c.limits);
        growth.growing.clear();
        EXPECT_TRUE (outcome.complete);
        EXPECT_EQ (outcome.filesCopied, (int) c.files);
        EXPECT_EQ (tree (to).size(), c.files);
        EXPECT_EQ (bytesIn (to), c.bytes);
    }
}

// A file the copier may not read is a failure and leaves nothing behind, not an empty file;
// the others come over. Read by a user without privilege: root reads any file.
TEST (TreeCopy, UnreadableFileIsAFailureAndLeavesNoFile)
{
    const ScratchFolder scratch;
    const auto from = scratch.path ("factory"), to = scratch.path ("presets");
    std::filesystem::create_directories (from);

    for (const char* name : { "p0.tbqxp", "p1.tbqxp", "p2.tbqxp", "secret.tbqxp" })
        std::ofstream (from + "/" + name) << "<preset name=\"" << name << "\"/>";

    ASSERT_EQ (::chmod ((from + "/secret.tbqxp").c_str(), 0), 0);
    ASSERT_EQ (::chmod (scratch.path().c_str(), 0777), 0);

    const int result = UnprivilegedChild::run (scratch.path(), [&]
    {
        const auto outcome = TreeCopy::copyRegularFiles (from, to, limits);
        return (outcome.complete ? 10 : 0) + outcome.filesCopied;
    });

    if (result == -3)
        GTEST_SKIP() << "a user without privilege cannot reach " << scratch.path();

    EXPECT_EQ (result, 3) << "10 for complete, plus the files copied";
    EXPECT_EQ (tree (to), (std::set<std::string> { "p0.tbqxp", "p1.tbqxp", "p2.tbqxp" }));
    EXPECT_EQ (fileContents (to + "/p1.tbqxp"), "<preset name=\"p1.tbqxp\"/>");
}

// Links in the user's own folder are not written through, whether they name a folder, a file
// or nothing yet; each is a failure, and the files beside them come over.
TEST (TreeCopy, LinksInTheTargetFolderAreNotFollowed)
{
    const ScratchFolder scratch;
    const auto from = scratch.path ("factory"), to = scratch.path ("presets"), elsewhere = scratch.path ("elsewhere");
    std::filesystem::create_directories (from + "/Crunch");
    std::filesystem::create_directories (to);
    std::filesystem::create_directories (elsewhere);

    for (const char* name : { "Crunch/Edge.tbqxp", "Sunny Sky.tbqxp", "Dangling.tbqxp", "Plain.tbqxp" })
        std::ofstream (from + "/" + name) << "factory";

    std::ofstream (scratch.path ("outside.tbqxp")) << "not the user's preset";
    ASSERT_EQ (::symlink (elsewhere.c_str(), (to + "/Crunch").c_str()), 0);
    ASSERT_EQ (::symlink (scratch.path ("outside.tbqxp").c_str(), (to + "/Sunny Sky.tbqxp").c_str()), 0);
    ASSERT_EQ (::symlink (scratch.path ("made.tbqxp").c_str(), (to + "/Dangling.tbqxp").c_str()), 0);

    const auto outcome = TreeCopy::copyRegularFiles (from, to, limits);

    EXPECT_FALSE (outcome.complete);
    EXPECT_EQ (outcome.filesCopied, 1);
    EXPECT_EQ (tree (to), (std::set<std::string> { "Crunch@", "Sunny Sky.tbqxp@", "Dangling.tbqxp@", "Plain.tbqxp" }));
    EXPECT_EQ (fileContents (to + "/Plain.tbqxp"), "factory");
    EXPECT_TRUE (std::filesystem::is_empty (elsewhere));
    EXPECT_EQ (fileContents (scratch.path ("outside.tbqxp")), "not the user's preset");
    EXPECT_FALSE (std::filesystem::exists (scratch.path ("made.tbqxp")));
}
