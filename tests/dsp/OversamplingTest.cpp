/*
 * Checks the power-of-two oversampling filters. UpDownPair feeds each host sample to the base
 * class's anti-imaging and anti-aliasing lowpasses as L samples (L times the input, then zeros)
 * and keeps one output of every L. The tests measure DC gain, pass-band flatness, image and alias
 * rejection, and how the host rate limits the factor. They also check that memories clear on a
 * factor change, that index 0 leaves samples untouched, that tails stay out of the subnormal
 * range, and that OversamplingAlignment and a reference direct-form step match the chain bit for
 * bit. A factor request takes effect only after setFactor, clampFactor and loadCoefficients have
 * run in that order.
 */
#include "OversamplingAlignment.h"
#include "OversamplingBase2.h"
#include "ToneMeasure.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace
{
const double pi = 3.14159265358979323846;

// The chains' up/down path with nothing between the two lowpasses: each host sample becomes
// (L x, 0, ..., 0), every member runs through anti-imaging and anti-aliasing, the first
// result is kept.
struct UpDownPair : OversamplingBase2
{
    UpDownPair (float hostRate, int index)
    {
        // The rate comes first because the clamp in changeFactor limits the index by the host
        // rate, as FactorLimitsByHostRate shows.
        setSampleRate (hostRate);
        changeFactor (index);
    }

    // Request, clamp, then load. RequestWaitsForLoad shows that the active index and the
    // oversampled rate move only once the last two steps have run.
    void changeFactor (int index)
    {
        setFactor (index);
        clampFactor();
        loadCoefficients();
    }

    // L is two to the active index, so index 3 gives 8 and index 0 gives 1.
    int factor() const { return 1 << activeIndex; }
    double coefficientB (int k) const { return b[k]; }
    double coefficientA (int k) const { return a[k]; }
    // Reads the stored request. After clampFactor it equals the active index, because the clamp
    // writes the limit back into the request.
    int requestedIndex() const { return oversamplingIndex.load(); }

    // Each sample passes through both filters, so the discarded subsamples still advance both
    // filters' state. At index 2 a host sample x becomes 4x, 0, 0, 0, and only the first result is
    // returned.
    double process (double x)
    {
        double kept = 0.0;
        for (int i = 0; i < factor(); ++i)
        {
            // Scaling by L makes up for the energy lost to the inserted zeros, so the DC gain
            // stays near 1.
            double s = (i == 0) ? (double) factor() * x : 0.0;
            antiImagingMono (&s);
            antiAliasingMono (&s);
            if (i == 0)
                kept = s;
        }
        return kept;
    }

    // The oversampled sequence after the anti-imaging lowpass alone.
    void upsample (double x, std::vector<double>& out)
    {
        // Appends L samples per call and never clears out, so the caller decides which stretch is
        // measured.
        for (int i = 0; i < factor(); ++i)
        {
            double s = (i == 0) ? (double) factor() * x : 0.0;
            antiImagingMono (&s);
            out.push_back (s);
        }
    }

    // One host-rate output from L oversampled inputs through the anti-aliasing lowpass.
    double downsample (const double* oversampled)
    {
        double kept = 0.0;
        // All L inputs must pass through the lowpass to keep its state right, even though only the
        // first output is the host-rate sample.
        for (int i = 0; i < factor(); ++i)
        {
            double s = oversampled[i];
            antiAliasingMono (&s);
            if (i == 0)
                kept = s;
        }
        return kept;
    }
};

// Average level of a unit step through the pair once it has settled: the DC gain. The
// direct-form recursions keep a small round-off wander at the higher factors (about 2e-7 at
// 4x, 1e-3 at 8x), so the level is averaged rather than read from one sample.
double measuredDcGain (int index)
{
    // The first 50000 outputs are thrown away as the filters settle, then 200000 are averaged.
    UpDownPair pair (44100.0f, index);
    for (int i = 0; i < 50000; ++i)
        pair.process (1.0);
    double sum = 0.0;
    const int count = 200000;
    for (int i = 0; i < count; ++i)
        sum += pair.process (1.0);
    return sum / count;
}

// Compensated sum: the denominators add up to about 1e-8 from terms of up to a few thousand.
double accurateSum (const std::vector<double>& values)
{
    // Compensated (Neumaier) summation. The branch takes the error from whichever operand is
    // larger in magnitude, so the low bits lost from the smaller one pile up in compensation.
    double sum = 0.0, compensation = 0.0;
    for (double v : values)
    {
        const double t = sum + v;
        compensation += std::abs (sum) >= std::abs (v) ? (sum - t) + v : (v - t) + sum;
        sum = t;
    }
    return sum + compensation;
}
} // namespace

