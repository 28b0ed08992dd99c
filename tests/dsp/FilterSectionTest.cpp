/*
 * Tests the sections that turn analog transfer functions into digital difference equations.
 * SZBase1s takes new coefficients at once, while ModSZBase1y and ModSZBase3y store them as targets
 * and glide linearly to them after prepareRamp, over a sample count set by the rate. Probe
 * subclasses read the coefficients in use, and hand-written recursions check outputs bit for bit,
 * including the 1e-20 flush, full-precision history and float-rounded output for the gliding
 * sections. The tests call setSampleRate, then setAnalogCoefficients, then prepareRamp at a block
 * start, and then process samples; each processed sample advances a glide one step.
 */
#include "ModSZBase1y.h"
#include "ModSZBase3y.h"
#include "SZBase1s.h"
#include "ToneMeasure.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace
{
// Exposes the coefficients the difference equation uses at this moment.
struct Probe1y : ModSZBase1y
{
    // Three values in the order a1 b0 b1, the same order firstOrderTargets returns, so whole
    // vectors compare with ==.
    std::vector<double> current() const { return { coefficients.current, coefficients.current + 3 }; }
};

struct Probe3y : ModSZBase3y
{
    // Seven values: a1 a2 a3 b0 b1 b2 b3.
    std::vector<double> current() const { return { coefficients.current, coefficients.current + 7 }; }
};

struct Probe1s : SZBase1s
{
    // Built from named fields in the same a1 b0 b1 order as the gliding probe.
    std::vector<double> current() const { return { a1, b0, b1 }; }
};

// First-order transform written out by hand: (q0 + q1 s) / (p0 + p1 s) with K = 2 fs.
std::vector<double> firstOrderTargets (const double* den, const double* num, double rate)
{
    const double k = 2.0 * rate;
    // Everything is divided by a0, so it is never stored; e.g. lowpassDen at 44100 Hz: K = 88200,
    // a0 = 1 + 88.2 = 89.2, a1 = (1 - 88.2) / 89.2 ≈ -0.9776.
    const double a0 = den[0] + k * den[1];
    return { (den[0] - k * den[1]) / a0, (num[0] + k * num[1]) / a0, (num[0] - k * num[1]) / a0 };
}

const double lowpassDen[2] = { 1.0, 1.0e-3 };
const double lowpassNum[2] = { 1.0, 0.0 };
const double shelfDen[2] = { 1.0, 2.0e-4 };
const double shelfNum[2] = { 0.5, 1.0e-4 };

// Third-order sets (lowest power first); any stable pair will do.
const double thirdDenA[4] = { 1.0, 2.0e-3, 1.5e-6, 3.0e-10 };
const double thirdNumA[4] = { 0.0, 1.0e-3, 2.0e-7, 1.0e-11 };
const double thirdDenB[4] = { 1.0, 5.0e-3, 4.0e-6, 8.0e-10 };
const double thirdNumB[4] = { 0.2, 2.0e-3, 1.0e-6, 2.0e-10 };

// Samples from the first after prepareRamp until the coefficients equal `target` exactly.
template <class Probe>
int samplesToReach (Probe& section, const std::vector<double>& target, bool stereo, int limit = 20000)
{
    // n starts at 1, so the result counts the sample on which the coefficients land; -1 means the
    // limit ran out first. The inputs are irrelevant here, and == on doubles demands an exact
    // landing, not an approximate one.
    for (int n = 1; n <= limit; ++n)
    {
        double l = 0.1, r = -0.1;
        if (stereo)
            section.processStereo (&l, &r);
        else
            section.processMono (&l);
        if (section.current() == target)
            return n;
    }
    return -1;
}
} // namespace

TEST (SZBase1s, OutputsZeroWithoutCoefficients)
{
    // Without setAnalogCoefficients the section must output 0 for any input.
    SZBase1s section;
    EXPECT_EQ (std::string (section.getName()), "ModuleBase");
    for (double x : { 1.0, -0.5, 0.25 })
    {
        double s = x;
        section.processMono (&s);
        EXPECT_EQ (s, 0.0);
    }
}

TEST (SZBase1s, CoefficientsFollowTheFirstOrderTransformAtOnce)
{
    Probe1s section;
    section.setSampleRate (48000.0f);
    // No prepareRamp follows: this section applies new coefficients inside setAnalogCoefficients.
    section.setAnalogCoefficients (shelfDen, shelfNum);
    const auto expected = firstOrderTargets (shelfDen, shelfNum, 48000.0);
    const auto got = section.current();
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR (got[(size_t) i], expected[(size_t) i], 1e-15);
}

