// tools/install-deps.sh installs only what is missing, needs no root with everything in place,
// and waits while another apt holds a lock. It runs from a copy beside stand-ins for dpkg-query,
// apt-get, id and sudo that answer from and record into files of the test's own folder.

#include "E2eSupport.h"

#include <gtest/gtest.h>

namespace
{
void writeScript (const juce::File& file, const juce::String& text)
{
    ASSERT_TRUE (file.replaceWithText ("#!/bin/bash\n" + text, false, false, "\n"));
    ASSERT_TRUE (file.setExecutePermission (true));
}
} // namespace

TEST (InstallDepsScript, InstallsOnlyWhatIsMissingAndWaitsForTheLock)
{
    struct Case
    {
        const char* name;
        const char* notInstalled;  // packages dpkg-query does not report installed
        const char* user;          // what id -u says
        int lockedRuns;            // apt-get runs that find the lock held
        const char* wait;          // ZBQX_APT_LOCK_WAIT
        int exitCode;
        const char* aptRuns;       // the apt-get command lines, one a line
    };

    const Case cases[] {
        { "all installed, no root", "", "1000", 0, "600", 0, "" },
        { "two missing, as root", "sox xauth", "0", 0, "600", 0,
          "update\ninstall -y --no-install-recommends xauth sox\n" },
        { "lock held twice", "sox", "0", 2, "600", 0,
          "update\nupdate\nupdate\ninstall -y --no-install-recommends sox\n" },
        { "lock held past the wait", "sox", "0", 5, "0", 100, "update\n" },
        { "one missing, through sudo", "cmake", "1000", 0, "600", 0, "sudo update\nsudo install -y --no-install-recommends cmake\n" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto root = e2e::scratchFolder().getNonexistentChildFile ("install-deps", "", false);
        const auto tools = root.getChildFile ("tools"), stubs = root.getChildFile ("stubs");
        ASSERT_TRUE (tools.createDirectory());
        ASSERT_TRUE (stubs.createDirectory());
        const auto script = tools.getChildFile ("install-deps.sh");
        ASSERT_TRUE (juce::File (ZBQX_INSTALL_DEPS_SCRIPT).copyFileTo (script));
        const auto record = root.getChildFile ("apt-runs").getFullPathName();
        const auto count = root.getChildFile ("locked").getFullPathName();

        writeScript (stubs.getChildFile ("dpkg-query"),
                     "for p in " + juce::String (c.notInstalled) + "; do [ \"$p\" = \"${@: -1}\" ] && { echo not-installed; exit 0; }; done\n"
                     "echo installed\n");
        writeScript (stubs.getChildFile ("id"), juce::String ("echo ") + c.user + "\n");
        writeScript (stubs.getChildFile ("sudo"), "echo -n 'sudo ' >> '" + record + "'\nexec \"$@\"\n");
        // apt-get: checks that it waits for dpkg's lock, records its command, and finds the lock
        // held as often as the case says.
        writeScript (stubs.getChildFile ("apt-get"),
                     juce::String ("[ \"$1 $2\" = \"-o DPkg::Lock::Timeout=") + c.wait + "\" ] || { echo 'no lock wait' >&2; exit 9; }\n"
                     "shift 2\necho \"$*\" >> '" + record + "'\n"
                     "n=$(cat '" + count + "' 2>/dev/null || echo 0)\n"
                     "if [ \"$n\" -lt " + juce::String (c.lockedRuns) + " ]; then echo $((n + 1)) > '" + count + "';"
                     " echo 'E: Could not get lock /var/lib/apt/lists/lock. It is held by process 1 (apt-get)' >&2; exit 100; fi\n");

        const auto result = e2e::runCommand ("PATH=" + e2e::quoted (stubs.getFullPathName().toStdString()) + ":/usr/bin:/bin ZBQX_APT_LOCK_WAIT="
                                                 + c.wait + " bash " + e2e::quoted (script.getFullPathName().toStdString()),
                                             {});

        EXPECT_EQ (result.exitCode, c.exitCode) << result.err;
        EXPECT_EQ (juce::File (record).loadFileAsString(), juce::String (c.aptRuns));
        root.deleteRecursively();
    }
}