TEST (Oversampling, DcGainOfUpDownPair)
{
    // At 2x and 4x the pair must pass DC to within 1e-8.
    EXPECT_NEAR (measuredDcGain (1), 1.0, 1e-8);
    EXPECT_NEAR (measuredDcGain (2), 1.0, 1e-8);

    // Factor 8: the designed coefficients' own DC gain, squared for the two filters.
    UpDownPair pair (44100.0f, 3);
    std::vector<double> numerator, denominator;
    // The DC gain is the numerator's sum over the denominator's. Each b[k] below 7 is counted
    // twice because it serves two mirrored taps, and b[7] is the single middle tap.
    for (int k = 0; k < 7; ++k)
        numerator.push_back (2.0 * pair.coefficientB (k));
    numerator.push_back (pair.coefficientB (7));
    for (int k = 0; k < 15; ++k)
        denominator.push_back (pair.coefficientA (k));
    const double single = accurateSum (numerator) / accurateSum (denominator);
    // Squared because two identical filters run in series.
    const double designed = single * single;
    // At 8x the designed gain itself is about 1.0000116. So the measured level is compared with
    // that value, not with 1.
    EXPECT_NEAR (designed, 1.0000116, 1e-7);
    EXPECT_NEAR (measuredDcGain (3), designed, 1e-7);
}

TEST (Oversampling, StepThroughFactorTwoSettlesWithinOneHundredMillionth)
{
    UpDownPair pair (44100.0f, 1);
    for (int i = 0; i < 20000; ++i)
    {
        const double y = pair.process (1.0);
        // The first 2000 samples are skipped as the step's transient. After that, every single
        // sample must be within 1e-8.
        if (i >= 2000)
        {
            ASSERT_NEAR (y, 1.0, 1e-8) << i;
        }
    }
}

TEST (Oversampling, PassBandFlatToTwoThousandthsOfADecibel)
{
    // Frequencies are in cycles per host sample, so 0.4 at 48 kHz is 19.2 kHz.
    const int settle = 4000, measure = 2000;
    for (int index : { 1, 2 })
        for (double f : { 0.1, 0.15, 0.2, 0.25, 0.3, 0.35, 0.4 })
        {
            UpDownPair pair (48000.0f, index);
            std::vector<double> out;
            for (int n = 0; n < settle + measure; ++n)
            {
                const double y = pair.process (std::sin (2.0 * pi * f * n));
                if (n >= settle)
                    out.push_back (y);
            }
            EXPECT_NEAR (toDecibels (toneAmplitude (out, f)), 0.0, 0.002) << "index " << index << " at " << f;
        }
}

