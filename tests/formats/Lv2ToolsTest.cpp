// Debian's LV2 tools and lilv, the library LV2 hosts use, read and run the bundle as a host
// does: with LV2_PATH naming the build's bundle folder only, so that the LV2 plug-ins a
// guitarist has installed never change a result.
#include "FormatsTestSupport.h"
#include "SameSamples.h"

#include <lilv/lilv.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>

namespace
{
// Saved sessions name the plug-ins by these: they never change.
const juce::String stereoUri ("https://www.example.com/plugins/tovrik/zemplarbrosnaqx");
const juce::String monoUri ("https://www.example.com/plugins/tovrik/zemplarbrosnaqx#mono");

// LV2_PATH names folders that hold bundles, not a bundle itself, so the tools get the folder the
// build's bundle sits in.
const juce::String lv2Folder = juce::File (ZBQX_LV2_BUNDLE).getParentDirectory().getFullPathName();
// Each input below is (int) sampleRate samples long, so one second at this rate: 48000 samples per
// channel.
constexpr double sampleRate = 48000.0;

// The tools and lilv find the bundle through LV2_PATH, which names the build's folder only.
void useBuildBundleOnly() { setenv ("LV2_PATH", lv2Folder.toRawUTF8(), 1); }

// lv2info's port blocks: symbol -> the lines of its block.
std::map<juce::String, juce::String> portBlocks (const juce::String& info)
{
    std::map<juce::String, juce::String> blocks;
    // Everything before the first port's header is dropped, and the header itself is kept (the
    // true flag), so the first block starts with its own "Port 0:" line.
    const auto parts = juce::StringArray::fromTokens (info.fromFirstOccurrenceOf ("\tPort 0:", true, false), "\n", "");
    juce::String block;

    // Files the block under the symbol found on its "Symbol:" line; a block without one is
    // dropped, and a repeated symbol keeps only its last block, which the size check in the test
    // then catches.
    const auto flush = [&]
    {
        const auto symbol = block.fromFirstOccurrenceOf ("Symbol:", false, false).upToFirstOccurrenceOf ("\n", false, false).trim();

        if (symbol.isNotEmpty())
            blocks[symbol] = block;

        block.clear();
    };

    for (const auto& line : parts)
    {
        // A "Port N:" line opens a new block, so the block gathered so far is filed before this
        // header is added to the next one.
        if (line.trim().startsWith ("Port ") && line.trim().endsWith (":"))
            flush();

        block << line << "\n";
    }

    // The last port's block has no header after it, so it is filed here.
    flush();
    return blocks;
}

struct Plugin
{
    const char* name;
    juce::String uri;
    // Sets both the width of the test input and which audio port names the listing must show.
    int channels;
};

// The stereo plug-in first and the mono one second, each checked in turn by every test below.
const Plugin plugins[] = { { "stereo", stereoUri, 2 }, { "mono", monoUri, 1 } };

// The test signal with as many channels as the plug-in takes.
juce::AudioBuffer<float> inputFor (const Plugin& plugin, int numSamples)
{
    const auto stereo = FormatsTest::testSignal (numSamples, sampleRate);
    juce::AudioBuffer<float> audio (plugin.channels, numSamples);

    // Only the first plugin.channels channels are copied, so the mono plug-in gets the test
    // signal's first channel.
    for (int c = 0; c < plugin.channels; ++c)
        audio.copyFrom (c, 0, stereo, c, 0, numSamples);

    return audio;
}

// `zbqx-host render` of a file with settings made before processing.
juce::AudioBuffer<float> hostRender (const juce::File& folder, const juce::File& in, const juce::StringArray& settings)
{
    // A fresh file name on each call, so several renders of one test can share a folder without
    // overwriting each other.
    const auto render = FormatsTest::hostRender (in, folder.getNonexistentChildFile ("host", ".wav", false), settings);
    // EXPECT, not ASSERT: the audio is still returned, and a failed render then shows up again in
    // the caller's comparison.
    EXPECT_EQ (render.command.exitCode, 0) << render.command.output;
    return render.audio;
}

// Settings as lv2apply's controls (symbol, port value) and as `--set` takes them.
struct ToolCase
{
    const char* name;
    std::vector<std::pair<juce::String, juce::String>> controls;
    juce::StringArray settings;
};

// Port units and normalised values differ only for choices: oversampling's port value is its
// index, so 3 of the range 0 to 3 is 3 / 3 = 1 normalised, as the range checks in
// EveryControlAgreesWithTheHostStandIn require. The factory case comes first because the later
// cases are compared with its output.
const ToolCase toolCases[] = {
    { "factory", {}, {} },
    { "clean", { { "channelType", "0" }, { "cleanLevel", "0.8" } }, { "ZBQX_000100=0", "ZBQX_000200=0.8" } },
    { "drive8x", { { "oversampling", "3" }, { "driveGain", "0.7" } }, { "ZBQX_000810=1", "ZBQX_000300=0.7" } },
};
} // namespace

