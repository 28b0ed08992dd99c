/*
 * Checks the oversampling lowpass, which runs over loaded coefficients and keeps its memories in a
 * separate history object. For factors 2, 4 and 8, its imagingGroup filters one scaled input
 * followed by L - 1 zeros in a single call, and it must match L full steps bit for bit in both
 * mono and stereo lanes. The inputs include signed zeros, subnormals, infinities and a NaN. A
 * second test checks that one stereo step equals two mono steps that each keep their own history.
 */
#include "OversamplingFilter.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <vector>

namespace
{
// Compares raw bits, so -0.0 and 0.0 differ while a NaN matches the same NaN, which == would
// reject.
bool sameBits (double x, double y) { return std::memcmp (&x, &y, sizeof x) == 0; }

// Inputs that stress the left-out zero terms: signed zeros, values near the flush level,
// subnormals, large values, and at the end infinities and a NaN.
std::vector<double> groupInputs()
{
    std::mt19937 rng (11);
    std::uniform_real_distribution<double> dist (-1.0, 1.0);
    std::vector<double> in;
    for (int n = 0; n < 400; ++n)
    {
        const double v = dist (rng);
        switch (n % 8)
        {
            case 0: in.push_back (-0.0); break;
            case 1: in.push_back (v * 1e-21); break;
            // v times the smallest subnormal rounds to a zero or a subnormal of either sign.
            case 2: in.push_back (v * 4.9e-324); break;
            case 3: in.push_back (v * 1e6); break;
            default: in.push_back (v); break;
        }
    }
    for (int n = 0; n < 60; ++n)
        in.push_back (0.0);
    in.push_back (std::numeric_limits<double>::infinity());
    in.push_back (1.0);
    in.push_back (std::numeric_limits<double>::quiet_NaN());
    in.push_back (-2.0);
    return in;
}

// The group form leaves out the zero inputs of (L x, 0, ..., 0); it must give the same bits as
// the full lowpass step on every member, in mono and in stereo.
template <int L>
void checkGroups (int index)
{
    double b[oversamplingFilterTaps], a[oversamplingFilterTaps];
    loadOversamplingCoefficients (index, b, a);
    // The lowpass objects are built anew for each step, so the filter state lives only in these
    // histories: full and fullRight give the reference, while group and groupStereo run the forms
    // under test.
    OversamplingHistory full, fullRight, group, groupStereo;
    const auto inputs = groupInputs();
    for (size_t n = 0; n < inputs.size(); ++n)
    {
        const double x = inputs[n];
        // A second signal derived from x, so the right lane differs from the left yet meets the
        // same kinds of values.
        const double other = -0.5 * x + 0.25;
        double expected[L], expectedRight[L];
        for (int p = 0; p < L; ++p)
        {
            // The reference is zero stuffing: member 0 carries L times the input and the others
            // zero, each through one full step.
            expected[p] = OversamplingLowpass<MonoLanes> (b, a, full).step ({ p == 0 ? (double) L * x : 0.0 }).v;
            expectedRight[p] = OversamplingLowpass<MonoLanes> (b, a, fullRight).step ({ p == 0 ? (double) L * other : 0.0 }).v;
        }

        int seen = 0;
        OversamplingLowpass<MonoLanes> (b, a, group).imagingGroup<L> ({ (double) L * x }, [&] (int p, MonoLanes y)
        {
            // The callback must come once for each member, in order from 0 to L - 1.
            EXPECT_EQ (p, seen++);
            EXPECT_TRUE (sameBits (y.v, expected[p])) << "factor " << L << " input " << n << " member " << p;
        });
        EXPECT_EQ (seen, L);

        alignas (16) const double in[2] = { (double) L * x, (double) L * other };
        OversamplingLowpass<StereoLanes> (b, a, groupStereo).imagingGroup<L> (StereoLanes::load (in), [&] (int p, StereoLanes y)
        {
            double lr[2];
            y.store (lr);
            EXPECT_TRUE (sameBits (lr[0], expected[p])) << "factor " << L << " input " << n;
            EXPECT_TRUE (sameBits (lr[1], expectedRight[p])) << "factor " << L << " input " << n;
        });
        // Stops at the first failing input, so that one fault is not reported again for hundreds
        // of inputs.
        if (::testing::Test::HasFailure())
            return;
    }
}

TEST (OversamplingGroup, MatchesTheFullStepBitForBit)
{
    // Each factor is paired with its own coefficient set.
    checkGroups<2> (1);
    checkGroups<4> (2);
    checkGroups<8> (3);
}

// The stereo step keeps each channel in its own memories, as two mono steps do.
TEST (OversamplingGroup, StereoStepMatchesTwoMonoSteps)
{
    double b[oversamplingFilterTaps], a[oversamplingFilterTaps];
    loadOversamplingCoefficients (3, b, a);
    OversamplingHistory monoLeft, monoRight, stereo;
    std::mt19937 rng (12);
    std::uniform_real_distribution<double> dist (-1.0, 1.0);
    for (int n = 0; n < 2000; ++n)
    {
        // Every third right sample is zero, so some stereo steps mix a zero lane with a non-zero
        // one.
        alignas (16) double lr[2] = { dist (rng), n % 3 == 0 ? 0.0 : dist (rng) };
        const double expectLeft = OversamplingLowpass<MonoLanes> (b, a, monoLeft).step ({ lr[0] }).v;
        const double expectRight = OversamplingLowpass<MonoLanes> (b, a, monoRight).step ({ lr[1] }).v;
        OversamplingLowpass<StereoLanes> (b, a, stereo).step (StereoLanes::load (lr)).store (lr);
        ASSERT_EQ (lr[0], expectLeft) << n;
        ASSERT_EQ (lr[1], expectRight) << n;
    }
}
}