TEST (SZBase1s, KeepsHistoryAcrossCoefficientChangeAndDoesNotRound)
{
    Probe1s changed, fresh;
    for (auto* s : { &changed, &fresh })
    {
        s->setSampleRate (44100.0f);
        s->setAnalogCoefficients (lowpassDen, lowpassNum);
    }
    double x = 1.0;
    // One lowpass sample leaves nonzero history in changed while fresh has none, so equal outputs
    // afterwards would mean the change wiped the history.
    changed.processMono (&x);
    changed.setAnalogCoefficients (shelfDen, shelfNum);
    fresh.setAnalogCoefficients (shelfDen, shelfNum);
    double a = 0.3, b = 0.3;
    changed.processMono (&a);
    fresh.processMono (&b);
    EXPECT_NE (a, b) << "history must survive a coefficient change";

    bool anyUnrounded = false;
    for (int i = 0; i < 50; ++i)
    {
        double s = 0.1 * (double) (i % 7);
        changed.processMono (&s);
        // Any output that differs from its own float-rounded value proves this section does not
        // round its output.
        anyUnrounded = anyUnrounded || (double) (float) s != s;
    }
    EXPECT_TRUE (anyUnrounded);
}

// Reference recursion: products summed in their fixed order, the 1e-20 flush, no rounding.
TEST (SZBase1s, FollowsTheDifferenceEquationExactlyOnBothChannels)
{
    Probe1s section;
    section.setSampleRate (96000.0f);
    section.setAnalogCoefficients (shelfDen, shelfNum);
    const auto c = section.current(); // a1 b0 b1
    double lx1 = 0, ly1 = 0, rx1 = 0, ry1 = 0;
    // Same operation order as the section, b0 x + b1 x1 first and a1 y1 subtracted last; another
    // order rounds differently and ASSERT_EQ would fail.
    const auto step = [&c] (double x, double& x1, double& y1) {
        double y = (c[1] * x + c[2] * x1) - c[0] * y1;
        // Values far below 1e-20 collapse to zero and values far above it pass unchanged,
        // mirroring the section's own flush.
        y = (y - 1e-20) + 1e-20;
        x1 = x;
        y1 = y;
        return y;
    };
    // Fixed seed, so a failing sample index repeats from run to run.
    std::mt19937 rng (9);
    std::uniform_real_distribution<double> dist (-1.0, 1.0);
    for (int i = 0; i < 2000; ++i)
    {
        const double l = dist (rng), r = dist (rng);
        double sl = l, sr = r;
        section.processStereo (&sl, &sr);
        // Each channel has its own x1/y1 history in the reference while both use the same
        // coefficients.
        ASSERT_EQ (sl, step (l, lx1, ly1)) << i;
        ASSERT_EQ (sr, step (r, rx1, ry1)) << i;
    }
}

struct GlideLengthCase
{
    float rate;
    int length;
};

class GlideLength : public ::testing::TestWithParam<GlideLengthCase>
{
};

TEST_P (GlideLength, LandsExactlyOnTargetsNSamplesAfterBlockStart)
{
    // Both the first-order and third-order section must take the same number of samples at a given
    // rate.
    const auto [rate, length] = GetParam();
    {
        Probe1y section;
        section.setSampleRate (rate);
        section.setAnalogCoefficients (lowpassDen, lowpassNum);
        // The first call sets the coefficients in use; the second only stores targets, which wait
        // for prepareRamp.
        section.setAnalogCoefficients (shelfDen, shelfNum);
        section.prepareRamp();
        EXPECT_EQ (samplesToReach (section, firstOrderTargets (shelfDen, shelfNum, rate), false), length);
    }
    {
        Probe3y reference, section;
        for (auto* s : { &reference, &section })
            s->setSampleRate (rate);
        reference.setAnalogCoefficients (thirdDenB, thirdNumB);
        section.setAnalogCoefficients (thirdDenA, thirdNumA);
        section.setAnalogCoefficients (thirdDenB, thirdNumB);
        section.prepareRamp();
        // With no hand-written third-order transform, a second section given B directly supplies
        // the exact targets.
        EXPECT_EQ (samplesToReach (section, reference.current(), false), length);
    }
}

// 34049 and 34050 Hz straddle the step from 1024 to 2048 samples; the other rows pin 2048 at 48
// kHz, 4096 at 68 and 96 kHz, and 8192 from 136 kHz to 352.8 kHz.
INSTANTIATE_TEST_SUITE_P (Rates, GlideLength,
                          ::testing::Values (GlideLengthCase { 32000.0f, 1024 }, GlideLengthCase { 34049.0f, 1024 },
                                             GlideLengthCase { 34050.0f, 2048 }, GlideLengthCase { 48000.0f, 2048 },
                                             GlideLengthCase { 68000.0f, 4096 }, GlideLengthCase { 96000.0f, 4096 },
                                             GlideLengthCase { 136000.0f, 8192 }, GlideLengthCase { 192000.0f, 8192 },
                                             GlideLengthCase { 352800.0f, 8192 }));