TEST (Lv2Tools, ListBothPlugInsWithTheirPortsScalePointsAndPresets)
{
    useBuildBundleOnly();

    const auto list = FormatsTest::run ({ ZBQX_LV2LS_PATH });
    ASSERT_EQ (list.exitCode, 0) << list.output;
    auto listed = juce::StringArray::fromLines (list.output.trim());
    // Sorted ascending, the stereo URI comes first, since it is a prefix of the mono one.
    listed.sort (false);
    EXPECT_EQ (listed, juce::StringArray (stereoUri, monoUri));

    for (const auto& plugin : plugins)
    {
        SCOPED_TRACE (plugin.name);
        const auto info = FormatsTest::run ({ ZBQX_LV2INFO_PATH, plugin.uri });
        ASSERT_EQ (info.exitCode, 0) << info.output;
        // The trailing newline makes the name end there, so the stereo check cannot match the mono
        // plug-in's longer name.
        EXPECT_TRUE (info.output.contains (juce::String ("Name:              Zemplar Brosna QX")
                                           + (plugin.channels == 1 ? " Mono" : "") + "\n")) << info.output;
        EXPECT_TRUE (info.output.contains ("Author:            Tovrik")) << info.output;
        EXPECT_FALSE (info.output.contains ("Required Features:")) << info.output;
        // The X11 UI class is listed exactly when the build has a UI; comparing the two bools
        // checks both ways.
        EXPECT_EQ (info.output.contains ("Class:  http://lv2plug.in/ns/extensions/ui#X11UI"), ZBQX_LV2_HAS_UI == 1) << info.output;

        // Each parameter a control input, then the host's bypass, the audio ports and the
        // free-wheeling indication.
        const auto ports = portBlocks (info.output);
        // Eleven controls, so the audio ports start at index 11: for mono 11 and 12 are audio and
        // 13 is freeWheeling (14 ports); for stereo 11 to 14 are audio and 15 is freeWheeling (16
        // ports).
        juce::StringArray expected { "onBypass", "inputVol", "channelType", "cleanLevel", "driveGain",
                                     "driveLow", "driveHigh", "driveLevel", "dryWet", "oversampling", "enabled" };
        expected.addArray (plugin.channels == 1 ? juce::StringArray { "in", "out" }
                                                : juce::StringArray { "in_left", "in_right", "out_left", "out_right" });
        expected.add ("freeWheeling");
        // Catches an extra port as well as a missing one or a repeated symbol.
        ASSERT_EQ (ports.size(), (size_t) expected.size()) << info.output;

        for (int index = 0; index < expected.size(); ++index)
        {
            SCOPED_TRACE (expected[index]);
            ASSERT_EQ (ports.count (expected[index]), 1u);
            const auto& block = ports.at (expected[index]);
            // The block's own number must equal its place in the expected list, so the port order
            // is checked and not only the set of symbols.
            EXPECT_TRUE (block.trim().startsWith ("Port " + juce::String (index) + ":")) << block;
            const bool audio = index >= 11 && index < expected.size() - 1;
            EXPECT_TRUE (block.contains (audio ? "#AudioPort" : "#ControlPort")) << block;
            // Direction goes by the name: out, out_left and out_right are outputs; every other
            // port, freeWheeling included, is an input.
            EXPECT_TRUE (block.contains (expected[index].startsWith ("out") ? "#OutputPort" : "#InputPort")) << block;
        }

        EXPECT_TRUE (ports.at ("channelType").contains ("0.0 = \"Clean\"") && ports.at ("channelType").contains ("1.0 = \"Drive\""))
            << ports.at ("channelType");
        EXPECT_TRUE (ports.at ("oversampling").contains ("0.0 = \"1x\"") && ports.at ("oversampling").contains ("3.0 = \"8x\""))
            << ports.at ("oversampling");
        EXPECT_TRUE (ports.at ("oversampling").contains ("#integer") && ports.at ("oversampling").contains ("#enumeration"));
        EXPECT_TRUE (ports.at ("onBypass").contains ("#toggled"));
        EXPECT_TRUE (ports.at ("enabled").contains ("#toggled"));

        // The twelve programs, each under a name of its own.
        const auto presetLines = juce::StringArray::fromLines (
            info.output.fromFirstOccurrenceOf ("Presets:", false, false).upToFirstOccurrenceOf ("\n\n", false, false));
        // Sets ignore the listing's order; two presets sharing a name collapse into one entry,
        // which fails the comparison.
        std::set<juce::String> presets, expectedPresets;

        for (const auto& line : presetLines)
            if (line.trim().isNotEmpty())
                presets.insert (line.trim());

        // Zero-padded, so that i = 3 gives "03 Sunny Sky".
        for (int i = 1; i <= 12; ++i)
            expectedPresets.insert (juce::String::formatted ("%02d Sunny Sky", i));

        EXPECT_EQ (presets, expectedPresets) << info.output;
    }
}

