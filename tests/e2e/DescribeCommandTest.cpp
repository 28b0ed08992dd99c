// zbqx-host describe on the built library: what the plug-in told the host about itself.

#include "E2eSupport.h"

#include <gtest/gtest.h>

#include <iterator>

namespace
{
// Runs the host's describe command once for the whole suite; every test reads the same result and
// parsed JSON.
class DescribeCommand : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        result = e2e::runHost ({ "describe", e2e::pluginPath() });
        // Only stdout is parsed. If it is not JSON, description is not an object and
        // SucceedsWithJsonOnly reports it.
        description = juce::JSON::parse (juce::String (result.out));
    }

    // Dereferences the first element without checking. Callers first assert that effects is an
    // array, and SucceedsWithJsonOnly checks that it holds exactly one effect.
    static const juce::var& effect() { return *description["effects"].getArray()->begin(); }

    // Static members, defined below, so that the output from SetUpTestSuite outlives each test's
    // fixture.
    static e2e::CommandResult result;
    static juce::var description;
};

e2e::CommandResult DescribeCommand::result;
juce::var DescribeCommand::description;

// Turns a JSON array into its elements' string forms. Anything that is not an array gives an empty
// vector rather than failing.
std::vector<juce::String> strings (const juce::var& list)
{
    std::vector<juce::String> out;

    if (auto* array = list.getArray())
        for (const auto& v : *array)
            out.push_back (v.toString());

    return out;
}
}

TEST_F (DescribeCommand, SucceedsWithJsonOnly)
{
    EXPECT_EQ (result.exitCode, 0) << result.err;
    // The command must write nothing at all to stderr, not even warnings.
    EXPECT_EQ (result.err, "");
    ASSERT_TRUE (description.isObject()) << result.out;
    ASSERT_NE (description["effects"].getArray(), nullptr);
    EXPECT_EQ (description["effects"].getArray()->size(), 1);
}

TEST_F (DescribeCommand, PackageAndSdk)
{
    EXPECT_EQ (description["sdkVersion"].toString(), "0x00000204013449EA");
    EXPECT_EQ (description["manufacturer"].toString(), "Tovrik");
    EXPECT_EQ (strings (description["packageNames"]), (std::vector<juce::String> { "Brosna QX", "Zemplar Brosna QX" }));
    EXPECT_EQ (description["packageVersion"].toString(), "0x00010000");
}

TEST_F (DescribeCommand, EffectIdentityNamesAndCategory)
{
    ASSERT_TRUE (description["effects"].isArray());
    EXPECT_EQ (effect()["id"].toString(), "com.example.tovrik.zemplarbrosnaqx");

    const auto names = strings (effect()["names"]);
    ASSERT_FALSE (names.empty());
    EXPECT_EQ (names.front(), "Zemplar Brosna QX");
    EXPECT_EQ (strings (effect()["categories"]), (std::vector<juce::String> { "64" }));
}

TEST_F (DescribeCommand, CreationRoutinesUnderIdsZeroAndOne)
{
    ASSERT_TRUE (description["effects"].isArray());
    // Keyed by the routine's id, so the comparison does not depend on the order the JSON lists
    // them in.
    std::map<int, juce::String> routines;

    for (const auto& p : *effect()["procPtrs"].getArray())
        routines[(int) p["id"]] = p["routine"].toString();

    EXPECT_EQ (routines, (std::map<int, juce::String> { { 0, "create effect parameters" }, { 1, "create effect GUI" } }));
}

TEST_F (DescribeCommand, OneNativeComponentPerStemFormatPair)
{
    ASSERT_TRUE (description["effects"].isArray());
    const auto* components = effect()["components"].getArray();
    ASSERT_NE (components, nullptr);

    // A set collapses repeated pairs, so with exactly two components it must hold exactly
    // mono/mono and stereo/stereo.
    std::set<std::pair<juce::String, juce::String>> pairs;
    std::set<int> pluginIds;

    for (const auto& component : *components)
    {
        const auto* procs = component["processProcs"].getArray();
        ASSERT_NE (procs, nullptr);
        ASSERT_EQ (procs->size(), 1);
        const auto& proc = procs->getReference (0);

        EXPECT_EQ (proc["kind"].toString(), "native");
        pairs.insert ({ proc["inputStemFormat"].toString(), proc["outputStemFormat"].toString() });
        EXPECT_EQ (proc["manufacturerCode"]["text"].toString(), "TVK_");
        EXPECT_EQ (proc["productCode"]["text"].toString(), "TBQX");

        ASSERT_TRUE (proc["nativePlugInId"].isObject());
        ASSERT_TRUE (proc["audioSuitePlugInId"].isObject());
        // Two components each give a native ID and an AudioSuite ID. Four distinct values mean
        // that no two of them are the same.
        pluginIds.insert ((int) proc["nativePlugInId"]["value"]);
        pluginIds.insert ((int) proc["audioSuitePlugInId"]["value"]);
    }

    EXPECT_EQ (components->size(), 2);
    EXPECT_EQ (pairs, (std::set<std::pair<juce::String, juce::String>> { { "mono", "mono" }, { "stereo", "stereo" } }));
    EXPECT_EQ (pluginIds.size(), 4u) << "native and AudioSuite IDs must differ between and within components";
}

