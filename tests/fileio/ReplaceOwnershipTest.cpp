// Who may replace whose file, as the system decides it: a group member keeps a shared file's
// group, and a folder's sticky bit refuses only those the kernel itself refuses (neither the
// file's owner, nor the folder's, nor privileged). Giving files to other users needs root.
#include "AtomicFile.h"
#include "ScratchFolder.h"
#include "UnprivilegedChild.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
constexpr uid_t nobody = 65534, player = 65533, root = 0;
constexpr gid_t band = 4242;

// Runs body as user (in group band as well) in a child, or in this process for root; its
// result (0 to 99), or -1 when the child could not become that user or did not end in time.
int runAs (uid_t user, const std::function<int()>& body)
{
    if (user == root)
        return body();

    const pid_t child = ::fork();

    if (child < 0)
        return -1;

    if (child == 0)
    {
        const gid_t groups[] = { band };

        if (::setgroups (1, groups) != 0 || ::setgid (user) != 0 || ::setuid (user) != 0)
            ::_exit (100);

        ::_exit (body());
    }

    const int status = waitForChild (child);
    return status != -1 && WIFEXITED (status) && WEXITSTATUS (status) < 100 ? WEXITSTATUS (status) : -1;
}

void give (const std::string& path, uid_t user, gid_t group, mode_t mode)
{
    ASSERT_EQ (::chown (path.c_str(), user, group), 0) << path;
    ASSERT_EQ (::chmod (path.c_str(), mode), 0) << path;
}
} // namespace

// A member of a file's group replaces another user's group-writable file: the new file is the
// member's (only root gives files away) but keeps the group and the permissions, so the rest
// of the group can still write it.
TEST (ReplaceOwnership, AGroupMemberKeepsTheGroupOfAnotherUsersFile)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only a privileged process can give files to other users";

    const ScratchFolder scratch;
    ASSERT_EQ (::chmod (scratch.path().c_str(), 0777), 0);
    const auto target = scratch.path ("band take.wav");
    put (target, "old take");
    give (target, nobody, band, 0664);

    const int result = runAs (player, [&]
    {
        std::string error;
        return AtomicFile::replace (target, "new take", 8, error) ? 0 : 1;
    });

    ASSERT_EQ (result, 0);
    struct stat info {};
    ASSERT_EQ (::stat (target.c_str(), &info), 0);
    EXPECT_EQ (info.st_uid, player);
    EXPECT_EQ (info.st_gid, band);
    EXPECT_EQ (info.st_mode & 07777, 0664u);
    EXPECT_EQ (fileContents (target), "new take");
    EXPECT_EQ (names (scratch.path()), std::vector<std::string> { "band take.wav" });
}

// In a folder with the sticky bit, a file may be replaced by its owner, by the folder's owner
// and by a privileged process, alone or together with another file; anyone else is refused.
// The kernel's own answer (unlinking a twin of the file) is the same in every case.
TEST (ReplaceOwnership, AStickyFolderRefusesWhomTheSystemRefuses)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only a privileged process can give files to other users";

    struct Case
    {
        const char* who;
        uid_t folderOwner, fileOwner, replacer;
        bool allowed;
    };

    const Case cases[] = {
        { "the folder's owner replaces another user's file", player, nobody, player, true },
        { "the file's owner replaces it in another user's folder", root, player, player, true },
        { "root replaces another user's file in another user's folder", nobody, player, root, true },
        { "a third user is refused", root, nobody, player, false },
    };

    for (const auto& c : cases)
        for (const bool together : { false, true })
        {
            SCOPED_TRACE (std::string (c.who) + (together ? ", with a second file" : ", alone"));
            const ScratchFolder scratch;
            ASSERT_EQ (::chmod (scratch.path().c_str(), 0777), 0);
            const auto folder = scratch.path ("shared"), target = folder + "/take.wav", twin = folder + "/twin.wav",
                       second = folder + "/take.json";
            ASSERT_EQ (::mkdir (folder.c_str(), 0777), 0);
            give (folder, c.folderOwner, c.folderOwner, 01777);

            for (const auto& file : { target, twin })
            {
                put (file, "old take");
                give (file, c.fileOwner, c.fileOwner, 0666);
            }

            const int result = runAs (c.replacer, [&]
            {
                const bool kernelAllows = ::unlink (twin.c_str()) == 0;
                std::string checked, error;
                AtomicFile file (target), companion (second);
                const bool accepted = file.check (checked);
                bool replaced = false;

                if (together)
                    replaced = file.create (error) && companion.create (error)
                            && (file.stream().writeText ("new take", false, false, nullptr),
                                companion.stream().writeText ("new state", false, false, nullptr),
                                AtomicFile::commitAll ({ &file, &companion }, error));
                else
                    replaced = AtomicFile::replace (target, "new take", 8, error);

                return (kernelAllows ? 1 : 0) + (accepted ? 2 : 0) + (replaced ? 4 : 0);
            });

            ASSERT_NE (result, -1);
            EXPECT_EQ ((result & 1) != 0, c.allowed) << "the kernel's answer";
            EXPECT_EQ ((result & 2) != 0, c.allowed) << "check";
            EXPECT_EQ ((result & 4) != 0, c.allowed) << "replace";
            EXPECT_EQ (fileContents (target), c.allowed ? "new take" : "old take");
            const std::vector<std::string> left = ! c.allowed ? std::vector<std::string> { "take.wav", "twin.wav" }
                                                  : together  ? std::vector<std::string> { "take.json", "take.wav" }
                                                              : std::vector<std::string> { "take.wav" };
            EXPECT_EQ (names (folder), left);
        }
}