TEST (Lv2Tools, EveryControlAgreesWithTheHostStandIn)
{
    useBuildBundleOnly();
    const auto described = FormatsTest::describeParameters();
    ASSERT_EQ (described.size(), 11u);

    std::unique_ptr<LilvWorld, decltype (&lilv_world_free)> world (lilv_world_new(), lilv_world_free);
    // Reads LV2_PATH at this point, so useBuildBundleOnly must come first.
    lilv_world_load_all (world.get());

    const auto node = [&] (const juce::String& uri) {
        return std::unique_ptr<LilvNode, decltype (&lilv_node_free)> (lilv_new_uri (world.get(), uri.toRawUTF8()), lilv_node_free);
    };
    const auto scalePoints = [] (const LilvPlugin* p, const LilvPort* port) {
        auto* points = lilv_port_get_scale_points (p, port);
        // A port without scale points counts as zero of them.
        const auto n = points != nullptr ? (int) lilv_scale_points_size (points) : 0;
        lilv_scale_points_free (points);
        return n;
    };
    const auto toggled = node (LV2_CORE__toggled);

    for (const auto& plugin : plugins)
    {
        SCOPED_TRACE (plugin.name);
        // The URI node is a temporary, freed at the end of this statement, once the lookup has
        // returned.
        const auto* p = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world.get()), node (plugin.uri).get());
        ASSERT_NE (p, nullptr);

        for (const auto& parameter : described)
        {
            // The host's own bypass is the LV2 "enabled" port.
            if (parameter.id == "MasterBypassID")
                continue;

            SCOPED_TRACE (parameter.id);
            std::unique_ptr<LilvNode, decltype (&lilv_node_free)> symbol (lilv_new_string (world.get(), parameter.name.toRawUTF8()),
                                                                          lilv_node_free);
            const auto* port = lilv_plugin_get_port_by_symbol (p, symbol.get());
            ASSERT_NE (port, nullptr);

            std::unique_ptr<LilvNode, decltype (&lilv_node_free)> name (lilv_port_get_name (p, port), lilv_node_free);
            EXPECT_EQ (juce::String (lilv_node_as_string (name.get())), parameter.name);

            LilvNode *def = nullptr, *low = nullptr, *high = nullptr;
            // The three nodes belong to the caller, hence the frees that follow.
            lilv_port_get_range (p, port, &def, &low, &high);
            ASSERT_TRUE (def != nullptr && low != nullptr && high != nullptr);
            const double d = lilv_node_as_float (def), lo = lilv_node_as_float (low), hi = lilv_node_as_float (high);
            lilv_node_free (def);
            lilv_node_free (low);
            lilv_node_free (high);
            // Every control's range starts at zero, whatever kind it is.
            EXPECT_DOUBLE_EQ (lo, 0.0);

            // A choice's port value is its index, and offers as many labelled values as the
            // host stand-in counts steps; the switch is toggled; a knob is the normalised value.
            if (lilv_port_has_property (p, port, toggled.get()))
            {
                EXPECT_EQ (parameter.steps, 2);
                EXPECT_DOUBLE_EQ (hi, 1.0);
                EXPECT_DOUBLE_EQ (d, parameter.normalisedDefault);
            }
            else if (parameter.discrete)
            {
                // A choice of four steps has port values 0 to 3, and its default index divided by
                // 3 must give the normalised default; for example index 3 gives 1.0.
                EXPECT_DOUBLE_EQ (hi, parameter.steps - 1.0);
                EXPECT_EQ (scalePoints (p, port), parameter.steps);
                // A tolerance rather than exact equality, since index / hi is computed here and
                // need not match the stored normalised value to the last bit.
                EXPECT_NEAR (d / hi, parameter.normalisedDefault, 1.0e-6);
            }
            else
            {
                EXPECT_DOUBLE_EQ (hi, 1.0);
                EXPECT_EQ (scalePoints (p, port), 0);
                // Compared as float, the precision the port description carries.
                EXPECT_FLOAT_EQ ((float) d, (float) parameter.normalisedDefault);
            }
        }
    }
}

