#include "AtomicFile.h"
#include "InjectedFaults.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace
{
void put (const std::string& path, const std::string& text)
{
    std::ofstream (path, std::ios::binary) << text;
}

// Every name in a folder, hidden ones included.
std::vector<std::string> names (const std::string& folder)
{
    std::vector<std::string> result;

    for (const auto& entry : std::filesystem::directory_iterator (folder))
        result.push_back (entry.path().filename().string());

    std::sort (result.begin(), result.end());
    return result;
}

const std::string newText = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<tovrikPatch version=\"2\"/>\n"
                            + std::string (200000, 'n');
} // namespace

// Each failure a disk can give leaves the old file as it was, or no file where there was none,
// and no temporary file; the reason names the file.
TEST (AtomicFile, AFailureAnywhereLeavesTheOldFileAndNoTemporary)
{
    struct Case
    {
        const char* name;
        std::function<void (InjectedFaults&)> inject;
        const char* reason;
    };

    const Case cases[] = {
        { "short write", [] (InjectedFaults& f) { f.limitWrites (10); }, "No space left on device" },
        { "full disk", [] (InjectedFaults& f) { f.limitWrites (0); }, "No space left on device" },
        { "short write late in the file", [] (InjectedFaults& f) { f.limitWrites (150000); }, "No space left on device" },
        { "failed flush", [] (InjectedFaults& f) { f.failFlush (EIO); }, "Input/output error" },
        { "failed close", [] (InjectedFaults& f) { f.failClose (EIO); }, "Input/output error" },
        { "refused rename", [] (InjectedFaults& f) { f.failRenameTo ("Sunny", EACCES); }, "Permission denied" },
    };

    for (const auto& c : cases)
        for (const bool existed : { true, false })
        {
            SCOPED_TRACE (std::string (c.name) + (existed ? ", over an old file" : ", new file"));
            const ScratchFolder scratch;
            const auto target = scratch.path ("Sunny Sky.tbqxp");

            if (existed)
                put (target, "<old preset/>");

            std::string error;
            bool replaced = false;

            {
                InjectedFaults faults;
                c.inject (faults);
                replaced = AtomicFile::replace (target, newText.data(), newText.size(), error);
            }

            EXPECT_FALSE (replaced);
            EXPECT_NE (error.find (target), std::string::npos) << error;
            EXPECT_NE (error.find (c.reason), std::string::npos) << error;
            const std::vector<std::string> left = existed ? std::vector<std::string> { "Sunny Sky.tbqxp" } : std::vector<std::string> {};
            EXPECT_EQ (names (scratch.path()), left);

            if (existed)
            {
                EXPECT_EQ (fileContents (target), "<old preset/>");
            }
        }
}

TEST (AtomicFile, ReplacesWholeAndKeepsWhatTheOldFileWas)
{
    const ScratchFolder scratch;
    std::string error;

    // An old file keeps its permissions; the new text replaces all of it.
    put (scratch.path ("kept.tbqxp"), std::string (300000, 'o'));
    ASSERT_EQ (::chmod (scratch.path ("kept.tbqxp").c_str(), 0640), 0);
    ASSERT_TRUE (AtomicFile::replace (scratch.path ("kept.tbqxp"), newText.data(), newText.size(), error)) << error;
    EXPECT_EQ (fileContents (scratch.path ("kept.tbqxp")), newText);
    struct stat info {};
    ASSERT_EQ (::stat (scratch.path ("kept.tbqxp").c_str(), &info), 0);
    EXPECT_EQ (info.st_mode & 07777, 0640u);

    // A new file gets the permissions the mask leaves.
    const auto mask = ::umask (0022);
    ASSERT_TRUE (AtomicFile::replace (scratch.path ("new.tbqxp"), "x", 1, error)) << error;
    ::umask (mask);
    ASSERT_EQ (::stat (scratch.path ("new.tbqxp").c_str(), &info), 0);
    EXPECT_EQ (info.st_mode & 07777, 0644u);

    // Through a link the linked file is replaced and the link stays.
    put (scratch.path ("real.tbqxp"), "old");
    ASSERT_EQ (::symlink (scratch.path ("real.tbqxp").c_str(), scratch.path ("link.tbqxp").c_str()), 0);
    ASSERT_TRUE (AtomicFile::replace (scratch.path ("link.tbqxp"), "new", 3, error)) << error;
    EXPECT_EQ (fileContents (scratch.path ("real.tbqxp")), "new");
    EXPECT_TRUE (std::filesystem::is_symlink (scratch.path ("link.tbqxp")));

    // A FIFO or a link to a device in the file's place is never written into: the name gets
    // the file.
    ASSERT_EQ (::mkfifo (scratch.path ("pipe.setting").c_str(), 0600), 0);
    ASSERT_EQ (::symlink ("/dev/zero", scratch.path ("zero.setting").c_str()), 0);

    for (const auto* name : { "pipe.setting", "zero.setting" })
    {
        ASSERT_TRUE (AtomicFile::replace (scratch.path (name), "new", 3, error)) << error;
        EXPECT_TRUE (std::filesystem::is_regular_file (std::filesystem::symlink_status (scratch.path (name)))) << name;
        EXPECT_EQ (fileContents (scratch.path (name)), "new");
    }

    // Nothing else is left in the folder.
    EXPECT_EQ (names (scratch.path()), (std::vector<std::string> { "kept.tbqxp", "link.tbqxp", "new.tbqxp", "pipe.setting",
                                                                    "real.tbqxp", "zero.setting" }));
}

