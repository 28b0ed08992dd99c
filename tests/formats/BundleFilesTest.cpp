// What the build and the install command leave on disk: the bundles' layout and each
// library's exports.
#include "FormatsTestSupport.h"

#include <gtest/gtest.h>

#include <set>

#include <unistd.h>

namespace
{
// nm lists only the symbols the library defines in its dynamic table, in POSIX form: each line
// gives the name, a one-letter type, then value and size.
std::set<juce::String> definedDynamicSymbols (const juce::String& library)
{
    const auto result = FormatsTest::run ({ ZBQX_NM_PATH, "-D", "--defined-only", "--format=posix", library });
    std::set<juce::String> symbols;

    for (const auto& line : juce::StringArray::fromLines (result.output))
    {
        // Splitting on single spaces leaves the name in the first field and the type letter in the
        // second; blank or shorter lines are skipped.
        const auto fields = juce::StringArray::fromTokens (line, " ", "");

        // Code, data and weak symbols all count; only the version nodes (absolute) do not.
        if (fields.size() >= 2 && juce::String ("TtDdBbRrVvWwu").containsChar (fields[1][0]))
            symbols.insert (fields[0]);
    }

    // A failed nm run gives no lines, so the set is empty and the comparison with the expected
    // exports fails.
    return symbols;
}

const juce::String lv2Library = juce::File (ZBQX_LV2_BUNDLE).getChildFile ("ZemplarBrosnaQX.so").getFullPathName();
const juce::String vst3Library = juce::File (ZBQX_VST3_BUNDLE).getChildFile ("Contents/x86_64-linux/ZemplarBrosnaQX.so").getFullPathName();
} // namespace

TEST (BundleFiles, EachLibraryExportsOnlyItsFormatsEntryPoints)
{
    // The LV2 library exports lv2ui_descriptor only when it is built with its UI, so the expected
    // set follows ZBQX_LV2_HAS_UI.
    const struct { juce::String library; std::set<juce::String> exports; } cases[] = {
        { lv2Library, ZBQX_LV2_HAS_UI ? std::set<juce::String> { "lv2_descriptor", "lv2ui_descriptor" }
                                      : std::set<juce::String> { "lv2_descriptor" } },
        { vst3Library, { "GetPluginFactory", "ModuleEntry", "ModuleExit" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.library);
        // Comparing whole sets catches a missing entry point as well as any extra exported symbol.
        EXPECT_EQ (definedDynamicSymbols (c.library), c.exports);
    }
}

TEST (BundleFiles, TheInstallCommandPutsTheBundlesAndTheAppWhereHostsAndTheShellFindThem)
{
    const auto prefix = FormatsTest::freshFolder ("install-prefix");
    // Only the formats component goes into a fresh prefix, so each file found below was put there
    // by this command.
    const auto result = FormatsTest::run ({ ZBQX_CMAKE_PATH, "--install", ZBQX_BUILD_DIR, "--component", "formats",
                                            "--prefix", prefix.getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    for (const auto* path : { ".lv2/ZemplarBrosnaQX.lv2/ZemplarBrosnaQX.so", ".lv2/ZemplarBrosnaQX.lv2/manifest.ttl",
                              ".lv2/ZemplarBrosnaQX.lv2/dsp.ttl", ".lv2/ZemplarBrosnaQX.lv2/presets.ttl",
                              ZBQX_LV2_HAS_UI ? ".lv2/ZemplarBrosnaQX.lv2/ui.ttl" : ".lv2/ZemplarBrosnaQX.lv2/dsp.ttl",
                              ".vst3/ZemplarBrosnaQX.vst3/Contents/x86_64-linux/ZemplarBrosnaQX.so",
                              ".local/bin/ZemplarBrosnaQX" })
        EXPECT_TRUE (prefix.getChildFile (path).existsAsFile()) << path;

    // X_OK checks that the installed app can be run, not just that it is there.
    EXPECT_EQ (access (prefix.getChildFile (".local/bin/ZemplarBrosnaQX").getFullPathName().toRawUTF8(), X_OK), 0);

    // The installed bundle is the one LV2 hosts find there.
    const auto buildPath = juce::SystemStats::getEnvironmentVariable ("LV2_PATH", {});
    // lv2ls sees only the install prefix for this one run, and the suite's LV2_PATH is put back at
    // once; the expected list is the plug-in's URI and its mono variant.
    setenv ("LV2_PATH", prefix.getChildFile (".lv2").getFullPathName().toRawUTF8(), 1);
    const auto list = FormatsTest::run ({ ZBQX_LV2LS_PATH });
    setenv ("LV2_PATH", buildPath.toRawUTF8(), 1);
    EXPECT_EQ (juce::StringArray::fromLines (list.output.trim()),
               juce::StringArray (ZBQX_LV2_URI, ZBQX_LV2_URI "#mono"));
}
