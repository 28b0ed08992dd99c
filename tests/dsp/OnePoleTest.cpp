/*
 * Checks a one-pole filter that is set up with a sample rate and a cutoff, then update(), and runs
 * one sample at a time, in place, through lowpass or highpass calls in mono or stereo. The cases
 * cover the coefficients update() derives, the response at the cutoff and at DC, the behaviour
 * before any update(), the independence of the stereo channels, clearing the state, and how
 * impulse tails and tiny inputs are flushed to exact zeros rather than left subnormal.
 */
#include "OnePole.h"
#include "ToneMeasure.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace
{
// Exposes the filter's protected coefficients; the pole is read as the negated feedback
// coefficient a1.
struct ProbeOnePole : OnePole
{
    double pole() const { return -a1; }
    double gain() const { return b0; }
};
} // namespace

TEST (OnePole, PoleFromCutoffAndRate)
{
    struct Case
    {
        float hz;
        double x;
    };
    // Each case pairs a cutoff at 44100 Hz with its expected pole, and the input gain must be one
    // minus that pole.
    for (const auto& c : { Case { 12656.0f, 0.164775 }, Case { 10.0f, 0.998576 } })
    {
        ProbeOnePole f;
        f.setSampleRate (44100.0f);
        f.setCutoff (c.hz);
        f.update();
        EXPECT_NEAR (f.pole(), c.x, 5e-7) << c.hz;
        EXPECT_NEAR (f.gain(), 1.0 - c.x, 5e-7) << c.hz;
    }
}

TEST (OnePole, LowpassIsThreeDecibelsDownAtLowCutoff)
{
    OnePole f;
    f.setSampleRate (44100.0f);
    f.setCutoff (100.0f);
    f.update();
    std::vector<double> out;
    // The first second lets the start-up transient die away before the tone's amplitude is
    // measured over the next second; at the cutoff a one-pole lowpass sits near -3.01 dB.
    const int settle = 44100, measure = 44100;
    for (int i = 0; i < settle + measure; ++i)
    {
        double s = std::sin (2.0 * 3.14159265358979323846 * 100.0 * i / 44100.0);
        f.processMono (&s);
        if (i >= settle)
            out.push_back (s);
    }
    EXPECT_NEAR (toDecibels (toneAmplitude (out, 100.0 / 44100.0)), -3.01, 0.05);
}

TEST (OnePole, ConstantPassesLowpassAndIsRemovedByHighpass)
{
    OnePole low, high;
    for (auto* f : { &low, &high })
    {
        f->setSampleRate (44100.0f);
        f->setCutoff (10.0f);
        f->update();
    }
    double l = 0.0, h = 0.0;
    // The input is rewritten to 0.7 on every sample because processing overwrites it; after 200000
    // samples at a 10 Hz cutoff the lowpass holds the constant and the highpass has removed it.
    for (int i = 0; i < 200000; ++i)
    {
        l = 0.7;
        h = 0.7;
        low.processMono (&l);
        high.processHighpassMono (&h);
    }
    EXPECT_NEAR (l, 0.7, 1e-9);
    EXPECT_NEAR (h, 0.0, 1e-9);
}

// Only setCutoff is called, never update(), so the coefficients keep their initial values: the
// lowpass gives exact zeros while the highpass returns its input unchanged, in mono and in stereo.
// The name checked is the one the base module reports.
TEST (OnePole, WithoutUpdateLowpassOutputsZeroAndHighpassPassesInput)
{
    OnePole f;
    EXPECT_EQ (std::string (f.getName()), "ModuleBase");
    f.setCutoff (1000.0f);
    for (double x : { 1.0, -0.25, 0.5 })
    {
        double l = x, h = x, sl = x, sr = -x, hl = x, hr = -x;
        f.processMono (&l);
        f.processHighpassMono (&h);
        f.processStereo (&sl, &sr);
        f.processHighpassStereo (&hl, &hr);
        EXPECT_EQ (l, 0.0);
        EXPECT_EQ (h, x);
        EXPECT_EQ (sl, 0.0);
        EXPECT_EQ (sr, 0.0);
        EXPECT_EQ (hl, x);
        EXPECT_EQ (hr, -x);
    }
}

TEST (OnePole, StereoRunsTwoIndependentChannels)
{
    OnePole stereo, left, right;
    for (auto* f : { &stereo, &left, &right })
    {
        f->setSampleRate (48000.0f);
        f->setCutoff (1801.0f);
        f->update();
    }
    std::mt19937 rng (11);
    std::uniform_real_distribution<double> dist (-1.0, 1.0);
    // Even iterations run the lowpass and odd ones the highpass on the same objects, so the stereo
    // filter must match two mono filters to the bit even when the two modes alternate.
    for (int i = 0; i < 1000; ++i)
    {
        double l = dist (rng), r = dist (rng), ml = l, mr = r;
        if (i % 2 == 0)
        {
            stereo.processStereo (&l, &r);
            left.processMono (&ml);
            right.processMono (&mr);
        }
        else
        {
            stereo.processHighpassStereo (&l, &r);
            left.processHighpassMono (&ml);
            right.processHighpassMono (&mr);
        }
        ASSERT_EQ (l, ml);
        ASSERT_EQ (r, mr);
    }
}

TEST (OnePole, ClearStateForgetsHistory)
{
    OnePole f;
    f.setSampleRate (44100.0f);
    f.setCutoff (1000.0f);
    f.update();
    double s = 1.0;
    f.processMono (&s);
    // The first output from a fresh state; after clearState the same input must give it again
    // exactly.
    const double first = s;
    f.clearState();
    s = 1.0;
    f.processMono (&s);
    EXPECT_EQ (s, first);
}

TEST (OnePole, ImpulseTailsFallToFlushLevelWithoutSubnormals)
{
    for (float hz : { 10.0f, 1801.0f, 12656.0f, 16000.0f })
        for (float rate : { 44100.0f, 352800.0f })
            for (bool highpass : { false, true })
            {
                OnePole f;
                f.setSampleRate (rate);
                f.setCutoff (hz);
                f.update();
                double s = 1.0, tail = 0.0;
                const int length = 500000;
                // A unit impulse followed by zeros: no output may be subnormal, and the last 1000
                // must stay below 1e-30, across four cutoffs, rates up to 352800 Hz and both
                // modes.
                for (int i = 0; i < length; ++i)
                {
                    if (highpass)
                        f.processHighpassMono (&s);
                    else
                        f.processMono (&s);
                    ASSERT_FALSE (isSubnormal (s)) << hz << " Hz at " << rate << " sample " << i;
                    if (i >= length - 1000)
                        tail = std::max (tail, std::abs (s));
                    s = 0.0;
                }
                EXPECT_LT (tail, 1e-30) << hz << " Hz at " << rate << (highpass ? " highpass" : " lowpass");
            }
}

TEST (OnePole, InputsFarBelowFlushLevelGiveExactZeros)
{
    OnePole f;
    f.setSampleRate (44100.0f);
    f.setCutoff (10.0f);
    f.update();
    for (double tiny : { 1e-300, 1e-200, 1e-60 })
        for (int i = 0; i < 100; ++i)
        {
            // One tiny impulse and then zeros: the lowpass must give exact zeros throughout, and
            // the highpass the impulse's magnitude on the first sample and exact zeros after it.
            double l = i == 0 ? tiny : 0.0, h = l;
            f.processMono (&l);
            f.processHighpassMono (&h);
            ASSERT_EQ (l, 0.0) << tiny;
            ASSERT_EQ (std::abs (h), i == 0 ? tiny : 0.0) << tiny;
        }
}