TEST (ModSZBase1y, GlideIs2048SamplesBeforeAnyRateIsSet)
{
    Probe1y section;
    section.setAnalogCoefficients (lowpassDen, lowpassNum);
    section.setAnalogCoefficients (shelfDen, shelfNum);
    section.prepareRamp();
    // With no rate set, targets come from 44100 Hz and the glide is 2048 samples, matching the
    // rates between 34050 and 48000 Hz.
    EXPECT_EQ (samplesToReach (section, firstOrderTargets (shelfDen, shelfNum, 44100.0), false), 2048);
}

TEST (ModSZBase1y, FirstCoefficientsAfterResetApplyAtFirstSample)
{
    Probe1y section;
    section.setSampleRate (44100.0f);
    section.setAnalogCoefficients (lowpassDen, lowpassNum);
    section.setAnalogCoefficients (shelfDen, shelfNum);
    section.reset();

    double silent = 1.0;
    section.processMono (&silent);
    EXPECT_EQ (silent, 0.0) << "a reset section outputs 0 until it has coefficients";
    section.clearState();

    // After a reset, the first coefficients apply at the very next sample without prepareRamp
    // instead of gliding from zero.
    section.setAnalogCoefficients (shelfDen, shelfNum);
    const auto targets = firstOrderTargets (shelfDen, shelfNum, 44100.0);
    double impulse = 1.0;
    section.processMono (&impulse);
    EXPECT_EQ (section.current(), targets);
    // With empty history the impulse output is b0 * 1, rounded to float; targets[1] is b0.
    EXPECT_EQ (impulse, (double) (float) targets[1]);
}

TEST (ModSZBase1y, GlideIsLinearBetweenStartAndTargets)
{
    Probe1y section;
    section.setSampleRate (44100.0f);
    section.setAnalogCoefficients (lowpassDen, lowpassNum);
    const auto from = section.current();
    section.setAnalogCoefficients (shelfDen, shelfNum);
    const auto to = firstOrderTargets (shelfDen, shelfNum, 44100.0);

    EXPECT_EQ (section.current(), from) << "targets wait for the next block start";
    section.prepareRamp();
    // 1024 of the 2048 steps at 44100 Hz puts every coefficient halfway, so each should equal the
    // mean of start and target.
    for (int k = 1; k <= 1024; ++k)
    {
        double s = 0.0;
        section.processMono (&s);
    }
    const auto mid = section.current();
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NEAR (mid[i], 0.5 * (from[i] + to[i]), 1e-12);
}

TEST (ModSZBase3y, ChangeDuringGlideHoldsThenGlidesFromWhereItStopped)
{
    Probe3y section, targetB, targetA;
    for (auto* s : { &section, &targetB, &targetA })
        s->setSampleRate (44100.0f);
    targetA.setAnalogCoefficients (thirdDenA, thirdNumA);
    targetB.setAnalogCoefficients (thirdDenB, thirdNumB);

    section.setAnalogCoefficients (thirdDenA, thirdNumA);
    section.setAnalogCoefficients (thirdDenB, thirdNumB);
    // A glide from A to B, stopped after 1000 of its 2048 steps.
    section.prepareRamp();
    for (int i = 0; i < 1000; ++i)
    {
        double s = 0.0;
        section.processMono (&s);
    }
    const auto held = section.current();
    // Mid-glide values differ from both endpoints, so held is a genuine intermediate point.
    ASSERT_NE (held, targetA.current());
    ASSERT_NE (held, targetB.current());

    // Back towards A: nothing moves until the next block start.
    section.setAnalogCoefficients (thirdDenA, thirdNumA);
    for (int i = 0; i < 100; ++i)
    {
        double s = 0.0;
        section.processMono (&s);
        ASSERT_EQ (section.current(), held);
    }

    // The new glide starts from held: after one sample each coefficient moved by (A - held) /
    // 2048.
    section.prepareRamp();
    double s = 0.0;
    section.processMono (&s);
    const auto first = section.current();
    const auto a = targetA.current();
    for (size_t i = 0; i < 7; ++i)
        EXPECT_NEAR (first[i], held[i] + (a[i] - held[i]) / 2048.0, 1e-12 * (1.0 + std::abs (a[i])));
    // 2047 because one of the 2048 steps was taken just above, before the counting started.
    EXPECT_EQ (samplesToReach (section, a, false), 2047);
}

TEST (ModSZBase3y, PrepareRampWithoutNewTargetsChangesNothing)
{
    Probe3y section;
    section.setSampleRate (44100.0f);
    section.setAnalogCoefficients (thirdDenA, thirdNumA);
    const auto before = section.current();
    // With no new targets pending, prepareRamp must leave the coefficients exact over 3000
    // samples, longer than any 2048-sample glide.
    section.prepareRamp();
    for (int i = 0; i < 3000; ++i)
    {
        double s = 0.5;
        section.processMono (&s);
    }
    EXPECT_EQ (section.current(), before);
}