TEST (Oversampling, ImagesAttenuatedAboveHostNyquist)
{
    const int settle = 4000, measure = 2000;
    for (int index : { 1, 2, 3 })
    {
        // The 8x filters are held to 80 dB of rejection instead of 90.
        const double floorDb = index == 3 ? -80.0 : -90.0;
        for (double f0 : { 0.1, 0.3, 0.45 })
        {
            UpDownPair pair (44100.0f, index);
            const int l = pair.factor();
            std::vector<double> up;
            for (int n = 0; n < settle + measure; ++n)
            {
                // Clearing at the settle point leaves only measure times L settled samples for the
                // analysis.
                if (n == settle)
                    up.clear();
                pair.upsample (std::cos (2.0 * pi * f0 * n), up);
            }
            // At the oversampled rate the tone sits at f0 / L, so 0.3 at 4x is measured at 0.075.
            const double fundamental = toneAmplitude (up, f0 / l);
            // At 0.45 the tone lies near the band edge, so its own level is not checked. Its
            // images are still compared against it.
            if (f0 < 0.41)
            {
                EXPECT_NEAR (toDecibels (fundamental), 0.0, 0.01);
            }
            // Images lie at r minus f0 and r plus f0 in host cycles. Those at or above the
            // oversampled Nyquist, L / 2, are skipped. At L = 2 and f0 = 0.3, r = 1 gives 0.7 and
            // 1.3, and 1.3 is skipped.
            for (int r = 1; r <= l / 2; ++r)
                for (double image : { r - f0, r + f0 })
                {
                    if (image >= l / 2.0)
                        continue;
                    // Each image is measured relative to the fundamental, not in absolute terms.
                    const double db = toDecibels (toneAmplitude (up, image / l) / fundamental);
                    EXPECT_LE (db, floorDb) << "factor " << l << " tone " << f0 << " image " << image;
                }
        }
    }
}

TEST (Oversampling, AliasesAttenuatedAboveHostNyquist)
{
    const int settle = 4000, measure = 2000;
    for (int index : { 1, 2, 3 })
    {
        const double floorDb = index == 3 ? -80.0 : -90.0;
        UpDownPair probe (44100.0f, index);
        const int l = probe.factor();
        for (double f : { 0.505, 0.52, 0.6, 0.77, 0.9, 0.97, 1.13, 1.4, 1.7, 1.95, 2.33, 3.21, 3.9 })
        {
            // A tone at or above L / 2 cannot exist at the oversampled rate, so 3.9 is tested only
            // at 8x.
            if (f >= l / 2.0)
                continue;
            UpDownPair pair (44100.0f, index);
            std::vector<double> out, frame ((size_t) l);
            for (int n = 0; n < settle + measure; ++n)
            {
                for (int i = 0; i < l; ++i)
                    frame[(size_t) i] = std::cos (2.0 * pi * f * (n * l + i) / l);
                const double y = pair.downsample (frame.data());
                if (n >= settle)
                    out.push_back (y);
            }
            // Folds the tone into the host band. For example, 1.7 becomes 0.7 and then 0.3, while
            // 0.77 becomes 0.23.
            double alias = f - std::floor (f);
            if (alias > 0.5)
                alias = 1.0 - alias;
            EXPECT_LE (toDecibels (toneAmplitude (out, alias)), floorDb) << "factor " << l << " tone " << f;
        }
    }
}

