#include "AtomicFile.h"
#include "InjectedFaults.h"
#include "ScratchFolder.h"
#include "TemporaryFiles.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace
{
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

// A write that takes nothing is a full disk, not progress: the writer stops at the first one,
// reports it, and leaves the old file.
TEST (AtomicFile, AWriteThatTakesNothingIsAFullDisk)
{
    for (const long long room : { 0LL, 10LL, 150000LL })
    {
        SCOPED_TRACE (room);
        const ScratchFolder scratch;
        const auto target = scratch.path ("Sunny Sky.tbqxp");
        put (target, "<old preset/>");
        std::string error;
        bool replaced = false;
        int nothingTaken = 0;

        {
            InjectedFaults faults;
            faults.limitWritesTakingNothing (room);
            replaced = AtomicFile::replace (target, newText.data(), newText.size(), error);
            nothingTaken = faults.writesThatTookNothing();
        }

        EXPECT_FALSE (replaced);
        EXPECT_EQ (error, "cannot write " + target + ": No space left on device");
        EXPECT_EQ (nothingTaken, 1);
        EXPECT_EQ (fileContents (target), "<old preset/>");
        EXPECT_EQ (names (scratch.path()), std::vector<std::string> { "Sunny Sky.tbqxp" });
    }
}

// With every temporary-file slot taken, the failure says so in one line.
TEST (AtomicFile, AllSlotsTakenIsSaidPlainly)
{
    const ScratchFolder scratch;
    const auto target = scratch.path ("out.wav");
    std::vector<int> taken;

    for (int slot = TemporaryFiles::recordNew (scratch.path ("a"), target); slot >= 0;
         slot = TemporaryFiles::recordNew (scratch.path ("a"), target))
        taken.push_back (slot);

    std::string error;
    EXPECT_FALSE (AtomicFile::replace (target, "x", 1, error));

    for (const auto slot : taken)
        TemporaryFiles::release (slot);

    EXPECT_EQ ((int) taken.size(), TemporaryFiles::maxSlots);
    EXPECT_EQ (error, "cannot write " + target + ": too many files are being written at once (all "
                          + std::to_string (TemporaryFiles::maxSlots) + " temporary-file slots are in use)");
    EXPECT_TRUE (names (scratch.path()).empty());
    EXPECT_TRUE (AtomicFile::replace (target, "x", 1, error)) << error;
}

// A link is followed to the end, a dangling one too: the file it names is made and the link
// stays. Where that file cannot be made, or the links loop, nothing is.
TEST (AtomicFile, LinksAreFollowedToTheEnd)
{
    const ScratchFolder scratch;
    ASSERT_EQ (::mkdir (scratch.path ("renders").c_str(), 0700), 0);
    ASSERT_EQ (::symlink ("renders/final.wav", scratch.path ("out.wav").c_str()), 0);
    ASSERT_EQ (::symlink ("out.wav", scratch.path ("again.wav").c_str()), 0);
    ASSERT_EQ (::symlink ("missing/final.wav", scratch.path ("lost.wav").c_str()), 0);
    ASSERT_EQ (::symlink ("loop-b.wav", scratch.path ("loop-a.wav").c_str()), 0);
    ASSERT_EQ (::symlink ("loop-a.wav", scratch.path ("loop-b.wav").c_str()), 0);
    std::string error;

    ASSERT_TRUE (AtomicFile::replace (scratch.path ("again.wav"), "new", 3, error)) << error;
    EXPECT_EQ (fileContents (scratch.path ("renders/final.wav")), "new");
    EXPECT_TRUE (std::filesystem::is_symlink (scratch.path ("out.wav")));
    EXPECT_TRUE (std::filesystem::is_symlink (scratch.path ("again.wav")));

    const struct
    {
        const char* name;
        const char* reason;
    } refused[] = { { "lost.wav", "No such file or directory" }, { "loop-a.wav", "Too many levels of symbolic links" } };

    for (const auto& r : refused)
    {
        AtomicFile file (scratch.path (r.name));
        EXPECT_FALSE (file.check (error));
        EXPECT_EQ (error, "cannot write " + scratch.path (r.name) + ": " + r.reason);
        EXPECT_FALSE (file.create (error));
        EXPECT_EQ (error, "cannot write " + scratch.path (r.name) + ": " + r.reason);
    }

    EXPECT_EQ (names (scratch.path()), (std::vector<std::string> { "again.wav", "loop-a.wav", "loop-b.wav", "lost.wav",
                                                                    "out.wav", "renders" }));
    EXPECT_EQ (names (scratch.path ("renders")), std::vector<std::string> { "final.wav" });
}

// A replaced file keeps its owner and group, and its permissions after them.
TEST (AtomicFile, AReplacedFileKeepsItsOwnerAndGroup)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only a privileged process can give a file to another user";

    const ScratchFolder scratch;
    const auto target = scratch.path ("take.wav");
    put (target, "old");
    ASSERT_EQ (::chown (target.c_str(), 65534, 65534), 0);
    ASSERT_EQ (::chmod (target.c_str(), 0640), 0);
    std::string error;
    ASSERT_TRUE (AtomicFile::replace (target, "new", 3, error)) << error;

    struct stat info {};
    ASSERT_EQ (::stat (target.c_str(), &info), 0);
    EXPECT_EQ (info.st_uid, 65534u);
    EXPECT_EQ (info.st_gid, 65534u);
    EXPECT_EQ (info.st_mode & 07777, 0640u);
    EXPECT_EQ (fileContents (target), "new");
}

