// Audio through the whole host path: parameters reaching the amp model, the master bypass,
// automation while rendering, and renders at every block size and rate a session may use.

#include "E2eSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
bool identical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int from = 0, int to = -1)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;

    if (to < 0)
        to = a.getNumSamples();

    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = from; i < to; ++i)
            if (a.getSample (c, i) != b.getSample (c, i))
                return false;

    return true;
}

double rms (const juce::AudioBuffer<float>& buffer, int from, int to)
{
    double sum = 0.0;

    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = from; i < to; ++i)
            sum += (double) buffer.getSample (c, i) * buffer.getSample (c, i);

    return std::sqrt (sum / std::max (1, (to - from) * buffer.getNumChannels()));
}

juce::AudioBuffer<float> renderFresh (double rate, int channels, int blockSize, const juce::AudioBuffer<float>& input,
                                      const std::vector<std::pair<std::string, double>>& settings = {})
{
    e2e::LoadedEffect effect (rate, channels);

    if (effect.instance == nullptr)
        return {};

    for (const auto& [id, value] : settings)
        EXPECT_EQ (effect.instance->setParameter (id, value), 0) << id;

    return e2e::render (*effect.instance, input, blockSize);
}
}

TEST (Render, ProcessesTheSignal)
{
    const auto input = e2e::testSignal (2, 24000, 48000.0);
    const auto output = renderFresh (48000.0, 2, 512, input);

    ASSERT_EQ (output.getNumSamples(), input.getNumSamples());
    EXPECT_EQ (e2e::firstNonFinite (output), -1);
    EXPECT_GT (rms (output, 0, output.getNumSamples()), 1e-4);
    EXPECT_FALSE (identical (output, input)) << "the factory program must change the sound";
}

TEST (Render, ParameterSetThroughTheHostReachesTheAmpModel)
{
    const auto input = e2e::testSignal (2, 24000, 48000.0);
    const auto factory = renderFresh (48000.0, 2, 512, input);

    struct Case
    {
        const char* id;
        double value;
    };

    // Drive gain, drive level, the channel switch and the dry/wet share all change the sound.
    const Case cases[] = { { "ZBQX_000300", 0.9 }, { "ZBQX_000600", 0.9 }, { "ZBQX_000100", 0.0 }, { "ZBQX_000800", 0.0 } };

    for (const auto& c : cases)
    {
        // A bounce: a channel switch is prepared at the first block start, not whenever the
        // amp model's worker comes round during a render faster than real time.
        e2e::LoadedEffect effect (48000.0, 2);
        ASSERT_NE (effect.instance, nullptr);
        ASSERT_EQ (effect.instance->setOffline (true), 0);
        ASSERT_EQ (effect.instance->setParameter (c.id, c.value), 0);
        EXPECT_FLOAT_EQ ((float) effect.instance->parameterValue (c.id), (float) c.value) << c.id;

        const auto changed = e2e::render (*effect.instance, input, 512);
        EXPECT_EQ (e2e::firstNonFinite (changed), -1);
        EXPECT_FALSE (identical (changed, factory)) << c.id;
    }
}

TEST (Render, MasterBypassPassesTheInputUntouched)
{
    for (int channels : { 1, 2 })
    {
        const auto input = e2e::testSignal (channels, 12000, 48000.0);
        const auto output = renderFresh (48000.0, channels, 512, input, { { "MasterBypassID", 1.0 } });
        EXPECT_TRUE (identical (output, input)) << channels << " channel(s)";
    }
}

TEST (Render, AutomationDuringARenderIsApplied)
{
    const int length = 48000, changeAt = 24064; // a block boundary at 512
    const auto input = e2e::testSignal (2, length, 48000.0);
    const auto steady = renderFresh (48000.0, 2, 512, input);

    e2e::LoadedEffect effect (48000.0, 2);
    ASSERT_NE (effect.instance, nullptr);
    juce::AudioBuffer<float> automated (2, length);
    const float* in[2];
    float* out[2];

    for (int start = 0; start < length; start += 512)
    {
        if (start == changeAt)
        {
            ASSERT_EQ (effect.instance->setParameter ("ZBQX_000800", 0.0), 0); // fully dry from here on
        }

        for (int c = 0; c < 2; ++c)
        {
            in[c] = input.getReadPointer (c, start);
            out[c] = automated.getWritePointer (c, start);
        }

        effect.instance->process (in, out, std::min (512, length - start));
    }

    EXPECT_TRUE (identical (automated, steady, 0, changeAt)) << "nothing may change before the automation point";
    EXPECT_FALSE (identical (automated, steady, changeAt, length));

    // Fully dry, the end of the render is the input again (the dry path is aligned, so compare levels).
    EXPECT_NEAR (rms (automated, length - 4800, length), rms (input, length - 4800, length),
                 0.05 * rms (input, length - 4800, length));
}