// A batch host sets the controls and activates: the output is the host stand-in's render with
// the same settings, bit for bit, the 8x oversampling included.
TEST (Lv2Tools, Lv2ApplyRendersAsTheHostStandInWithTheSameSettings)
{
    useBuildBundleOnly();
    const auto folder = FormatsTest::freshFolder ("lv2apply");

    for (const auto& plugin : plugins)
    {
        const auto in = folder.getChildFile (juce::String ("in-") + plugin.name + ".wav");
        ASSERT_TRUE (FormatsTest::writeWav (in, inputFor (plugin, (int) sampleRate), sampleRate));
        // Filled by the factory case, which comes first in toolCases; each later case must differ
        // from it.
        juce::AudioBuffer<float> factory;

        for (const auto& toolCase : toolCases)
        {
            SCOPED_TRACE (juce::String (plugin.name) + ", " + toolCase.name);
            const auto out = folder.getChildFile (juce::String ("lv2apply-") + plugin.name + "-" + toolCase.name + ".wav");
            juce::StringArray args { ZBQX_LV2APPLY_PATH, "-i", in.getFullPathName(), "-o", out.getFullPathName() };

            for (const auto& [symbol, value] : toolCase.controls)
                args.addArray (juce::StringArray { "-c", symbol, value });

            args.add (plugin.uri);
            // Timeout in milliseconds, which leaves room for the 8x oversampling case.
            const auto result = FormatsTest::run (args, 120000);
            ASSERT_EQ (result.exitCode, 0) << result.output;

            const auto actual = FormatsTest::readWav (out);
            const auto expected = hostRender (folder, in, toolCase.settings);
            ASSERT_EQ (actual.getNumChannels(), plugin.channels);
            ASSERT_EQ (actual.getNumSamples(), (int) sampleRate);
            // Bit for bit, not within a tolerance.
            EXPECT_TRUE (sameSamples (actual, expected));

            // The settings are heard.
            if (toolCase.controls.empty())
                factory = actual;
            else
            {
                EXPECT_GT (FormatsTest::largestDifference (actual, factory), 1.0e-3f);
            }
        }
    }
}

