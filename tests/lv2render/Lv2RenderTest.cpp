// The LV2 plug-ins, stereo and mono, in a render host on lilv against `zbqx-host render` of the
// AAX library with the same input and settings. Controls present at the activation are
// applied there as a state restore is: bit for bit the host render, free-wheeling or not, at
// every block size, with or without the host's block-length options. Controls changed later
// are changes at the block start, bit for bit as the host stand-in's changes when the host
// free-wheels, and heard (never silence to the end) when a host runs faster than real time
// without free-wheeling.

#include "E2eSupport.h"
#include "Lv2Host.h"
#include "WavFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int length = 36000;

// Saved sessions and presets name the plug-ins by these: they never change.
const std::string stereoUri = "https://www.example.com/plugins/tovrik/zemplarbrosnaqx";
const std::string monoUri = "https://www.example.com/plugins/tovrik/zemplarbrosnaqx#mono";

// One setting: the control's symbol, its port value (a choice by its index), and the
// parameter's ID and normalised value as `--set` takes them.
struct Setting
{
    const char* symbol;
    float portValue;
    std::string id;
    std::string normalised;
};

struct Layout
{
    const char* name;
    std::string uri;
    int channels;
};

const Layout layouts[] = { { "stereo", stereoUri, 2 }, { "mono", monoUri, 1 } };

const juce::AudioBuffer<float>& input (int channels)
{
    static const auto stereo = e2e::testSignal (2, length, rate);
    static const auto mono = e2e::testSignal (1, length, rate);
    return channels == 1 ? mono : stereo;
}

juce::File inputFile (int channels)
{
    const auto file = e2e::scratchFolder().getChildFile ("lv2-input-" + juce::String (channels) + ".wav");

    if (! file.existsAsFile())
    {
        juce::String error;
        EXPECT_TRUE (WavFile::write (file, input (channels), rate, error)) << error;
    }

    return file;
}

// `zbqx-host render` of the input; an empty buffer (and a failure) when it fails.
juce::AudioBuffer<float> hostRender (int channels, int block, const std::vector<std::string>& options)
{
    const auto out = e2e::scratchFolder().getNonexistentChildFile ("aax", ".wav", false);
    std::vector<std::string> args { "render", e2e::pluginPath(), "--in", inputFile (channels).getFullPathName().toStdString(),
                                    "--out", out.getFullPathName().toStdString(), "--block", std::to_string (block) };
    args.insert (args.end(), options.begin(), options.end());
    const auto result = e2e::runHost (args);
    EXPECT_EQ (result.exitCode, 0) << result.err;

    juce::AudioBuffer<float> samples;
    double fileRate = 0.0;
    juce::String error, warning;

    if (result.exitCode != 0 || ! WavFile::read (out, samples, fileRate, error, warning))
    {
        ADD_FAILURE() << "no output from the host command: " << error;
        return {};
    }

    out.deleteFile();
    return samples;
}

std::vector<std::string> setOptions (const std::vector<Setting>& settings, int at = -1)
{
    std::vector<std::string> options;

    for (const auto& s : settings)
    {
        if (at < 0)
            options.insert (options.end(), { "--set", s.id + "=" + s.normalised });
        else
            options.insert (options.end(), { "--set-at", std::to_string (at) + ":" + s.id + "=" + s.normalised });
    }

    return options;
}

void setControls (Lv2Host::Instance& instance, const std::vector<Setting>& settings)
{
    for (const auto& s : settings)
    {
        EXPECT_TRUE (instance.setControl (s.symbol, s.portValue)) << s.symbol;
    }
}

// How a render runs: the largest block, whether the host gives its block-length options,
// whether it free-wheels, and the controls present at the activation.
struct RenderRun
{
    int block = 512;
    bool withOptions = true;
    bool freeWheeling = false;
    std::vector<Setting> atActivation;
    const LilvState* stateBeforeActivation = nullptr;
    int changeAt = -1;
    std::vector<Setting> changes;
};