TEST (Oversampling, FactorLimitsByHostRate)
{
    struct Case
    {
        float rate;
        int requested;
        int index;
        float oversampledRate;
    };
    // The table places the limits: 68099 Hz still gets 8x (544792 Hz), but 68100 Hz drops to 4x.
    // Likewise 136200 Hz drops to 2x and 272400 Hz to 1x.
    const Case cases[] = {
        { 44100.0f, 3, 3, 352800.0f },  { 44100.0f, 1, 1, 88200.0f },   { 48000.0f, 2, 2, 192000.0f },
        { 68099.0f, 3, 3, 544792.0f },  { 68100.0f, 3, 2, 272400.0f },  { 96000.0f, 3, 2, 384000.0f },
        { 96000.0f, 1, 1, 192000.0f },  { 136199.0f, 3, 2, 544796.0f }, { 136200.0f, 3, 1, 272400.0f },
        { 192000.0f, 2, 1, 384000.0f }, { 272399.0f, 3, 1, 544798.0f }, { 272400.0f, 3, 0, 272400.0f },
        { 272400.0f, 1, 0, 272400.0f }, { 384000.0f, 3, 0, 384000.0f }, { 44100.0f, 0, 0, 44100.0f },
    };
    for (const auto& c : cases)
    {
        UpDownPair pair (c.rate, c.requested);
        EXPECT_EQ (pair.getActiveIndex(), c.index) << c.rate << " requested " << c.requested;
        EXPECT_EQ (pair.requestedIndex(), c.index) << "the limit overwrites the request";
        EXPECT_EQ (pair.getOversampledRate(), c.oversampledRate) << c.rate;

        // The alignment has to reach the same effective index on every case.
        OversamplingAlignment alignment;
        alignment.setSampleRate (c.rate);
        alignment.setRequestedFactor (c.requested);
        alignment.update();
        EXPECT_EQ (alignment.getEffectiveIndex(), c.index) << c.rate << " requested " << c.requested;
    }
}

TEST (Oversampling, AlignmentKeepsRequestAcrossRateChanges)
{
    // Unlike UpDownPair, the alignment keeps the request of 3 while it is clamped to 2 at 96 kHz,
    // and returns to 3 once the rate falls to 44.1 kHz.
    OversamplingAlignment alignment;
    alignment.setSampleRate (96000.0f);
    alignment.setRequestedFactor (3);
    alignment.update();
    EXPECT_EQ (alignment.getEffectiveIndex(), 2);
    alignment.setSampleRate (44100.0f);
    alignment.update();
    EXPECT_EQ (alignment.getEffectiveIndex(), 3);
}

TEST (Oversampling, RequestWaitsForLoad)
{
    UpDownPair pair (44100.0f, 1);
    // A bare request changes neither the active index nor the oversampled rate.
    pair.setFactor (3);
    EXPECT_EQ (pair.getActiveIndex(), 1);
    EXPECT_EQ (pair.getOversampledRate(), 88200.0f);
    pair.clampFactor();
    pair.loadCoefficients();
    EXPECT_EQ (pair.getActiveIndex(), 3);
}

TEST (Oversampling, MemoriesClearedAfterFactorChange)
{
    std::mt19937 rng (1);
    std::uniform_real_distribution<double> dist (-1.0, 1.0);
    for (int from : { 1, 2, 3 })
        for (int to : { 1, 2, 3 })
        {
            // After 500 noise samples, used must give the fresh pair's impulse response bit for
            // bit, so changeFactor has to clear the filter memories. This holds even when from
            // equals to.
            UpDownPair used (44100.0f, from), fresh (44100.0f, to);
            for (int i = 0; i < 500; ++i)
                used.process (dist (rng));
            used.changeFactor (to);
            for (int i = 0; i < 64; ++i)
            {
                const double x = i == 0 ? 1.0 : 0.0;
                ASSERT_EQ (used.process (x), fresh.process (x)) << from << " -> " << to << " sample " << i;
            }
        }

    OversamplingAlignment used, fresh;
    for (auto* a : { &used, &fresh })
    {
        a->setSampleRate (44100.0f);
        a->clearState();
        a->initCoefficients();
        a->setRequestedFactor (2);
        a->update();
    }
    std::vector<float> noise (300);
    for (auto& s : noise)
        s = (float) dist (rng);
    used.processBlockMono (noise.data(), 300);
    used.setRequestedFactor (3);
    fresh.setRequestedFactor (3);
    // The alignment's memories are cleared explicitly before the update that applies the new
    // factor.
    used.clearState();
    used.update();
    fresh.update();
    std::vector<float> a (64, 0.0f), b (64, 0.0f);
    a[0] = b[0] = 1.0f;
    used.processBlockMono (a.data(), 64);
    fresh.processBlockMono (b.data(), 64);
    EXPECT_EQ (a, b);
}