TEST (Lv2Tools, Lv2BenchRunsBothPlugIns)
{
    useBuildBundleOnly();
    const auto result = FormatsTest::run ({ ZBQX_LV2BENCH_PATH, "-n", "65536" }, 120000);
    ASSERT_EQ (result.exitCode, 0) << result.output;

    // One line per plug-in: the seconds it took, then its URI.
    std::map<juce::String, double> seconds;

    for (const auto& line : juce::StringArray::fromLines (result.output))
    {
        const auto fields = juce::StringArray::fromTokens (line.trim(), " \t", "");

        // Only lines of exactly two fields count, seconds then URI, so any other line is passed
        // over; a non-numeric first field reads as 0 and then fails the check below.
        if (fields.size() == 2)
            seconds[fields[1]] = fields[0].getDoubleValue();
    }

    for (const auto& plugin : plugins)
    {
        SCOPED_TRACE (plugin.name);
        ASSERT_EQ (seconds.count (plugin.uri), 1u) << result.output;
        // Zero seconds would mean the plug-in was not run or its line was not read.
        EXPECT_GT (seconds[plugin.uri], 0.0);
    }
}

// lv2file sets its controls after the activation, as changes at the first sample, and runs the
// file as fast as it can: the settings are heard to the end of the file.
TEST (Lv2Tools, Lv2FileProcessesAFileWithTheControlsGiven)
{
    useBuildBundleOnly();
    const auto folder = FormatsTest::freshFolder ("lv2file");

    for (const auto& plugin : plugins)
    {
        SCOPED_TRACE (plugin.name);
        const auto in = folder.getChildFile (juce::String ("in-") + plugin.name + ".wav");
        ASSERT_TRUE (FormatsTest::writeWav (in, inputFor (plugin, (int) sampleRate), sampleRate));
        const auto out = folder.getChildFile (juce::String ("out-") + plugin.name + ".wav");
        // oversampling:3 and driveGain:0.9 are port units; the host render below gets them
        // normalised, 3 / 3 = 1 and 0.9.
        const auto result = FormatsTest::run ({ ZBQX_LV2FILE_PATH, "-i", in.getFullPathName(), "-o", out.getFullPathName(),
                                                "-p", "oversampling:3", "-p", "driveGain:0.9", "--ignore-clipping", plugin.uri },
                                              120000);
        ASSERT_EQ (result.exitCode, 0) << result.output;

        const auto actual = FormatsTest::readWav (out);
        // Both renders use the same input file, so they line up sample by sample with lv2file's
        // output.
        const auto changed = hostRender (folder, in, { "ZBQX_000810=1", "ZBQX_000300=0.9" });
        const auto factory = hostRender (folder, in, {});
        ASSERT_EQ (actual.getNumChannels(), plugin.channels);
        ASSERT_EQ (actual.getNumSamples(), (int) sampleRate);

        // The last half second: sound, the changed one, near the level the settings give.
        const int from = (int) sampleRate / 2, tail = (int) sampleRate / 2;

        for (int c = 0; c < plugin.channels; ++c)
        {
            // Only the last half second is measured; the controls are set only after activation,
            // so what comes before may still differ from the host render.
            const auto rms = actual.getRMSLevel (c, from, tail);
            EXPECT_GT (rms, 1.0e-2f);
            // Within 10% of the host render's level, since lv2file is not expected to match it bit
            // for bit.
            EXPECT_NEAR (rms, changed.getRMSLevel (c, from, tail), 0.1f * changed.getRMSLevel (c, from, tail));
        }

        // The settings change the sound audibly, not just the levels of the tail.
        EXPECT_GT (FormatsTest::largestDifference (actual, factory), 1.0e-2f);
    }
}