// The input through the plug-in in runs of up to `block` frames; a change is set before the
// run that starts at its sample, and runs end there.
juce::AudioBuffer<float> lv2Render (const Layout& layout, const RenderRun& r)
{
    Lv2Host host (ZBQX_LV2_BUNDLE, layout.uri);

    if (! host.ok())
    {
        ADD_FAILURE() << host.error();
        return {};
    }

    std::string reason;
    auto instance = host.instantiate (rate, r.block, reason, r.withOptions, false);

    if (instance == nullptr)
    {
        ADD_FAILURE() << reason;
        return {};
    }

    if (r.stateBeforeActivation != nullptr)
    {
        EXPECT_TRUE (instance->restoreState (r.stateBeforeActivation));
    }

    setControls (*instance, r.atActivation);
    instance->setFreeWheeling (r.freeWheeling);
    instance->activate();
    const auto& signal = input (layout.channels);
    juce::AudioBuffer<float> output (layout.channels, length);

    for (int start = 0, n = 0; start < length; start += n)
    {
        if (start == r.changeAt)
            setControls (*instance, r.changes);

        n = std::min (r.block, length - start);

        if (start < r.changeAt)
            n = std::min (n, r.changeAt - start);

        const float* in[] = { signal.getReadPointer (0, start), signal.getReadPointer (layout.channels - 1, start) };
        float* out[] = { output.getWritePointer (0, start), output.getWritePointer (layout.channels - 1, start) };
        instance->run (in, out, n);
    }

    return output;
}

// The first sample from `from` on where the two differ in any channel; -1 when none does.
int firstDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int from = 0)
{
    for (int n = from; n < length; ++n)
        for (int c = 0; c < a.getNumChannels(); ++c)
            if (a.getSample (c, n) != b.getSample (c, n))
                return n;

    return -1;
}

bool sameShape (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    return a.getNumChannels() == b.getNumChannels() && a.getNumSamples() == length && b.getNumSamples() == length;
}

struct SettingsCase
{
    const char* name;
    std::vector<Setting> settings;
};

const SettingsCase settingsCases[] = {
    { "factory", {} },
    { "clean", { { "channelType", 0.0f, "ZBQX_000100", "0" }, { "cleanLevel", 0.8f, "ZBQX_000200", "0.8" },
                 { "inputVol", 0.7f, "ZBQX_000010", "0.7" } } },
    { "drive8x",
      { { "driveGain", 0.9f, "ZBQX_000300", "0.9" }, { "driveLow", 0.2f, "ZBQX_000400", "0.2" },
        { "driveHigh", 0.8f, "ZBQX_000500", "0.8" }, { "driveLevel", 0.6f, "ZBQX_000600", "0.6" },
        { "oversampling", 3.0f, "ZBQX_000810", "1" } } },
    { "mix2x", { { "dryWet", 0.4f, "ZBQX_000800", "0.4" }, { "oversampling", 1.0f, "ZBQX_000810", "0.3333333333" } } },
    { "off", { { "onBypass", 0.0f, "ZBQX_000000", "0" } } },
};
} // namespace

TEST (Lv2Bundle, HoldsTheStereoAndTheMonoPlugInWithControlPortsAndPresets)
{
    const std::vector<std::string> symbols { "onBypass", "inputVol", "channelType", "cleanLevel", "driveGain",
                                             "driveLow", "driveHigh", "driveLevel", "dryWet", "oversampling" };

    for (const auto& layout : layouts)
    {
        SCOPED_TRACE (layout.name);
        Lv2Host host (ZBQX_LV2_BUNDLE, layout.uri);
        ASSERT_TRUE (host.ok()) << host.error();
        EXPECT_EQ (host.uri(), layout.uri);
        std::string reason;
        auto instance = host.instantiate (rate, 512, reason);
        ASSERT_NE (instance, nullptr) << reason;

        EXPECT_EQ (instance->controlSymbols(), symbols);
        EXPECT_EQ (instance->numAudioInputs(), layout.channels);
        EXPECT_EQ (instance->numAudioOutputs(), layout.channels);

        // The twelve programs, each under a name of its own.
        auto labels = host.presetLabels();
        EXPECT_EQ (host.presetUris().size(), 12u);
        std::sort (labels.begin(), labels.end());
        EXPECT_EQ (std::unique (labels.begin(), labels.end()) - labels.begin(), 12);
        EXPECT_EQ (labels.front(), "01 Sunny Sky");
    }
}

