// The ranges the command's options accept, at both ends, and the one line a value outside
// them gives. An accepted value lets the command go on to the next step, which here fails on a
// missing plug-in or input (exit 1); a refused one stops it as a usage error (exit 2).
#include "E2eSupport.h"

#include <gtest/gtest.h>

using namespace e2e;

TEST (OptionBounds, EachOptionTakesItsRangeToBothEndsAndNoFurther)
{
    const auto scratch = scratchFolder().getNonexistentChildFile ("bounds", "");
    ASSERT_TRUE (scratch.createDirectory());
    const auto missing = scratch.getChildFile ("missing.wav").getFullPathName().toStdString();
    const auto out = scratch.getChildFile ("out.wav").getFullPathName().toStdString();
    const auto shot = scratch.getChildFile ("shot.png").getFullPathName().toStdString();
    const std::string missingPlugin = scratch.getChildFile ("missing.aaxdll").getFullPathName().toStdString();

    struct Case
    {
        std::vector<std::string> args;
        const char* refusal; // empty when the value is taken
    };

    const auto block = [&] (const std::string& value)
    { return std::vector<std::string> { "render", pluginPath(), "--in", missing, "--out", out, "--block", value }; };
    const auto scale = [&] (const std::string& value)
    { return std::vector<std::string> { "gui", missingPlugin, "--scale", value, "--screenshot", shot }; };

    const Case cases[] = {
        { block ("1"), "" },
        { block ("65536"), "" },
        { block ("65537"), "--block needs a whole number from 1 to 65536, not 65537" },
        { block ("0"), "--block needs a whole number from 1 to 65536, not 0" },
        { scale ("10"), "" },
        { scale ("0.001"), "" },
        { scale ("10.001"), "--scale needs a number above 0 and up to 10, not 10.001" },
        { scale ("-1"), "--scale needs a number above 0 and up to 10, not -1" },
    };

    for (const auto& c : cases)
    {
        std::string line;

        for (const auto& arg : c.args)
            line += arg + " ";

        SCOPED_TRACE (line);
        const auto result = runHost (c.args);

        if (*c.refusal != 0)
        {
            EXPECT_EQ (result.exitCode, 2);
            EXPECT_EQ (result.err, std::string ("zbqx-host: error: ") + c.refusal + "\n");
        }
        else
        {
            EXPECT_EQ (result.exitCode, 1) << result.err;
            EXPECT_EQ (result.err.find ("needs"), std::string::npos) << result.err;
        }
    }

    EXPECT_FALSE (scratch.getChildFile ("out.wav").exists());
    EXPECT_FALSE (scratch.getChildFile ("shot.png").exists());
    scratch.deleteRecursively();
}

// A command without what it needs says, in one line, what is missing, and exits as a usage
// error before anything is loaded or written.
TEST (OptionBounds, ACommandMissingWhatItNeedsSaysWhat)
{
    const struct
    {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        { { "describe" }, "describe needs exactly one plug-in path" },
        { { "describe", "a.aaxdll", "b.aaxdll" }, "describe needs exactly one plug-in path" },
        { { "render" }, "render needs a plug-in path" },
        { { "render", "a.aaxdll", "--in", "in.wav" }, "render needs --in and --out" },
        { { "gui" }, "gui needs a plug-in path" },
        { { "play", "a.aaxdll" }, "unknown command play (describe, render or gui)" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.says);
        const auto result = runHost (c.args);
        EXPECT_EQ (result.exitCode, 2);
        EXPECT_EQ (result.err, std::string ("zbqx-host: error: ") + c.says + "\n");
        EXPECT_TRUE (result.out.empty()) << result.out;
    }
}
