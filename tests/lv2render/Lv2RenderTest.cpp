// The LV2 bundle in a render host on lilv, bounced (free-wheeling), against `zbqx-host render`
// of the AAX library with the same input and settings: bit for bit with the settings made
// before processing (a state restore), at every block size; with a change sent while
// processing, bit for bit once the change's own transition has ended.

#include "E2eSupport.h"
#include "Lv2Host.h"
#include "WavFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int length = 36000;

// One setting: the parameter, its value as the LV2 parameter takes it (a choice by its index)
// and as `--set` takes it (normalised).
struct Setting
{
    std::string id;
    float lv2Value;
    std::string normalised;
};

const juce::AudioBuffer<float>& input()
{
    static const auto signal = e2e::testSignal (2, length, rate);
    return signal;
}

juce::File inputFile()
{
    const auto file = e2e::scratchFolder().getChildFile ("lv2-input.wav");

    if (! file.existsAsFile())
    {
        juce::String error;
        EXPECT_TRUE (WavFile::write (file, input(), rate, error)) << error;
    }

    return file;
}

// `zbqx-host render` of the input; an empty buffer (and a failure) when it fails.
juce::AudioBuffer<float> hostRender (int block, const std::vector<std::string>& options)
{
    const auto out = e2e::scratchFolder().getNonexistentChildFile ("aax", ".wav", false);
    std::vector<std::string> args { "render", e2e::pluginPath(), "--in", inputFile().getFullPathName().toStdString(),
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

std::vector<std::string> setOptions (const std::vector<Setting>& settings)
{
    std::vector<std::string> options;

    for (const auto& setting : settings)
        options.insert (options.end(), { "--set", setting.id + "=" + setting.normalised });

    return options;
}

// A state carrying the settings, as a project saved with them holds it: made in an instance
// of its own that receives them as patch:Set messages.
LilvState* stateWith (Lv2Host& host, const std::vector<Setting>& settings)
{
    std::string reason;
    auto instance = host.instantiate (rate, 64, reason);

    if (instance == nullptr)
    {
        ADD_FAILURE() << reason;
        return nullptr;
    }

    for (const auto& setting : settings)
    {
        EXPECT_TRUE (instance->setParameter (setting.id, setting.lv2Value)) << setting.id;
    }

    std::vector<float> silence (64, 0.0f), discard (64 * 2);
    const float* in[] = { silence.data(), silence.data() };
    float* out[] = { discard.data(), discard.data() + 64 };
    instance->run (in, out, 1);
    return instance->saveState();
}

// A bounce through the LV2 in runs of up to `block` frames. A change is sent in the run that
// starts at its sample (0: the first run); runs end there.
juce::AudioBuffer<float> lv2Render (Lv2Host& host, int block, const LilvState* state, int changeAt = -1,
                                    const std::vector<Setting>& changes = {})
{
    std::string reason;
    auto instance = host.instantiate (rate, block, reason);

    if (instance == nullptr)
    {
        ADD_FAILURE() << reason;
        return {};
    }

    if (state != nullptr)
    {
        EXPECT_TRUE (instance->restoreState (state));
    }

    instance->setFreeWheeling (true);
    juce::AudioBuffer<float> output (2, length);

    for (int start = 0, n = 0; start < length; start += n)
    {
        if (start == changeAt)
        {
            for (const auto& change : changes)
            {
                EXPECT_TRUE (instance->setParameter (change.id, change.lv2Value)) << change.id;
            }
        }

        n = std::min (block, length - start);

        if (start < changeAt)
            n = std::min (n, changeAt - start);

        const float* in[] = { input().getReadPointer (0, start), input().getReadPointer (1, start) };
        float* out[] = { output.getWritePointer (0, start), output.getWritePointer (1, start) };
        instance->run (in, out, n);
    }

    return output;
}

// The first sample from `from` on where the two differ in any channel; -1 when none does.
int firstDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int from = 0)
{
    for (int n = from; n < length; ++n)
        for (int c = 0; c < 2; ++c)
            if (a.getSample (c, n) != b.getSample (c, n))
                return n;

    return -1;
}

bool sameShape (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    return a.getNumChannels() == 2 && b.getNumChannels() == 2 && a.getNumSamples() == length
           && b.getNumSamples() == length;
}

struct SettingsCase
{
    const char* name;
    std::vector<Setting> settings;
};

const SettingsCase settingsCases[] = {
    { "factory", {} },
    { "clean", { { "ZBQX_000100", 0.0f, "0" }, { "ZBQX_000200", 0.8f, "0.8" }, { "ZBQX_000010", 0.7f, "0.7" } } },
    { "drive8x",
      { { "ZBQX_000300", 0.9f, "0.9" }, { "ZBQX_000400", 0.2f, "0.2" }, { "ZBQX_000500", 0.8f, "0.8" },
        { "ZBQX_000600", 0.6f, "0.6" }, { "ZBQX_000810", 3.0f, "1" } } },
    { "mix2x", { { "ZBQX_000800", 0.4f, "0.4" }, { "ZBQX_000810", 1.0f, "0.3333333333" } } },
    { "off", { { "ZBQX_000000", 0.0f, "0" } } },
};

class Lv2Bundle : public testing::Test
{
protected:
    Lv2Host host { ZBQX_LV2_BUNDLE };
};
} // namespace