TEST (Lv2Bundle, ControlsPresentAtActivationEqualTheHostRender)
{
    const struct { int block; bool withOptions; bool freeWheeling; } runs[] = {
        { 1, true, false }, { 64, true, true }, { 500, false, false }, { 4096, true, false },
        // Longer than the plug-in buffers for without options: split.
        { 10000, false, false },
    };

    for (const auto& layout : layouts)
    {
        juce::AudioBuffer<float> factory;

        for (const auto& settingsCase : settingsCases)
        {
            SCOPED_TRACE (std::string (layout.name) + ", " + settingsCase.name);
            juce::AudioBuffer<float> firstRun;

            for (const auto& r : runs)
            {
                SCOPED_TRACE ("block " + std::to_string (r.block) + (r.withOptions ? "" : ", no options")
                              + (r.freeWheeling ? ", free-wheeling" : ""));
                RenderRun run;
                run.block = r.block;
                run.withOptions = r.withOptions;
                run.freeWheeling = r.freeWheeling;
                run.atActivation = settingsCase.settings;
                const auto expected = hostRender (layout.channels, std::min (r.block, 4096), setOptions (settingsCase.settings));
                const auto actual = lv2Render (layout, run);
                ASSERT_TRUE (sameShape (expected, actual));
                EXPECT_EQ (firstDifference (expected, actual), -1);
                EXPECT_GT (actual.getMagnitude (0, length), 1e-3f);

                if (firstRun.getNumSamples() == 0)
                    firstRun = actual;
                else
                {
                    EXPECT_EQ (firstDifference (firstRun, actual), -1);
                }

                // The settings are heard: each case sounds unlike the factory program.
                if (settingsCase.settings.empty())
                    factory = actual;
                else if (factory.getNumSamples() == length)
                {
                    EXPECT_NE (firstDifference (factory, actual), -1);
                }
            }
        }
    }
}

// A session reloads: the plug-in's state and the port values it saved are restored before the
// activation.
TEST (Lv2Bundle, AStateRestoredBeforeActivationEqualsTheHostRender)
{
    for (const auto& layout : layouts)
    {
        Lv2Host host (ZBQX_LV2_BUNDLE, layout.uri);
        ASSERT_TRUE (host.ok()) << host.error();

        for (const auto& settingsCase : settingsCases)
        {
            SCOPED_TRACE (std::string (layout.name) + ", " + settingsCase.name);
            std::string reason;
            auto source = host.instantiate (rate, 64, reason);
            ASSERT_NE (source, nullptr) << reason;
            setControls (*source, settingsCase.settings);
            std::vector<float> silence (64, 0.0f), discard (64 * 2);
            const float* in[] = { silence.data(), silence.data() };
            float* out[] = { discard.data(), discard.data() + 64 };
            source->run (in, out, 64);
            auto* state = source->saveState();
            ASSERT_NE (state, nullptr);

            RenderRun run;
            run.stateBeforeActivation = state;
            const auto expected = hostRender (layout.channels, 512, setOptions (settingsCase.settings));
            const auto actual = lv2Render (layout, run);
            ASSERT_TRUE (sameShape (expected, actual));
            EXPECT_EQ (firstDifference (expected, actual), -1);
            lilv_state_free (state);
        }
    }
}

