// Rates a host may announce, sensible or not: the model runs at the nearest rate it is made for
// (1,000 to 768,000 Hz), a rate that is no number leaves the rate as it was, and no sample that
// comes out is anything but a finite number, through the switch's fades included.
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
constexpr int blockSize = 256;

// Blocks of a test signal with the switch turned off and on again halfway, both channels in a row.
std::vector<float> renderWithSwitchFades (ZemplarBrosnaQXAudioProcessor& p)
{
    std::vector<float> out;
    const auto signal = testSignal (blockSize);

    for (int block = 0; block < 24; ++block)
    {
        if (block == 8)
            p.onBypass->setValueNotifyingHost (0.0f);
        if (block == 14)
            p.onBypass->setValueNotifyingHost (1.0f);

        const auto b = runBlock (p, { signal, signal });

        for (int ch = 0; ch < 2; ++ch)
        {
            const auto c = channelOf (b, ch);
            out.insert (out.end(), c.begin(), c.end());
        }
    }

    return out;
}

std::vector<float> renderAt (double rate, double firstRate = 0.0)
{
    ZemplarBrosnaQXAudioProcessor p;
    p.setNonRealtime (true);

    if (firstRate > 0.0)
        p.prepareToPlay (firstRate, blockSize);

    p.prepareToPlay (rate, blockSize);
    return renderWithSwitchFades (p);
}
} // namespace

TEST (SampleRate, AnyAnnouncedRateRunsAtAUsableRateAndGivesOnlyFiniteSamples)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();

    struct Case
    {
        double announced;
        double before;   // a rate announced first, 0 for none
        float runsAt;
    };

    const Case cases[] = {
        { 0.0, 0.0, 1000.0f },        { 1.0, 0.0, 1000.0f },       { 100.0, 0.0, 1000.0f },
        { 222.0, 0.0, 1000.0f },      { 999.9, 0.0, 1000.0f },     { -1.0, 0.0, 1000.0f },
        { -inf, 0.0, 1000.0f },       { 1e9, 0.0, 768000.0f },     { inf, 0.0, 768000.0f },
        { 1e300, 0.0, 768000.0f },    { nan, 0.0, 44100.0f },      { nan, 48000.0, 48000.0f },
        { 1000.0, 0.0, 1000.0f },     { 768000.0, 0.0, 768000.0f }, { 48000.0, 0.0, 48000.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("announced " + std::to_string (c.announced) + " after " + std::to_string (c.before));

        ZemplarBrosnaQXAudioProcessor p;
        p.setNonRealtime (true);

        if (c.before > 0.0)
            p.prepareToPlay (c.before, blockSize);

        p.prepareToPlay (c.announced, blockSize);
        EXPECT_EQ (p.preamp.getSampleRate(), c.runsAt);
        EXPECT_GT (MQXPreamp::onOffFadeLength (p.preamp.getSampleRate()), 0);

        const auto out = renderWithSwitchFades (p);
        float peak = 0.0f;
        bool finite = true;

        for (auto s : out)
        {
            finite = finite && std::isfinite (s);
            peak = std::max (peak, std::abs (s));
        }

        EXPECT_TRUE (finite);
        EXPECT_GT (peak, 1.0e-3f) << "nothing was played";

        // Played exactly as at the rate it runs at.
        EXPECT_EQ (out, renderAt ((double) c.runsAt, c.before)) << "not the sound of " << c.runsAt << " Hz";
    }
}

TEST (SampleRate, TheModelItselfRefusesWhatItCannotRunAt)
{
    MQXPreamp model;
    struct Case { float requested; float runsAt; };
    const Case cases[] = { { 0.0f, 1000.0f },      { -5.0f, 1000.0f },
                           { std::numeric_limits<float>::quiet_NaN(), 1000.0f },
                           { 3.0e9f, 768000.0f },  { std::numeric_limits<float>::infinity(), 768000.0f },
                           { 96000.0f, 96000.0f }, { std::numeric_limits<float>::quiet_NaN(), 96000.0f } };

    for (const auto& c : cases)
    {
        model.setSampleRate (c.requested);
        EXPECT_EQ (model.getSampleRate(), c.runsAt) << c.requested;
    }
}