// What this user could not write by a shell's redirection, and another user's file that a
// sticky folder keeps from being replaced, are refused before anything is made: by check, by
// create and by replace. A privileged process writes a read-only file, as its shell would.
TEST (AtomicFile, WhatTheUserMayNotReplaceIsRefusedFirst)
{
    const ScratchFolder scratch;

    // The folders can be reached and written by the unprivileged user the refusals run as.
    ASSERT_EQ (::chmod (scratch.path().c_str(), 0777), 0);
    ASSERT_EQ (::mkdir (scratch.path ("shared").c_str(), 0777), 0);
    ASSERT_EQ (::chmod (scratch.path ("shared").c_str(), 01777), 0);
    const auto readOnly = scratch.path ("protected.wav"), victim = scratch.path ("shared/victim.wav");
    put (readOnly, "protected take");
    ASSERT_EQ (::chmod (readOnly.c_str(), 0444), 0);

    // In the shared folder, a file that anyone may write, but of another user than the one
    // who tries to replace it.
    put (victim, "another user's take");
    ASSERT_EQ (::chmod (victim.c_str(), 0666), 0);

    struct Refusal
    {
        std::string path, says;
    };

    std::vector<Refusal> refused { { readOnly, "cannot write " + readOnly + ": Permission denied" } };
    const auto refuses = [] (const Refusal& r)
    {
        std::string error;
        AtomicFile file (r.path);
        return ! file.check (error) && error == r.says && ! file.create (error) && error == r.says
            && ! AtomicFile::replace (r.path, "new", 3, error) && error == r.says;
    };

    // Root drops to an unprivileged user in a child; anyone else is one already, and owns every
    // file it can make, so the sticky case needs root.
    if (::geteuid() == 0)
    {
        ASSERT_EQ (::chown (readOnly.c_str(), 65534, 65534), 0);
        refused.push_back ({ victim, "refusing to replace " + victim
                                         + ": it is another user's file in a folder with the sticky bit, where only its "
                                           "owner may replace it" });
        const pid_t child = ::fork();
        ASSERT_GE (child, 0);

        if (child == 0)
        {
            if (::setgroups (0, nullptr) != 0 || ::setgid (65534) != 0 || ::setuid (65534) != 0)
                _exit (10);

            _exit (std::all_of (refused.begin(), refused.end(), refuses) ? 0 : 11);
        }

        int status = 0;
        ASSERT_EQ (::waitpid (child, &status, 0), child);
        EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0) << "status " << status;
    }
    else
    {
        EXPECT_TRUE (refuses (refused.front()));
    }

    EXPECT_EQ (fileContents (readOnly), "protected take");
    EXPECT_EQ (fileContents (victim), "another user's take");
    EXPECT_EQ (names (scratch.path ("shared")), std::vector<std::string> { "victim.wav" });
    EXPECT_EQ (names (scratch.path()), (std::vector<std::string> { "protected.wav", "shared" }));

    struct stat info {};
    ASSERT_EQ (::stat (victim.c_str(), &info), 0);
    EXPECT_EQ (info.st_nlink, 1u);

    if (::geteuid() == 0)
    {
        std::string error;
        EXPECT_TRUE (AtomicFile::replace (readOnly, "new", 3, error)) << error;
        EXPECT_EQ (fileContents (readOnly), "new");
    }
}