TEST_F (Lv2Bundle, DescribesTheProcessorsParametersAndPrograms)
{
    ASSERT_TRUE (host.ok()) << host.error();
    std::string reason;
    auto instance = host.instantiate (rate, 512, reason);
    ASSERT_NE (instance, nullptr) << reason;

    // Every parameter of the processor, and none of the AAX host's own.
    auto expected = e2e::expectedParameterIds();
    expected.pop_back();
    auto ids = instance->parameterIds();
    std::sort (expected.begin(), expected.end());
    std::sort (ids.begin(), ids.end());
    EXPECT_EQ (ids, expected);
    EXPECT_EQ (instance->numAudioInputs(), 2);
    EXPECT_EQ (instance->numAudioOutputs(), 2);
    EXPECT_EQ (host.presetUris().size(), 12u);
}

TEST_F (Lv2Bundle, SettingsMadeBeforeProcessingEqualTheHostRender)
{
    ASSERT_TRUE (host.ok()) << host.error();
    juce::AudioBuffer<float> factory;

    for (const auto& settingsCase : settingsCases)
    {
        SCOPED_TRACE (settingsCase.name);
        LilvState* state = settingsCase.settings.empty() ? nullptr : stateWith (host, settingsCase.settings);

        if (! settingsCase.settings.empty())
        {
            ASSERT_NE (state, nullptr);
        }

        juce::AudioBuffer<float> firstBlockSize;

        for (const int block : { 1, 64, 500, 4096 })
        {
            SCOPED_TRACE ("block " + std::to_string (block));
            const auto expected = hostRender (block, setOptions (settingsCase.settings));
            const auto actual = lv2Render (host, block, state);
            ASSERT_TRUE (sameShape (expected, actual));
            EXPECT_EQ (firstDifference (expected, actual), -1);
            EXPECT_GT (actual.getMagnitude (0, length), 1e-3f);

            // Nor does the block size change a bit.
            if (block == 1)
                firstBlockSize = actual;
            else
            {
                EXPECT_EQ (firstDifference (firstBlockSize, actual), -1);
            }

            // The settings are heard: each case sounds unlike the factory program.
            if (settingsCase.settings.empty())
                factory = actual;
            else if (factory.getNumSamples() == length)
            {
                EXPECT_NE (firstDifference (factory, actual), -1);
            }
        }

        lilv_state_free (state);
    }
}

// Values sent as patch:Set messages in the first run are changes at sample 0, as automation
// is: the effect moves to them from where it stands, exactly as the AAX library does when
// zbqx-host makes the same changes at sample 0 (a restored state, above, starts at them).
TEST_F (Lv2Bundle, SettingsSentInTheFirstRunAreChangesAtTheFirstSample)
{
    ASSERT_TRUE (host.ok()) << host.error();

    for (const auto& settingsCase : settingsCases)
    {
        SCOPED_TRACE (settingsCase.name);
        std::vector<std::string> options;

        for (const auto& setting : settingsCase.settings)
            options.insert (options.end(), { "--set-at", "0:" + setting.id + "=" + setting.normalised });

        const auto expected = hostRender (512, options);
        const auto actual = lv2Render (host, 512, nullptr, 0, settingsCase.settings);
        ASSERT_TRUE (sameShape (expected, actual));
        EXPECT_EQ (firstDifference (expected, actual), -1);
        // The changes are heard: the output is not the factory sound.
        if (! settingsCase.settings.empty())
        {
            EXPECT_NE (firstDifference (lv2Render (host, 512, nullptr), actual), -1);
        }
    }
}

TEST_F (Lv2Bundle, ChangesWhileProcessingMatchTheHostOnceTheirTransitionEnds)
{
    ASSERT_TRUE (host.ok()) << host.error();

    // Each change's transition (a knob's glide, a channel crossfade with its warm-up, a fade to
    // silence, re-preparation and fade in for the oversampling, the on/off fade) is over well
    // within a quarter of a second.
    constexpr int changeAt = 10007;
    constexpr int settled = changeAt + 12000;

    const SettingsCase changes[] = {
        { "knob", { { "ZBQX_000300", 0.8f, "0.8" } } },
        { "channel", { { "ZBQX_000100", 0.0f, "0" } } },
        { "oversampling", { { "ZBQX_000810", 3.0f, "1" } } },
        { "off", { { "ZBQX_000000", 0.0f, "0" } } },
        { "several", { { "ZBQX_000100", 0.0f, "0" }, { "ZBQX_000810", 2.0f, "0.6666666667" }, { "ZBQX_000200", 0.9f, "0.9" } } },
    };

    for (const int block : { 64, 512 })
    {
        const auto unchanged = lv2Render (host, block, nullptr);

        for (const auto& change : changes)
        {
            SCOPED_TRACE (std::string (change.name) + ", block " + std::to_string (block));
            std::vector<std::string> options;

            for (const auto& setting : change.settings)
                options.insert (options.end(), { "--set-at", std::to_string (changeAt) + ":" + setting.id + "=" + setting.normalised });

            const auto expected = hostRender (block, options);
            const auto actual = lv2Render (host, block, nullptr, changeAt, change.settings);
            ASSERT_TRUE (sameShape (expected, actual));

            // Before the change both are the factory sound; after its transition, the same bits.
            EXPECT_GE (firstDifference (unchanged, actual), changeAt);
            EXPECT_EQ (firstDifference (expected, actual, settled), -1);
            const auto first = firstDifference (expected, actual);
            RecordProperty (std::string (change.name) + "_block" + std::to_string (block) + "_first_difference", first);

            // The change is heard.
            EXPECT_NE (firstDifference (unchanged, actual, settled), -1);
        }
    }
}
