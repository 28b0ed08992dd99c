// Debian's LV2 tools and lilv, the library LV2 hosts use, read the bundle as a host does.
#include "FormatsTestSupport.h"

#include <lilv/lilv.h>
#include <lv2/patch/patch.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <set>

namespace
{
const juce::String lv2Folder = juce::File (ZBQX_LV2_BUNDLE).getParentDirectory().getFullPathName();

// The tools and lilv find the bundle through LV2_PATH, which names the build's folder only.
void useBuildBundleOnly() { setenv ("LV2_PATH", lv2Folder.toRawUTF8(), 1); }

// lv2info's port blocks: symbol -> the lines of its block.
std::map<juce::String, juce::String> portBlocks (const juce::String& info)
{
    std::map<juce::String, juce::String> blocks;
    const auto parts = juce::StringArray::fromTokens (info.fromFirstOccurrenceOf ("\tPort 0:", true, false), "\n", "");
    juce::String block;

    const auto flush = [&]
    {
        const auto symbol = block.fromFirstOccurrenceOf ("Symbol:", false, false).upToFirstOccurrenceOf ("\n", false, false).trim();

        if (symbol.isNotEmpty())
            blocks[symbol] = block;

        block.clear();
    };

    for (const auto& line : parts)
    {
        if (line.trim().startsWith ("Port ") && line.trim().endsWith (":"))
            flush();

        block << line << "\n";
    }

    flush();
    return blocks;
}
} // namespace

TEST (Lv2Tools, ListThePluginWithItsPortsAndPresets)
{
    useBuildBundleOnly();

    const auto list = FormatsTest::run ({ ZBQX_LV2LS_PATH });
    ASSERT_EQ (list.exitCode, 0) << list.output;
    EXPECT_EQ (juce::StringArray::fromLines (list.output.trim()), juce::StringArray (ZBQX_LV2_URI));

    const auto info = FormatsTest::run ({ ZBQX_LV2INFO_PATH, ZBQX_LV2_URI });
    ASSERT_EQ (info.exitCode, 0) << info.output;
    EXPECT_TRUE (info.output.contains ("Name:              Zemplar Brosna QX")) << info.output;
    EXPECT_TRUE (info.output.contains ("Author:            Tovrik")) << info.output;
    EXPECT_TRUE (info.output.contains ("Class:  http://lv2plug.in/ns/extensions/ui#X11UI")) << info.output;

    // Stereo in and out, and the atom port that carries the parameters.
    const auto ports = portBlocks (info.output);
    const struct { const char* symbol; const char* type; const char* direction; } expectedPorts[] = {
        { "audio_in_1", "#AudioPort", "#InputPort" },
        { "audio_in_2", "#AudioPort", "#InputPort" },
        { "audio_out_1", "#AudioPort", "#OutputPort" },
        { "audio_out_2", "#AudioPort", "#OutputPort" },
        { "in", "atom#AtomPort", "#InputPort" },
        { "out", "atom#AtomPort", "#OutputPort" },
    };

    for (const auto& expected : expectedPorts)
    {
        SCOPED_TRACE (expected.symbol);
        ASSERT_EQ (ports.count (expected.symbol), 1u) << info.output;
        EXPECT_TRUE (ports.at (expected.symbol).contains (expected.type));
        EXPECT_TRUE (ports.at (expected.symbol).contains (expected.direction));
    }

    EXPECT_EQ (std::count_if (ports.begin(), ports.end(), [] (const auto& p) { return p.second.contains ("#AudioPort"); }), 4);

    // The twelve programs, each under a name of its own.
    const auto presetLines = juce::StringArray::fromLines (
        info.output.fromFirstOccurrenceOf ("Presets:", false, false).upToFirstOccurrenceOf ("\n\n", false, false));
    std::set<juce::String> presets;

    for (const auto& line : presetLines)
        if (line.trim().isNotEmpty())
            presets.insert (line.trim());

    std::set<juce::String> expectedPresets;

    for (int i = 1; i <= 12; ++i)
        expectedPresets.insert (juce::String::formatted ("%02d Sunny Sky", i));

    EXPECT_EQ (presets, expectedPresets) << info.output;
}

