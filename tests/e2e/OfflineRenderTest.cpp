// Offline renders: every setting, the oversampling factor included, is heard at its full level
// from the first sample, whether it comes from --set or from a state file, and transitions
// land at the same sample on every run.

#include "E2eSupport.h"
#include "SameSamples.h"
#include "WavFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <complex>
#include <string>
#include <thread>
#include <vector>

namespace
{
juce::AudioBuffer<float> sine (double frequency, double rate, int length, float level)
{
    juce::AudioBuffer<float> buffer (1, length);

    for (int i = 0; i < length; ++i)
        buffer.setSample (0, i, level * (float) std::sin (2.0 * juce::MathConstants<double>::pi * frequency * i / rate));

    return buffer;
}

juce::AudioBuffer<float> readWav (const juce::File& file)
{
    juce::AudioBuffer<float> buffer;
    double rate = 0.0;
    juce::String error, warning;
    EXPECT_TRUE (WavFile::read (file, buffer, rate, error, warning)) << error;
    return buffer;
}

// The longest run of exact zeros in any channel.
int longestSilence (const juce::AudioBuffer<float>& buffer)
{
    int longest = 0;

    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        int run = 0;

        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            run = buffer.getSample (c, i) == 0.0f ? run + 1 : 0;
            longest = std::max (longest, run);
        }
    }

    return longest;
}

// Power outside the harmonics of the fundamental (and DC), over the power of everything,
// from a Hann-windowed FFT of one stretch of channel 0.
double nonHarmonicShare (const juce::AudioBuffer<float>& buffer, int from, double fundamental, double rate)
{
    constexpr int n = 16384;
    std::vector<std::complex<double>> x (n);

    for (int i = 0; i < n; ++i)
    {
        const double w = 0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * i / n);
        x[(size_t) i] = w * buffer.getSample (0, from + i);
    }

    for (int i = 1, j = 0; i < n; ++i)
    {
        int bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap (x[(size_t) i], x[(size_t) j]);
    }

    for (int len = 2; len <= n; len <<= 1)
    {
        const auto step = std::polar (1.0, -2.0 * juce::MathConstants<double>::pi / len);

        for (int i = 0; i < n; i += len)
        {
            std::complex<double> w (1.0);

            for (int k = 0; k < len / 2; ++k, w *= step)
            {
                const auto u = x[(size_t) (i + k)];
                const auto v = x[(size_t) (i + k + len / 2)] * w;
                x[(size_t) (i + k)] = u + v;
                x[(size_t) (i + k + len / 2)] = u - v;
            }
        }
    }

    const double binWidth = rate / n;
    double total = 0.0, other = 0.0;

    for (int b = 0; b <= n / 2; ++b)
    {
        const double power = std::norm (x[(size_t) b]);
        const double f = b * binWidth;
        const double harmonic = std::round (f / fundamental) * fundamental;
        total += power;

        if (std::abs (f - harmonic) > 8.0 * binWidth)
            other += power;
    }

    return other / total;
}

// How far, in dB, the level of any 10 ms window of channel 0 strays from the level of the
// last half second, once the first 20 ms (the filters' onset) are past.
double largestLevelStray (const juce::AudioBuffer<float>& buffer, double rate)
{
    const int window = (int) (rate * 0.01);
    const int length = buffer.getNumSamples();
    const int steadyLength = (int) (rate * 0.5);
    const double steady = buffer.getRMSLevel (0, length - steadyLength, steadyLength);
    double largest = 0.0;

    for (int start = (int) (rate * 0.02); start + window <= length; start += window)
    {
        const double level = std::max ((double) buffer.getRMSLevel (0, start, window), 1e-9);
        largest = std::max (largest, std::abs (20.0 * std::log10 (level / steady)));
    }

    return largest;
}

const double factorValues[] = { 0.0, 1.0 / 3.0, 2.0 / 3.0, 1.0 };
}