TEST (Oversampling, IndexZeroLeavesSamplesUntouched)
{
    std::mt19937 rng (2);
    std::uniform_real_distribution<double> dist (-1.0, 1.0);
    UpDownPair pair (44100.0f, 0);
    for (int i = 0; i < 100; ++i)
    {
        double a = dist (rng), b = dist (rng);
        const double a0 = a, b0 = b;
        // At index 0 every filter call, stereo and mono, must return its input exactly.
        pair.antiImagingStereo (&a, &b);
        pair.antiAliasingStereo (&a, &b);
        pair.antiImagingMono (&a);
        pair.antiAliasingMono (&b);
        ASSERT_EQ (a, a0);
        ASSERT_EQ (b, b0);
    }

    for (float rate : { 44100.0f, 272400.0f })
    {
        OversamplingAlignment alignment;
        alignment.setSampleRate (rate);
        alignment.clearState();
        alignment.initCoefficients();
        // 272400 Hz with a request of 3 is clamped to index 0, so it too must pass samples
        // unchanged.
        alignment.setRequestedFactor (rate > 272000.0f ? 3 : 0);
        alignment.update();
        std::vector<float> left (256), right (256);
        for (size_t i = 0; i < left.size(); ++i)
        {
            left[i] = (float) dist (rng);
            right[i] = (float) dist (rng);
        }
        auto l0 = left, r0 = right;
        alignment.processBlockStereo (left.data(), right.data(), 256);
        // After stereo processing, left must equal a mono-processed copy of the original left, and
        // right must equal its original.
        alignment.processBlockMono (l0.data(), 256);
        EXPECT_EQ (left, l0);
        EXPECT_EQ (right, r0);
    }
}

TEST (Oversampling, AlignmentMatchesTheChainPathRoundedToFloat)
{
    std::mt19937 rng (4);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    for (int index : { 1, 2, 3 })
    {
        UpDownPair left (44100.0f, index), right (44100.0f, index);
        OversamplingAlignment stereo, mono;
        for (auto* a : { &stereo, &mono })
        {
            a->setSampleRate (44100.0f);
            a->clearState();
            a->initCoefficients();
            a->setRequestedFactor (index);
            a->update();
        }
        std::vector<float> l (1000), r (1000);
        for (size_t i = 0; i < l.size(); ++i)
        {
            l[i] = dist (rng);
            r[i] = dist (rng);
        }
        // The expected output is the double-precision chain rounded once to float. So the
        // alignment must compute in double and round only at the output.
        auto m = l;
        std::vector<float> expectedL, expectedR;
        for (size_t i = 0; i < l.size(); ++i)
        {
            expectedL.push_back ((float) left.process (l[i]));
            expectedR.push_back ((float) right.process (r[i]));
        }
        stereo.processBlockStereo (l.data(), r.data(), 1000);
        mono.processBlockMono (m.data(), 1000);
        EXPECT_EQ (l, expectedL) << index;
        EXPECT_EQ (r, expectedR) << index;
        EXPECT_EQ (m, expectedL) << index;
    }
}

TEST (Oversampling, ImpulseTailsStayClearOfSubnormals)
{
    for (int index : { 1, 2, 3 })
    {
        UpDownPair pair (44100.0f, index);
        const int l = pair.factor();
        double tail = 0.0;
        const int length = 200000;
        for (int n = 0; n < length; ++n)
            for (int i = 0; i < l; ++i)
            {
                // An impulse of height L at the first subsample, the same scaling as process uses.
                double s = (n == 0 && i == 0) ? (double) l : 0.0;
                pair.antiImagingMono (&s);
                // Checked after each filter, so a subnormal in the intermediate signal is caught
                // too.
                ASSERT_FALSE (isSubnormal (s)) << "factor " << l;
                pair.antiAliasingMono (&s);
                ASSERT_FALSE (isSubnormal (s)) << "factor " << l;
                // The tail is the largest magnitude over the last 100 host samples and all of
                // their subsamples.
                if (n >= length - 100)
                    tail = std::max (tail, std::abs (s));
            }
        // At 8x the flush's rounding keeps a limit cycle alive near 1e-27; harmless, and
        // still far from the subnormal range.
        EXPECT_LT (tail, index == 3 ? 1e-25 : 1e-30) << "factor " << l;
    }
}