// A preset is port values: applied before the activation, the instance plays the program's
// values whatever its controls held.
TEST (Lv2Bundle, APresetSetsTheControlsToTheProgramsValues)
{
    Lv2Host host (ZBQX_LV2_BUNDLE, stereoUri);
    ASSERT_TRUE (host.ok()) << host.error();
    const auto presets = host.presetUris();
    ASSERT_EQ (presets.size(), 12u);
    std::string reason;
    auto instance = host.instantiate (rate, 512, reason, true, false);
    ASSERT_NE (instance, nullptr) << reason;

    for (const auto& setting : settingsCases[2].settings)
        instance->setControl (setting.symbol, setting.portValue);

    ASSERT_TRUE (instance->applyPreset (presets.back()));

    // Every program holds the factory values.
    EXPECT_FLOAT_EQ (instance->control ("driveGain"), 0.176f);
    EXPECT_FLOAT_EQ (instance->control ("oversampling"), 0.0f);
    EXPECT_FLOAT_EQ (instance->control ("channelType"), 1.0f);
    EXPECT_FLOAT_EQ (instance->control ("onBypass"), 1.0f);
}

// Controls set after the activation are changes at the first sample, as automation is: the
// effect moves to them from where it stands, exactly as the AAX library does when zbqx-host
// makes the same changes at sample 0.
TEST (Lv2Bundle, ControlsChangedAfterActivationAreChangesAtTheFirstSample)
{
    for (const auto& layout : layouts)
        for (const auto& settingsCase : settingsCases)
        {
            if (settingsCase.settings.empty())
                continue;

            SCOPED_TRACE (std::string (layout.name) + ", " + settingsCase.name);
            RenderRun run;
            run.freeWheeling = true;
            run.changeAt = 0;
            run.changes = settingsCase.settings;
            const auto expected = hostRender (layout.channels, 512, setOptions (settingsCase.settings, 0));
            const auto actual = lv2Render (layout, run);
            ASSERT_TRUE (sameShape (expected, actual));
            EXPECT_EQ (firstDifference (expected, actual), -1);
            // Not the render with the values from the start: a change has a transition.
            EXPECT_NE (firstDifference (hostRender (layout.channels, 512, setOptions (settingsCase.settings)), actual), -1);
        }
}

TEST (Lv2Bundle, ChangesWhileFreeWheelingEqualTheHostsChangesAtTheSameSample)
{
    constexpr int changeAt = 10007;

    const SettingsCase changes[] = {
        { "knob", { { "driveGain", 0.8f, "ZBQX_000300", "0.8" } } },
        { "clean", { { "channelType", 0.0f, "ZBQX_000100", "0" } } },
        { "8x", { { "oversampling", 3.0f, "ZBQX_000810", "1" } } },
        { "off", { { "onBypass", 0.0f, "ZBQX_000000", "0" } } },
        { "several", { { "channelType", 0.0f, "ZBQX_000100", "0" }, { "oversampling", 2.0f, "ZBQX_000810", "0.6666666667" },
                       { "cleanLevel", 0.9f, "ZBQX_000200", "0.9" } } },
    };

    for (const auto& layout : layouts)
        for (const int block : { 64, 512 })
        {
            RenderRun unchangedRun;
            unchangedRun.block = block;
            unchangedRun.freeWheeling = true;
            const auto unchanged = lv2Render (layout, unchangedRun);

            for (const auto& change : changes)
            {
                SCOPED_TRACE (std::string (layout.name) + ", " + change.name + ", block " + std::to_string (block));
                RenderRun run = unchangedRun;
                run.changeAt = changeAt;
                run.changes = change.settings;
                const auto expected = hostRender (layout.channels, block, setOptions (change.settings, changeAt));
                const auto actual = lv2Render (layout, run);
                ASSERT_TRUE (sameShape (expected, actual));
                EXPECT_EQ (firstDifference (unchanged, actual), firstDifference (unchanged, expected));
                EXPECT_GE (firstDifference (unchanged, actual), changeAt);
                EXPECT_EQ (firstDifference (expected, actual), -1);
            }
        }
}

