// Samples a faulty plug-in upstream may send: NaN, infinities and huge finite values. While
// the effect processes they must not poison its output; a bypass passes them on untouched.

#include "E2eSupport.h"
#include "WavFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int length = 14400; // 0.3 s
constexpr int badStart = 4000; // inside the eighth block of 512
constexpr int badBlockLength = 300; // runs over the block boundary at 4096

const float badValues[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(), 3e38f };
const char* const factorValues[] = { "0", "0.33333", "0.66667", "1" }; // 1x, 2x, 4x, 8x

enum class Placement
{
    OneSample, // of a mono file
    Block, // in both channels of a stereo file
    OneChannel // one sample of the left channel of a stereo file
};

struct Case
{
    Placement placement;
    int ampChannel; // 0 Clean, 1 Drive
};

std::string caseName (const Case& c)
{
    const char* where = c.placement == Placement::OneSample ? "OneSampleMono"
                      : c.placement == Placement::Block     ? "BlockStereo"
                                                            : "OneChannelOfStereo";
    return std::string (where) + (c.ampChannel == 0 ? "_Clean" : "_Drive");
}

void PrintTo (const Case& c, std::ostream* os) { *os << caseName (c); }

juce::AudioBuffer<float> withBadSamples (const juce::AudioBuffer<float>& signal, Placement placement, float value)
{
    auto buffer = signal;
    const int channels = placement == Placement::OneChannel ? 1 : buffer.getNumChannels();
    const int count = placement == Placement::Block ? badBlockLength : 1;

    for (int c = 0; c < channels; ++c)
        for (int i = badStart; i < badStart + count; ++i)
            buffer.setSample (c, i, value);

    return buffer;
}

bool identicalBits (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int channel, int from, int to)
{
    return std::memcmp (a.getReadPointer (channel, from), b.getReadPointer (channel, from), sizeof (float) * (size_t) (to - from)) == 0;
}

bool identicalBits (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;

    for (int c = 0; c < a.getNumChannels(); ++c)
        if (! identicalBits (a, b, c, 0, a.getNumSamples()))
            return false;

    return true;
}

class RenderFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = e2e::scratchFolder().getNonexistentChildFile ("nonfinite", "", false);
        ASSERT_TRUE (folder.createDirectory());
    }

    void TearDown() override { folder.deleteRecursively(); }

    // Renders the buffer through the plug-in with the given settings; the output as read back.
    juce::AudioBuffer<float> render (const juce::AudioBuffer<float>& input, const std::vector<std::string>& sets)
    {
        const auto in = folder.getChildFile ("in.wav");
        const auto out = folder.getChildFile ("out.wav");
        juce::String error, warning;
        juce::AudioBuffer<float> output;
        EXPECT_TRUE (WavFile::write (in, input, rate, error)) << error;

        std::vector<std::string> args { "render", e2e::pluginPath(), "--in", in.getFullPathName().toStdString(),
                                        "--out", out.getFullPathName().toStdString() };
        for (const auto& s : sets)
        {
            args.push_back ("--set");
            args.push_back (s);
        }

        const auto result = e2e::runHost (args);
        EXPECT_EQ (result.exitCode, 0) << result.err;
        double outRate = 0.0;
        EXPECT_TRUE (WavFile::read (out, output, outRate, error, warning)) << error;
        out.deleteFile();
        return output;
    }

    juce::File folder;
};

class NonFiniteInput : public RenderFolder, public ::testing::WithParamInterface<Case>
{
};

using NonFiniteBypass = RenderFolder;
}