// Every block size and session rate: finite, and two renders of the same input identical.
struct RenderCase
{
    double rate;
    int blockSize;
    int channels;
};

void PrintTo (const RenderCase& c, std::ostream* os)
{
    *os << c.rate << " Hz, block " << c.blockSize << ", " << c.channels << " channel(s)";
}

class RenderMatrix : public ::testing::TestWithParam<RenderCase>
{
};

TEST_P (RenderMatrix, FiniteAndDeterministic)
{
    const auto [rate, blockSize, channels] = GetParam();
    const int length = std::max (3 * 4096, (int) (rate * 0.1));
    const auto input = e2e::testSignal (channels, length, rate);

    const auto first = renderFresh (rate, channels, blockSize, input, { { "ZBQX_000300", 0.6 } });
    const auto second = renderFresh (rate, channels, blockSize, input, { { "ZBQX_000300", 0.6 } });

    ASSERT_EQ (first.getNumSamples(), length);
    EXPECT_EQ (e2e::firstNonFinite (first), -1);
    EXPECT_GT (rms (first, 0, length), 1e-4);
    EXPECT_TRUE (identical (first, second));
}

std::vector<RenderCase> renderCases()
{
    std::vector<RenderCase> cases;

    for (int channels : { 1, 2 })
    {
        for (int block : { 1, 7, 64, 512, 1024, 4096 })
            cases.push_back ({ 48000.0, block, channels });

        for (double rate : { 44100.0, 88200.0, 96000.0, 192000.0 })
            cases.push_back ({ rate, 512, channels });

        cases.push_back ({ 192000.0, 4096, channels });
        cases.push_back ({ 44100.0, 7, channels });
    }

    return cases;
}

INSTANTIATE_TEST_SUITE_P (BlocksRatesChannels, RenderMatrix, ::testing::ValuesIn (renderCases()),
                          [] (const ::testing::TestParamInfo<RenderCase>& info)
                          {
                              return std::to_string ((int) info.param.rate) + "Hz_block" + std::to_string (info.param.blockSize)
                                   + (info.param.channels == 1 ? "_mono" : "_stereo");
                          });

TEST (Render, BlockSizeDoesNotChangeTheResultBeyondRounding)
{
    // The same session rendered in different block sizes: the framework prepares again for
    // longer blocks, but the sound stays the sound.
    const auto input = e2e::testSignal (2, 16384, 48000.0);
    const auto reference = renderFresh (48000.0, 2, 512, input);

    for (int block : { 64, 4096 })
    {
        const auto other = renderFresh (48000.0, 2, block, input);
        ASSERT_EQ (other.getNumSamples(), reference.getNumSamples());
        double maxDiff = 0.0;

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < other.getNumSamples(); ++i)
                maxDiff = std::max (maxDiff, (double) std::abs (other.getSample (c, i) - reference.getSample (c, i)));

        EXPECT_LT (maxDiff, 1e-3) << "block " << block;
    }
}

TEST (Render, NoLatencyIsReportedAtAnyOversamplingFactor)
{
    // The dry path is aligned inside the effect; a latency reported to the host would make it
    // shift the track against the others.
    const double factorValues[] = { 0.0, 1.0 / 3.0, 2.0 / 3.0, 1.0 };

    for (double rate : { 44100.0, 96000.0 })
    {
        const auto input = e2e::testSignal (2, 4096, rate);

        for (int k = 0; k < 4; ++k)
        {
            SCOPED_TRACE (std::to_string ((int) rate) + " Hz, factor index " + std::to_string (k));
            e2e::LoadedEffect effect (rate, 2);
            ASSERT_NE (effect.instance, nullptr);
            auto& instance = *effect.instance;

            // Set by automation, then reloaded as a reopened project reloads it.
            ASSERT_EQ (instance.setParameter ("ZBQX_000810", factorValues[k]), 0);
            EXPECT_NEAR (instance.parameterValue ("ZBQX_000810"), factorValues[k], 1e-6);
            e2e::render (instance, input, 512);
            EXPECT_EQ (instance.signalLatency(), 0) << "after automation";

            std::vector<ChunkData> chunks;
            std::string error;
            ASSERT_TRUE (instance.saveChunks (chunks, error)) << error;

            for (const auto& chunk : chunks)
                ASSERT_EQ (instance.restoreChunk (chunk), 0);

            EXPECT_NEAR (instance.parameterValue ("ZBQX_000810"), factorValues[k], 1e-6);
            e2e::render (instance, input, 2048);
            EXPECT_EQ (instance.signalLatency(), 0) << "after the state was restored";
        }
    }
}