// The temporary name is short, so a name as long as the file system allows can be written.
TEST (AtomicFile, NamesUpToTheFileSystemLimit)
{
    const ScratchFolder scratch;

    for (const size_t length : { 243u, 249u, 250u, 255u })
    {
        const auto name = std::string (length - 6, 'p') + ".tbqxp";
        std::string error;
        EXPECT_TRUE (AtomicFile::replace (scratch.path (name), newText.data(), newText.size(), error)) << length << ": " << error;
        EXPECT_EQ (fileContents (scratch.path (name)), newText) << length;
    }

    EXPECT_EQ (names (scratch.path()).size(), 4u);
}

TEST (AtomicFile, CheckRefusesWhatIsNeverReplaced)
{
    const ScratchFolder scratch;
    ASSERT_EQ (::mkdir (scratch.path ("folder.wav").c_str(), 0700), 0);
    ASSERT_EQ (::mkfifo (scratch.path ("pipe.wav").c_str(), 0600), 0);
    ASSERT_EQ (::symlink ("/dev/zero", scratch.path ("zero.wav").c_str()), 0);
    put (scratch.path ("old.wav"), "old");

    struct Case { std::string path; bool accepted; };
    const Case cases[] = {
        { scratch.path ("folder.wav"), false }, { scratch.path ("pipe.wav"), false }, { scratch.path ("zero.wav"), false },
        { scratch.path ("new.wav") + "/", false }, { scratch.path ("old.wav"), true }, { scratch.path ("new.wav"), true },
    };

    for (const auto& c : cases)
    {
        std::string error;
        EXPECT_EQ (AtomicFile (c.path).check (error), c.accepted) << c.path << ": " << error;
        EXPECT_EQ (error.empty(), c.accepted) << c.path;
    }
}

// Two outputs take their places together: when the second cannot, the first gets its old
// file back, or goes again where there was none.
TEST (AtomicFile, CommitAllPutsEveryFileInPlaceOrNone)
{
    for (const bool firstExisted : { true, false })
    {
        SCOPED_TRACE (firstExisted ? "first replaces a file" : "first is new");
        const ScratchFolder scratch;
        const auto state = scratch.path ("state.json"), audio = scratch.path ("out.wav");

        if (firstExisted)
            put (state, "old state");

        put (audio, "old audio");

        AtomicFile first (state), second (audio);
        std::string error;
        ASSERT_TRUE (first.create (error) && second.create (error)) << error;
        first.stream().writeText ("new state", false, false, nullptr);
        second.stream().writeText ("new audio", false, false, nullptr);

        {
            InjectedFaults faults;
            faults.failRenameTo ("out.wav", EXDEV);
            EXPECT_FALSE (AtomicFile::commitAll ({ &first, &second }, error));
        }

        EXPECT_NE (error.find ("out.wav"), std::string::npos) << error;
        EXPECT_EQ (fileContents (audio), "old audio");

        if (firstExisted)
        {
            EXPECT_EQ (fileContents (state), "old state");
        }

        const std::vector<std::string> left = firstExisted ? std::vector<std::string> { "out.wav", "state.json" }
                                                            : std::vector<std::string> { "out.wav" };
        EXPECT_EQ (names (scratch.path()), left);
    }

    const ScratchFolder scratch;
    put (scratch.path ("state.json"), "old state");
    AtomicFile first (scratch.path ("state.json")), second (scratch.path ("out.wav"));
    std::string error;
    ASSERT_TRUE (first.create (error) && second.create (error)) << error;
    first.stream().writeText ("new state", false, false, nullptr);
    second.stream().writeText ("new audio", false, false, nullptr);
    ASSERT_TRUE (AtomicFile::commitAll ({ &first, &second }, error)) << error;
    EXPECT_EQ (fileContents (scratch.path ("state.json")), "new state");
    EXPECT_EQ (fileContents (scratch.path ("out.wav")), "new audio");
    EXPECT_EQ (names (scratch.path()), (std::vector<std::string> { "out.wav", "state.json" }));
}