TEST (OfflineRender, EveryOversamplingFactorIsHeardFromTheFirstSample)
{
    const double rate = 44100.0;
    const auto folder = e2e::scratchFolder().getNonexistentChildFile ("factors", "", false);
    ASSERT_TRUE (folder.createDirectory());
    const auto input = sine (5000.0, rate, (int) rate, 0.5f);
    juce::String error;
    ASSERT_TRUE (WavFile::write (folder.getChildFile ("in.wav"), input, rate, error)) << error;

    const auto path = [&] (const juce::String& name) { return folder.getChildFile (name).getFullPathName().toStdString(); };
    double share[4] = {};

    for (int k = 0; k < 4; ++k)
    {
        const auto value = juce::String (factorValues[k], 5).toStdString();
        const auto set = e2e::runHost ({ "render", e2e::pluginPath(), "--in", path ("in.wav"), "--out", path ("set.wav"),
                                         "--set", "ZBQX_000100=1", "--set", "ZBQX_000300=0.9", "--set",
                                         "ZBQX_000810=" + value, "--state-out", path ("state.json") });
        ASSERT_EQ (set.exitCode, 0) << set.err;
        const auto restored = e2e::runHost ({ "render", e2e::pluginPath(), "--in", path ("in.wav"), "--out",
                                              path ("restored.wav"), "--state-in", path ("state.json") });
        ASSERT_EQ (restored.exitCode, 0) << restored.err;

        const auto fromSet = readWav (folder.getChildFile ("set.wav"));
        const auto fromState = readWav (folder.getChildFile ("restored.wav"));
        ASSERT_EQ (fromSet.getNumSamples(), input.getNumSamples());
        EXPECT_TRUE (sameSamples (fromSet, fromState)) << "factor index " << k;

        // The input never rests, so no 10 ms of the output may either, and a steady input
        // gives a steady output: no fade at the start.
        const int window = (int) (rate * 0.01);

        for (int start = 0; start + window <= fromSet.getNumSamples(); start += window)
            ASSERT_GT (fromSet.getMagnitude (0, start, window), 1e-4f) << "factor index " << k << ", silent at " << start;

        EXPECT_LT (largestLevelStray (fromSet, rate), 1.0) << "factor index " << k << " by --set";
        EXPECT_LT (largestLevelStray (fromState, rate), 1.0) << "factor index " << k << " by --state-in";

        share[k] = nonHarmonicShare (fromSet, 8192, 5000.0, rate);
    }

    // Oversampling keeps the distortion's products above Nyquist from folding back.
    EXPECT_GT (10.0 * std::log10 (share[0] / share[3]), 20.0) << share[0] << " vs " << share[3];
}

namespace
{
struct StartCase
{
    const char* name;
    std::vector<std::string> sets;
    bool bypassed;
};

const StartCase startCases[] = {
    { "Clean at 8x", { "ZBQX_000100=0", "ZBQX_000810=1" }, false },
    { "Drive knobs at 2x", { "ZBQX_000100=1", "ZBQX_000300=0.9", "ZBQX_000600=0.8", "ZBQX_000810=0.33333" }, false },
    { "volume and dry/wet at 4x", { "ZBQX_000010=0.8", "ZBQX_000800=0.5", "ZBQX_000810=0.66667" }, false },
    { "Clean, quiet, at 1x", { "ZBQX_000100=0", "ZBQX_000010=0.2", "ZBQX_000200=0.9" }, false },
    { "switched off at 8x", { "ZBQX_000000=0", "ZBQX_000810=1" }, true },
};
}