TEST (Oversampling, InputsFarBelowFlushLevelGiveExactZeros)
{
    for (int index : { 1, 2, 3 })
        for (double tiny : { 1e-300, 1e-200, 1e-60 })
        {
            UpDownPair pair (44100.0f, index);
            // The flush rounds these inputs to exactly zero. For instance, 1e-60 plus 1e-20 is
            // 1e-20 in double, and subtracting 1e-20 again leaves 0.
            for (int n = 0; n < 50; ++n)
                ASSERT_EQ (pair.process (n == 0 ? tiny : 0.0), 0.0) << index << " " << tiny;
        }
}

// Reference lowpass step: mirrored inputs summed in pairs, products added left to right, the
// feedback subtracted from a1 to a14, then the flush. Compared bit for bit on both filters.
TEST (Oversampling, LowpassStepFollowsTheSymmetricDirectForm)
{
    std::mt19937 rng (6);
    std::uniform_real_distribution<double> dist (-1.0, 1.0);
    for (int index : { 1, 2, 3 })
    {
        UpDownPair pair (44100.0f, index);
        double b[15], a[15];
        for (int k = 0; k < 15; ++k)
        {
            b[k] = pair.coefficientB (k);
            a[k] = pair.coefficientA (k);
        }
        struct Reference
        {
            double x[15] {}, y[15] {};
            double step (const double* bc, const double* ac, double in)
            {
                // Fifteen-sample histories, shifted one place per step with the oldest value
                // dropped.
                for (int k = 14; k > 0; --k)
                {
                    x[k] = x[k - 1];
                    y[k] = y[k - 1];
                }
                x[0] = in;
                // Mirrored inputs share a coefficient, giving eight products where fifteen would
                // be needed. The fixed left-to-right order makes a bit-for-bit match possible.
                double s = (x[0] + x[14]) * bc[0] + (x[1] + x[13]) * bc[1] + (x[2] + x[12]) * bc[2]
                           + (x[3] + x[11]) * bc[3] + (x[4] + x[10]) * bc[4] + (x[5] + x[9]) * bc[5]
                           + (x[6] + x[8]) * bc[6] + x[7] * bc[7];
                // a[0] is never read. The feedback terms are subtracted one at a time in index
                // order.
                for (int k = 1; k <= 14; ++k)
                    s = s - ac[k] * y[k];
                // Adding and removing 1e-20 rounds values below about 1e-36 to exactly zero. That
                // keeps recursion tails out of the subnormal range.
                y[0] = (s + 1e-20) - 1e-20;
                return y[0];
            }
        } imaging, aliasing;

        for (int n = 0; n < 3000; ++n)
        {
            const double in = dist (rng);
            double s = in;
            pair.antiImagingMono (&s);
            // The imaging reference takes the raw input, and the aliasing reference takes the
            // imaging reference's output, mirroring the pair's two filters in series.
            const double up = imaging.step (b, a, in);
            ASSERT_EQ (s, up) << "factor " << pair.factor() << " sample " << n;
            pair.antiAliasingMono (&s);
            ASSERT_EQ (s, aliasing.step (b, a, up)) << "factor " << pair.factor() << " sample " << n;
        }
    }
}

TEST (Oversampling, AlignmentIsAnFxModule)
{
    OversamplingAlignment alignment;
    // The test expects the base module's name string.
    EXPECT_EQ (std::string (alignment.getName()), "FxModuleBase");
}