TEST (Lv2Tools, EveryParameterAgreesWithTheHostStandIn)
{
    useBuildBundleOnly();
    const auto described = FormatsTest::describeParameters();
    ASSERT_EQ (described.size(), 11u);

    std::unique_ptr<LilvWorld, decltype (&lilv_world_free)> world (lilv_world_new(), lilv_world_free);
    lilv_world_load_all (world.get());

    const auto node = [&] (const juce::String& uri) {
        return std::unique_ptr<LilvNode, decltype (&lilv_node_free)> (lilv_new_uri (world.get(), uri.toRawUTF8()), lilv_node_free);
    };
    const auto pluginUri = node (ZBQX_LV2_URI);
    const auto writable = node (LV2_PATCH__writable);
    const auto label = node (LILV_NS_RDFS "label");
    const auto minimum = node (LV2_CORE__minimum);
    const auto maximum = node (LV2_CORE__maximum);
    const auto defaultValue = node (LV2_CORE__default);
    const auto scalePoint = node (LV2_CORE__scalePoint);

    const auto* plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world.get()), pluginUri.get());
    ASSERT_NE (plugin, nullptr);

    const auto number = [&] (const LilvNode* subject, const LilvNode* predicate) {
        std::unique_ptr<LilvNode, decltype (&lilv_node_free)> value (lilv_world_get (world.get(), subject, predicate, nullptr), lilv_node_free);
        return value != nullptr ? (double) lilv_node_as_float (value.get()) : std::nan ("");
    };

    // Asking the plug-in loads its description into the world.
    auto* writables = lilv_plugin_get_value (plugin, writable.get());
    ASSERT_NE (writables, nullptr);
    const auto writableCount = lilv_nodes_size (writables);

    for (const auto& p : described)
    {
        // The host's own bypass is the LV2 "enabled" port, not a parameter.
        if (p.id == "MasterBypassID")
            continue;

        SCOPED_TRACE (p.id);
        const auto parameter = node (juce::String (ZBQX_LV2_URI) + ":" + p.id);
        ASSERT_TRUE (lilv_nodes_contains (writables, parameter.get()));

        std::unique_ptr<LilvNode, decltype (&lilv_node_free)> name (lilv_world_get (world.get(), parameter.get(), label.get(), nullptr), lilv_node_free);
        ASSERT_NE (name, nullptr);
        EXPECT_EQ (juce::String (lilv_node_as_string (name.get())), p.name);

        const auto low = number (parameter.get(), minimum.get());
        const auto high = number (parameter.get(), maximum.get());
        const auto plainDefault = number (parameter.get(), defaultValue.get());
        ASSERT_GT (high, low);
        EXPECT_DOUBLE_EQ (low, 0.0);
        EXPECT_NEAR ((plainDefault - low) / (high - low), p.normalisedDefault, 1.0e-6);

        // A stepped parameter offers as many values as the host stand-in counts steps; a knob
        // runs over the whole unit range.
        auto* points = lilv_world_find_nodes (world.get(), parameter.get(), scalePoint.get(), nullptr);
        const auto numPoints = (int) lilv_nodes_size (points);
        lilv_nodes_free (points);

        if (p.discrete)
        {
            EXPECT_EQ (numPoints, p.steps);
            EXPECT_DOUBLE_EQ (high - low, p.steps - 1.0);
        }
        else
        {
            EXPECT_EQ (numPoints, 0);
            EXPECT_DOUBLE_EQ (high, 1.0);
        }
    }

    EXPECT_EQ (writableCount, described.size() - 1);
    lilv_nodes_free (writables);
}