TEST_F (DescribeCommand, ParametersInProcessorOrderThenMasterBypass)
{
    ASSERT_TRUE (description["effects"].isArray());
    const auto* parameters = effect()["parameters"].getArray();
    ASSERT_NE (parameters, nullptr);

    std::vector<std::string> ids;

    for (const auto& p : *parameters)
    {
        ids.push_back (p["id"].toString().toStdString());
        // Defaults are normalised, so each one must lie between 0 and 1 inclusive.
        const double d = p["default"];
        EXPECT_GE (d, 0.0);
        EXPECT_LE (d, 1.0);
        EXPECT_TRUE (p["type"].toString() == "discrete" || p["type"].toString() == "continuous");
    }

    EXPECT_EQ (ids, e2e::expectedParameterIds());
    EXPECT_EQ (parameters->getLast()["name"].toString(), "Master Bypass");
}

TEST_F (DescribeCommand, EachParameterWithItsNameDefaultStepsTypeAndAutomation)
{
    struct Expected
    {
        const char* id;
        const char* name;
        float defaultValue;
        int steps; // the processor's count, at most 2048
        const char* type;
    };

    const Expected expected[] = {
        { "ZBQX_000000", "onBypass", 1.0f, 2, "discrete" },
        { "ZBQX_000010", "inputVol", 0.5f, 2048, "continuous" },
        { "ZBQX_000100", "channelType", 1.0f, 2, "discrete" },
        { "ZBQX_000200", "cleanLevel", 0.5f, 2048, "continuous" },
        { "ZBQX_000300", "driveGain", 0.176f, 2048, "continuous" },
        { "ZBQX_000400", "driveLow", 0.691f, 2048, "continuous" },
        { "ZBQX_000500", "driveHigh", 0.213f, 2048, "continuous" },
        { "ZBQX_000600", "driveLevel", 0.333f, 2048, "continuous" },
        { "ZBQX_000800", "dryWet", 1.0f, 2048, "continuous" },
        { "ZBQX_000810", "oversampling", 0.0f, 4, "discrete" },
        { "MasterBypassID", "Master Bypass", 0.0f, 2, "discrete" },
    };

    ASSERT_TRUE (description["effects"].isArray());
    const auto* parameters = effect()["parameters"].getArray();
    ASSERT_NE (parameters, nullptr);
    // The counts must match first, so that getReference below stays within the array.
    ASSERT_EQ (parameters->size(), (int) std::size (expected));

    for (size_t i = 0; i < std::size (expected); ++i)
    {
        const auto& e = expected[i];
        const auto& p = parameters->getReference ((int) i);
        SCOPED_TRACE (e.id);
        EXPECT_EQ (p["id"].toString(), e.id);
        EXPECT_EQ (p["name"].toString(), e.name);
        // Compared as floats, since the expected defaults such as 0.176 are written as float
        // literals.
        EXPECT_FLOAT_EQ ((float) (double) p["default"], e.defaultValue);
        EXPECT_EQ ((int) p["steps"], e.steps);
        EXPECT_EQ (p["type"].toString(), e.type);
        EXPECT_TRUE ((bool) p["automatable"]);
    }
}

TEST (DescribeCommandErrors, MissingLibraryIsOneErrorLine)
{
    // A path in the scratch folder that is never created, so describe cannot load it.
    const auto missing = e2e::scratchFolder().getChildFile ("nowhere.aaxdll").getFullPathName().toStdString();
    const auto result = e2e::runHost ({ "describe", missing });

    EXPECT_NE (result.exitCode, 0);
    EXPECT_EQ (result.out, "");
    // Counts newlines, so the error must be a single line that ends with its newline.
    EXPECT_EQ (std::count (result.err.begin(), result.err.end(), '\n'), 1) << result.err;
}