TEST (OfflineRender, OtherSettingsHoldFromTheFirstSample)
{
    const double rate = 44100.0;
    const auto folder = e2e::scratchFolder().getNonexistentChildFile ("settings", "", false);
    ASSERT_TRUE (folder.createDirectory());
    juce::String error;
    ASSERT_TRUE (WavFile::write (folder.getChildFile ("in.wav"), sine (5000.0, rate, (int) rate, 0.5f), rate, error)) << error;
    const auto input = readWav (folder.getChildFile ("in.wav"));
    const auto path = [&] (const juce::String& name) { return folder.getChildFile (name).getFullPathName().toStdString(); };

    for (const auto& c : startCases)
    {
        std::vector<std::string> args { "render", e2e::pluginPath(), "--in", path ("in.wav"), "--out", path ("set.wav"),
                                        "--state-out", path ("state.json") };

        for (const auto& set : c.sets)
            args.insert (args.end(), { "--set", set });

        const auto set = e2e::runHost (args);
        ASSERT_EQ (set.exitCode, 0) << c.name << ": " << set.err;
        const auto restored = e2e::runHost ({ "render", e2e::pluginPath(), "--in", path ("in.wav"), "--out",
                                              path ("restored.wav"), "--state-in", path ("state.json") });
        ASSERT_EQ (restored.exitCode, 0) << c.name << ": " << restored.err;

        for (const auto& file : { "set.wav", "restored.wav" })
        {
            const auto output = readWav (folder.getChildFile (file));
            ASSERT_EQ (output.getNumSamples(), input.getNumSamples()) << c.name << ", " << file;

            if (c.bypassed)
                EXPECT_TRUE (sameSamples (output, input)) << c.name << ", " << file;
            else
                EXPECT_LT (largestLevelStray (output, rate), 1.0) << c.name << ", " << file;
        }
    }
}

namespace
{
// An offline render through the instance: an oversampling change, then the effect switched
// off and on again. pauseMs stalls after every block while the transitions run, as a busy
// machine would, so that message-thread timers fall at other places in the audio.
juce::AudioBuffer<float> renderTransitions (const juce::AudioBuffer<float>& input, int blockSize, int pauseMs)
{
    e2e::LoadedEffect effect (48000.0, 2);

    if (effect.instance == nullptr)
        return {};

    EXPECT_EQ (effect.instance->setOffline (true), 0);
    const int length = input.getNumSamples();
    juce::AudioBuffer<float> output (2, length);
    const float* in[2];
    float* out[2];
    int block = 0;

    for (int start = 0; start < length; start += blockSize, ++block)
    {
        if (block == 10)
        {
            EXPECT_EQ (effect.instance->setParameter ("ZBQX_000810", 1.0), 0);
        }
        if (block == 80)
        {
            EXPECT_EQ (effect.instance->setParameter ("ZBQX_000000", 0.0), 0);
        }
        if (block == 100)
        {
            EXPECT_EQ (effect.instance->setParameter ("ZBQX_000000", 1.0), 0);
        }

        for (int c = 0; c < 2; ++c)
        {
            in[c] = input.getReadPointer (c, start);
            out[c] = output.getWritePointer (c, start);
        }

        effect.instance->process (in, out, std::min (blockSize, length - start));

        if (pauseMs > 0 && block >= 10 && block < 120)
            std::this_thread::sleep_for (std::chrono::milliseconds (pauseMs));
    }

    return output;
}
}

TEST (OfflineRender, TransitionsLandAtTheSameSampleWhateverTheTiming)
{
    const int blockSize = 512;
    const auto input = e2e::testSignal (2, 48000 * 3, 48000.0);
    const auto first = renderTransitions (input, blockSize, 0);
    const auto second = renderTransitions (input, blockSize, 0);
    const auto stalled = renderTransitions (input, blockSize, 50);

    ASSERT_EQ (first.getNumSamples(), input.getNumSamples());
    EXPECT_TRUE (sameSamples (first, second));
    EXPECT_TRUE (sameSamples (first, stalled)) << "a slow message thread must not move the transitions";

    // The change to 8x fades out and in again within the render; silence between the fades
    // lasts at most the rest of the block in which the fade out ended.
    EXPECT_LE (longestSilence (first), blockSize + 1);
    EXPECT_GT (first.getMagnitude (0, input.getNumSamples() - 4800, 4800), 1e-3f);
}