TEST_P (NonFiniteInput, NeverReachesTheOutputWhileTheEffectProcesses)
{
    const auto [placement, ampChannel] = GetParam();
    const auto signal = e2e::testSignal (placement == Placement::OneSample ? 1 : 2, length, rate);
    const auto zeroed = withBadSamples (signal, placement, 0.0f);

    // Full input volume (gain 2) and half dry: a huge sample meets the input gain and is heard
    // through the dry path as well as through the chain.
    const auto settings = [&] (int channel, const char* factor) {
        return std::vector<std::string> { "ZBQX_000100=" + std::to_string (channel), std::string ("ZBQX_000810=") + factor,
                                          "ZBQX_000010=1", "ZBQX_000800=0.5" };
    };

    juce::AudioBuffer<float> references[4];

    for (int k = 0; k < 4; ++k)
    {
        SCOPED_TRACE (std::string ("oversampling ") + factorValues[k]);
        const auto reference = render (zeroed, settings (ampChannel, factorValues[k]));
        ASSERT_EQ (reference.getNumSamples(), length);
        ASSERT_EQ (e2e::firstNonFinite (reference), -1);
        // The effect processed the file: no copy of it and no silence.
        EXPECT_FALSE (identicalBits (reference, zeroed));
        EXPECT_GT (reference.getMagnitude (0, length / 2, length / 2), 0.01f);
        references[k] = reference;

        for (const float value : badValues)
        {
            SCOPED_TRACE ("bad value " + juce::String (value).toStdString());
            const auto output = render (withBadSamples (signal, placement, value), settings (ampChannel, factorValues[k]));
            ASSERT_EQ (output.getNumSamples(), length);
            EXPECT_EQ (e2e::firstNonFinite (output), -1);

            if (! std::isfinite (value))
            {
                // It entered as 0 on every path: the render of the file with 0 in its place.
                EXPECT_TRUE (identicalBits (output, reference));
                continue;
            }

            // A huge finite sample is processed as it is: nothing changes before it, it is heard
            // where it comes, and over the last 0.1 s the output has settled back close to the
            // reference (measured against the reference's own level there).
            const int lateStart = length - (int) (rate * 0.1);
            float deviation = 0.0f, late = 0.0f, lateLevel = 0.0f;
            for (int c = 0; c < output.getNumChannels(); ++c)
            {
                EXPECT_TRUE (identicalBits (output, reference, c, 0, badStart)) << "channel " << c;
                for (int i = badStart; i < length; ++i)
                {
                    const float d = std::abs (output.getSample (c, i) - reference.getSample (c, i));
                    deviation = std::max (deviation, d);
                    if (i >= lateStart)
                    {
                        late = std::max (late, d);
                        lateLevel = std::max (lateLevel, std::abs (reference.getSample (c, i)));
                    }
                }
            }
            EXPECT_GT (deviation, 1.0f);
            EXPECT_LT (late, 0.1f * lateLevel);

            // The other channel of a stereo file never sees it.
            if (placement == Placement::OneChannel)
            {
                EXPECT_TRUE (identicalBits (output, reference, 1, 0, length));
            }
        }
    }

    // Each factor sounds different: the setting took effect.
    for (int k = 1; k < 4; ++k)
        EXPECT_FALSE (identicalBits (references[k], references[0])) << "oversampling " << factorValues[k];
    // And so does the channel.
    EXPECT_FALSE (identicalBits (render (zeroed, settings (1 - ampChannel, factorValues[0])), references[0]));
}

INSTANTIATE_TEST_SUITE_P (Table, NonFiniteInput,
                          ::testing::Values (Case { Placement::OneSample, 0 }, Case { Placement::OneSample, 1 },
                                             Case { Placement::Block, 0 }, Case { Placement::Block, 1 },
                                             Case { Placement::OneChannel, 0 }, Case { Placement::OneChannel, 1 }),
                          [] (const ::testing::TestParamInfo<Case>& info) { return caseName (info.param); });

TEST_F (NonFiniteBypass, PassesTheInputThroughUntouched)
{
    auto input = e2e::testSignal (2, length, rate);
    input.setSample (0, badStart, badValues[0]);
    input.setSample (1, badStart + 1, badValues[1]);
    input.setSample (0, badStart + 2, badValues[2]);
    input.setSample (1, badStart + 3, badValues[3]);

    // The on/off switch at Off, and the host's bypass.
    for (const char* bypass : { "ZBQX_000000=0", "MasterBypassID=1" })
    {
        const auto output = render (input, { bypass, "ZBQX_000810=1" });
        EXPECT_TRUE (identicalBits (output, input)) << bypass;
    }
}