TEST (GlidingSections, StereoCallAdvancesGlideByOneStep)
{
    Probe1y mono, stereo;
    for (auto* s : { &mono, &stereo })
    {
        s->setSampleRate (44100.0f);
        s->setAnalogCoefficients (lowpassDen, lowpassNum);
        s->setAnalogCoefficients (shelfDen, shelfNum);
        s->prepareRamp();
    }
    const auto targets = firstOrderTargets (shelfDen, shelfNum, 44100.0);
    // 2048 stereo calls reach the targets, so a stereo call is one glide step, not one per
    // channel.
    EXPECT_EQ (samplesToReach (stereo, targets, true), 2048);

    Probe3y third, reference;
    third.setSampleRate (44100.0f);
    reference.setSampleRate (44100.0f);
    reference.setAnalogCoefficients (thirdDenB, thirdNumB);
    third.setAnalogCoefficients (thirdDenA, thirdNumA);
    third.setAnalogCoefficients (thirdDenB, thirdNumB);
    third.prepareRamp();
    EXPECT_EQ (samplesToReach (third, reference.current(), true), 2048);
}

TEST (GlidingSections, StereoChannelsFilterIndependentlyWithSharedCoefficients)
{
    // Each mono section sees one channel only; equal outputs show the stereo channels keep
    // separate histories while stepping the shared glide together.
    Probe3y stereo, monoLeft, monoRight;
    for (auto* s : { &stereo, &monoLeft, &monoRight })
    {
        s->setSampleRate (48000.0f);
        s->setAnalogCoefficients (thirdDenA, thirdNumA);
        s->setAnalogCoefficients (thirdDenB, thirdNumB);
        s->prepareRamp();
    }
    std::mt19937 rng (7);
    std::uniform_real_distribution<double> dist (-1.0, 1.0);
    for (int i = 0; i < 4000; ++i)
    {
        double l = dist (rng), r = dist (rng);
        double ml = l, mr = r;
        stereo.processStereo (&l, &r);
        monoLeft.processMono (&ml);
        monoRight.processMono (&mr);
        ASSERT_EQ (l, ml);
        ASSERT_EQ (r, mr);
    }
}

// Reference recursion from the difference equation, history unrounded, output rounded.
TEST (ModSZBase3y, OutputIsFloatRoundedWhileHistoryKeepsFullPrecision)
{
    Probe3y section;
    section.setSampleRate (44100.0f);
    section.setAnalogCoefficients (thirdDenB, thirdNumB);
    const auto c = section.current(); // a1 a2 a3 b0 b1 b2 b3

    double x1 = 0, x2 = 0, x3 = 0, y1 = 0, y2 = 0, y3 = 0;
    std::mt19937 rng (3);
    std::uniform_real_distribution<double> dist (-1.0, 1.0);
    bool roundingMattered = false;
    for (int i = 0; i < 2000; ++i)
    {
        const double x = dist (rng);
        // Summation order copied from the section: b2 x2 + b3 x3, then b1 x1, then b0 x, then
        // subtract a3 y3, a2 y2 and a1 y1, since c holds a1 a2 a3 b0 b1 b2 b3.
        double y = (((((c[5] * x2 + c[6] * x3) + c[4] * x1) + c[3] * x) - c[2] * y3) - c[1] * y2) - c[0] * y1;
        y = (y - 1e-20) + 1e-20;
        x3 = x2;
        x2 = x1;
        x1 = x;
        y3 = y2;
        y2 = y1;
        // y1 keeps the unrounded y; only the sample handed back is rounded to float.
        y1 = y;

        double s = x;
        section.processMono (&s);
        ASSERT_EQ (s, (double) (float) y) << i;
        roundingMattered = roundingMattered || (double) (float) y != y;
    }
    // Ensures at least one output actually changed when rounded, so the check above is not
    // trivial.
    EXPECT_TRUE (roundingMattered);
}

TEST (ModSZBase1y, OutputIsFloatRoundedWhileHistoryKeepsFullPrecision)
{
    Probe1y section;
    section.setSampleRate (44100.0f);
    section.setAnalogCoefficients (shelfDen, shelfNum);
    const auto c = section.current(); // a1 b0 b1
    double x1 = 0, y1 = 0;
    std::mt19937 rng (5);
    std::uniform_real_distribution<double> dist (-1.0, 1.0);
    for (int i = 0; i < 2000; ++i)
    {
        const double x = dist (rng);
        double y = (c[1] * x + c[2] * x1) - c[0] * y1;
        y = (y - 1e-20) + 1e-20;
        x1 = x;
        y1 = y;
        double s = x;
        section.processMono (&s);
        ASSERT_EQ (s, (double) (float) y) << i;
    }
}
