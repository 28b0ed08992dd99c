// tools/demo.sh sets up the machine as the test command does: however much is installed
// already, it runs the package installation before it configures anything. The script runs
// from a copy in a folder of the test's own, beside an installer that only records that it
// ran and stops the script there, so nothing is installed or built.

#include "E2eSupport.h"

#include <gtest/gtest.h>

TEST (DemoScript, InstallsThePackagesBeforeItConfigures)
{
    struct Case { const char* name; std::vector<std::string> args; int exitCode; bool installed; };
    const Case cases[] = {
        { "synthesised phrase", {}, 3, true },
        { "given input", { "@in.wav" }, 3, true },
        { "too many arguments", { "a.wav", "b.wav" }, 2, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto root = e2e::scratchFolder().getNonexistentChildFile ("demo", "", false);
        const auto tools = root.getChildFile ("tools");
        ASSERT_TRUE (tools.createDirectory());
        ASSERT_TRUE (juce::File (ZBQX_DEMO_SCRIPT).copyFileTo (tools.getChildFile ("demo.sh")));
        ASSERT_TRUE (tools.getChildFile ("install-deps.sh")
                         .replaceWithText ("echo ran >> \"$(dirname \"$0\")/installed\"\nexit 3\n", false, false, "\n"));
        ASSERT_TRUE (root.getChildFile ("in.wav").replaceWithText ("any"));

        std::vector<std::string> args;

        for (const auto& a : c.args)
            args.push_back (a == "@in.wav" ? root.getChildFile ("in.wav").getFullPathName().toStdString() : a);

        const auto build = root.getChildFile ("build");
        const auto result = e2e::runCommand ("ZBQX_BUILD_DIR=" + e2e::quoted (build.getFullPathName().toStdString()) + " bash "
                                                 + e2e::quoted (tools.getChildFile ("demo.sh").getFullPathName().toStdString()),
                                             args);

        EXPECT_EQ (result.exitCode, c.exitCode) << result.err;
        EXPECT_EQ (tools.getChildFile ("installed").loadFileAsString(), juce::String (c.installed ? "ran\n" : ""));
        EXPECT_FALSE (build.exists());
        root.deleteRecursively();
    }
}