// A batch host (lv2file, lv2apply with a change) runs far faster than real time and never
// free-wheels: the oversampling change still comes through, and what follows is heard.
TEST (Lv2Bundle, AChangeInAHostFasterThanRealTimeIsHeardToTheEnd)
{
    constexpr int changeAt = 10007;
    constexpr int tail = 12000;

    for (const auto& layout : layouts)
        for (const int block : { 64, 4096 })
        {
            SCOPED_TRACE (std::string (layout.name) + ", block " + std::to_string (block));
            RenderRun run;
            run.block = block;
            run.changeAt = changeAt;
            run.changes = { { "oversampling", 3.0f, "ZBQX_000810", "1" }, { "driveGain", 0.9f, "ZBQX_000300", "0.9" } };
            const auto actual = lv2Render (layout, run);
            const auto expected = hostRender (layout.channels, block, setOptions (run.changes, changeAt));
            const auto unchanged = hostRender (layout.channels, block, {});
            ASSERT_TRUE (sameShape (expected, actual));

            for (int c = 0; c < layout.channels; ++c)
            {
                EXPECT_GT (actual.getMagnitude (c, length - tail, tail), 1e-2f) << "channel " << c;
            }

            // The tail is the changed sound, as the host stand-in plays it once its own
            // transition has ended.
            EXPECT_EQ (firstDifference (expected, actual, length - tail), -1);
            EXPECT_NE (firstDifference (unchanged, actual, length - tail), -1);
        }
}

// The host's bypass (the enabled port) passes the input through untouched.
TEST (Lv2Bundle, TheEnabledPortOffPassesTheInputThrough)
{
    for (const auto& layout : layouts)
    {
        SCOPED_TRACE (layout.name);
        Lv2Host host (ZBQX_LV2_BUNDLE, layout.uri);
        ASSERT_TRUE (host.ok()) << host.error();
        std::string reason;
        auto instance = host.instantiate (rate, 512, reason);
        ASSERT_NE (instance, nullptr) << reason;
        instance->setEnabled (false);
        const auto& signal = input (layout.channels);
        juce::AudioBuffer<float> output (layout.channels, 512);
        const float* in[] = { signal.getReadPointer (0), signal.getReadPointer (layout.channels - 1) };
        float* out[] = { output.getWritePointer (0), output.getWritePointer (layout.channels - 1) };
        instance->run (in, out, 512);

        for (int c = 0; c < layout.channels; ++c)
            for (int n = 0; n < 512; ++n)
                ASSERT_EQ (output.getSample (c, n), signal.getSample (c, n));
    }
}

// A host's rate outside what the processor is prepared for is clamped: the output is finite
// sound whatever the host says.
TEST (Lv2Bundle, AnyHostRateGivesFiniteSound)
{
    Lv2Host host (ZBQX_LV2_BUNDLE, stereoUri);
    ASSERT_TRUE (host.ok()) << host.error();

    for (const double hostRate : { 0.0, 1.0, 999.0, 768001.0, 1.0e9, std::numeric_limits<double>::quiet_NaN() })
    {
        SCOPED_TRACE (hostRate);
        std::string reason;
        auto instance = host.instantiate (hostRate, 512, reason);
        ASSERT_NE (instance, nullptr) << reason;
        const auto& signal = input (2);
        juce::AudioBuffer<float> output (2, 4096);

        for (int start = 0; start < 4096; start += 512)
        {
            const float* in[] = { signal.getReadPointer (0, start), signal.getReadPointer (1, start) };
            float* out[] = { output.getWritePointer (0, start), output.getWritePointer (1, start) };
            instance->run (in, out, 512);
        }

        bool finite = true;

        for (int c = 0; c < 2; ++c)
            for (int n = 0; n < 4096; ++n)
                finite = finite && std::isfinite (output.getSample (c, n));

        EXPECT_TRUE (finite);
        EXPECT_GT (output.getMagnitude (0, 4096), 1e-3f);
    }
}
