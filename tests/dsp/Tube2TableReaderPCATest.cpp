#include "TubeTables.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// A 5 x 3 grid: input axis -2..2 (a = x + 2), state axis 0..1 (b = 2 s). The output table
// of class c is i + 10 j + 100 c, linear, so bilinear interpolation reproduces it exactly:
// y = a + 10 b + 100 c. The state table is 0.25 i + 0 j: the next state is a / 4.
struct SmallTables
{
    static constexpr int n1 = 5, n2 = 3, plane = n1 * n2;
    std::vector<float> outPlanes, outWeights, outConstants, statePlanes, stateWeights, stateConstants;

    SmallTables()
        : outPlanes (2 * plane), outWeights (16), outConstants (8), statePlanes (2 * plane, 0.0f),
          stateWeights (16, 0.0f), stateConstants (8, 0.0f)
    {
        for (int i = 0; i < n1; ++i)
            for (int j = 0; j < n2; ++j)
            {
                outPlanes[(size_t) (i * n2 + j)] = (float) i;
                outPlanes[(size_t) (plane + i * n2 + j)] = (float) j;
                statePlanes[(size_t) (i * n2 + j)] = 0.25f * (float) i;
            }
        for (int c = 0; c < 8; ++c)
        {
            outWeights[(size_t) c] = 1.0f;
            outWeights[(size_t) (8 + c)] = 10.0f;
            outConstants[(size_t) c] = 100.0f * (float) c;
            stateWeights[(size_t) c] = 1.0f;
        }
    }

    void wire (Tube2TableReaderPCA& reader) const
    {
        reader.setTableRange2D (-2.0f, 2.0f, n1, 0.0f, 1.0f, n2);
        reader.setTablePointers2D (outPlanes.data(), outWeights.data(), outConstants.data(),
                                   statePlanes.data(), stateWeights.data(), stateConstants.data());
    }
};

double process (Tube2TableReaderPCA& reader, double x)
{
    reader.processMono (&x);
    return x;
}

// Class selection seen through the small tables: input -2 from a cleared state reads 100 c.
int observedClass (Tube2TableReaderPCA& reader)
{
    reader.clearState();
    const double y = process (reader, -2.0);
    reader.clearState();
    return (int) std::lround (y / 100.0);
}

TEST (Tube2TableReaderPCA, StartsAsAPlainModuleAtClassZero)
{
    SmallTables tables;
    Tube2TableReaderPCA reader;
    EXPECT_EQ (std::string (reader.getName()), "ModuleBase");
    EXPECT_EQ (reader.getSampleRate(), 44100.0f);
    tables.wire (reader);
    EXPECT_EQ (observedClass (reader), 0);
}

TEST (Tube2TableReaderPCA, InterpolatesBilinearlyAndHoldsTheEdges)
{
    struct Case { double x, s, expectedY; };
    // The state for the second sample is set by the first: a1 / 4 with a1 = x1 + 2.
    const Case cases[] {
        { -1.3, 0.3, 0.7 + 6.0 },       // interior on both axes
        { 0.25, 0.0, 2.25 },            // on the state edge
        { 2.0, 0.5, 4.0 + 10.0 },       // input exactly at the maximum takes the last row
        { 7.5, 0.5, 4.0 + 10.0 },       // above the input axis
        { inf, 0.5, 4.0 + 10.0 },
        { -3.0, 0.5, 0.0 + 10.0 },      // below the input axis
        { -inf, 0.25, 0.0 + 5.0 },
        { nan, 0.5, 0.0 + 10.0 },       // not a number reads the lower edge
        { 1.0, 1.0, 3.0 + 20.0 },       // state at its maximum
    };
    SmallTables tables;
    for (const auto& c : cases)
    {
        Tube2TableReaderPCA reader;
        tables.wire (reader);
        process (reader, 4.0 * c.s - 2.0); // leaves state s
        EXPECT_DOUBLE_EQ (process (reader, c.x), c.expectedY) << "x " << c.x << " s " << c.s;
    }
}

TEST (Tube2TableReaderPCA, StatesOutsideTheirAxisReadTheEdge)
{
    SmallTables tables;
    for (float constant : { -5.0f, 3.0f })
    {
        // A state table that always answers `constant`.
        SmallTables fixed = tables;
        std::fill (fixed.stateWeights.begin(), fixed.stateWeights.end(), 0.0f);
        std::fill (fixed.stateConstants.begin(), fixed.stateConstants.end(), constant);
        Tube2TableReaderPCA reader;
        fixed.wire (reader);
        process (reader, 0.0);
        EXPECT_DOUBLE_EQ (process (reader, 0.0), constant < 0.0f ? 2.0 : 2.0 + 20.0);
    }
}

TEST (Tube2TableReaderPCA, EachSampleUsesTheStateLeftByThePreviousOne)
{
    SmallTables tables;
    Tube2TableReaderPCA reader;
    tables.wire (reader);
    EXPECT_DOUBLE_EQ (process (reader, -1.0), 1.0);               // a 1, state 0, next 0.25
    EXPECT_DOUBLE_EQ (process (reader, 1.0), 3.0 + 10.0 * 0.5);   // b = 0.5, next 0.75
    EXPECT_DOUBLE_EQ (process (reader, -2.0), 0.0 + 10.0 * 1.5);  // b = 1.5, next 0
    EXPECT_DOUBLE_EQ (process (reader, 0.0), 2.0);
    reader.clearState();
    EXPECT_DOUBLE_EQ (process (reader, 2.0), 4.0);
}

TEST (Tube2TableReaderPCA, NotANumberLeavesAFiniteState)
{
    SmallTables tables;
    Tube2TableReaderPCA reader;
    tables.wire (reader);
    process (reader, nan);
    // The next state came from the lower input edge: 0.
    EXPECT_DOUBLE_EQ (process (reader, 1.0), 3.0);
}

TEST (Tube2TableReaderPCA, FormsCornersInSinglePrecision)
{
    // 0.1f × 3 rounds differently in float and in double: the corner is a float product.
    SmallTables tables;
    std::fill (tables.outPlanes.begin(), tables.outPlanes.end(), 0.1f);
    std::fill (tables.outWeights.begin(), tables.outWeights.end(), 3.0f);
    std::fill (tables.outConstants.begin(), tables.outConstants.end(), 1e-3f);
    const float product = 3.0f * 0.1f;
    const float corner = (product + product) + 1e-3f;
    const double inDouble = (3.0 * (double) 0.1f + 3.0 * (double) 0.1f) + (double) 1e-3f;
    ASSERT_NE ((double) corner, inDouble);

    Tube2TableReaderPCA reader;
    tables.wire (reader);
    EXPECT_EQ (process (reader, 0.3), (double) corner);
}

TEST (Tube2TableReaderPCA, SelectsTheClassFromTheEffectiveRate)
{
    struct Case { float rate; int index; int expectedClass; };
    const Case cases[] {
        { 44100.0f, 0, 0 }, { 44100.0f, 1, 2 }, { 44100.0f, 2, 4 }, { 44100.0f, 3, 6 },
        { 48000.0f, 0, 1 }, { 48000.0f, 1, 3 }, { 48000.0f, 2, 5 }, { 48000.0f, 3, 7 },
        { 88200.0f, 0, 2 }, { 96000.0f, 2, 7 }, { 176400.0f, 0, 4 }, { 192000.0f, 1, 7 },
        { 352800.0f, 0, 6 }, { 384000.0f, 0, 7 }, { 44999.0f, 0, 0 },
    };
    SmallTables tables;
    for (const auto& c : cases)
    {
        Tube2TableReaderPCA reader;
        tables.wire (reader);
        reader.setSampleRate (48000.0f);
        reader.setOversamplingIndex (3);
        reader.update(); // class 7 first, so class 0 below is a real selection
        reader.setSampleRate (c.rate);
        reader.setOversamplingIndex (c.index);
        reader.update();
        EXPECT_EQ (observedClass (reader), c.expectedClass) << c.rate << " Hz, index " << c.index;
    }
}

TEST (Tube2TableReaderPCA, RatesWithoutTablesKeepTheClass)
{
    SmallTables tables;
    Tube2TableReaderPCA reader;
    tables.wire (reader);
    reader.setSampleRate (44100.0f);
    reader.setOversamplingIndex (3);
    EXPECT_EQ (observedClass (reader), 0) << "the index takes effect at update";
    reader.update();
    EXPECT_EQ (observedClass (reader), 6);
    reader.setOversamplingIndex (0);
    reader.update();
    EXPECT_EQ (observedClass (reader), 0);

    reader.setSampleRate (32000.0f);
    reader.update();
    EXPECT_EQ (observedClass (reader), 0);

    reader.setSampleRate (48000.0f);
    reader.setOversamplingIndex (3);
    reader.update();
    reader.setSampleRate (32000.0f);
    for (int index : { 0, 1, 2, 3 }) // 32, 64, 128, 256 kHz
    {
        reader.setOversamplingIndex (index);
        reader.update();
        EXPECT_EQ (observedClass (reader), 7) << "index " << index;
    }
    reader.clearState();
    reader.reset();
    EXPECT_EQ (observedClass (reader), 7) << "clearing the state keeps the class";
}

TEST (Tube2TableReaderPCA, StereoChannelsMatchMonoReadersAndStayIndependent)
{
    Tube2TableReaderPCA stereo, left, right;
    for (auto* r : { &stereo, &left, &right })
    {
        wireTubeReader (*r, 0);
        selectClass (*r, 6);
    }
    const double pi = 3.14159265358979323846;
    for (int n = 0; n < 20000; ++n)
    {
        const double x = 1.58 * std::sin (2.0 * pi * 110.0 * n / 352800.0);
        double l = x, r = n < 5000 ? x : 0.0; // equal, then different
        stereo.processStereo (&l, &r);
        double lm = x, rm = n < 5000 ? x : 0.0;
        left.processMono (&lm);
        right.processMono (&rm);
        ASSERT_EQ (l, lm) << n;
        ASSERT_EQ (r, rm) << n;
        if (n < 5000)
        {
            ASSERT_EQ (l, r) << n;
        }
    }
}

TEST (Tube2TableReaderPCA, RealTablesAtMinusFortyAndBelowGiveTheSupplyFromAnyState)
{
    Tube2TableReaderPCA reader;
    wireTubeReader (reader, 0);
    const double pi = 3.14159265358979323846;
    for (int n = 0; n < 4000; ++n)
    {
        // Wander the state around with a loud signal, then probe the lower edge.
        process (reader, 40.0 * std::sin (2.0 * pi * n / 997.0));
        if (n % 250 == 0)
        {
            EXPECT_NEAR (process (reader, n % 500 == 0 ? -40.0 : -1e4), 242.0, 1e-3) << n;
        }
    }
}

TEST (Tube2TableReaderPCA, RealTablesNotANumberGivesTheLowerEdgeAndAFiniteState)
{
    Tube2TableReaderPCA reader, reference;
    wireTubeReader (reader, 1);
    wireTubeReader (reference, 1);
    EXPECT_EQ (process (reader, nan), process (reference, -150.0));
    for (int n = 0; n < 100; ++n)
    {
        const double y = process (reader, 0.0);
        ASSERT_TRUE (std::isfinite (y));
        ASSERT_EQ (y, process (reference, 0.0));
    }
}

TEST (Tube2TableReaderPCA, DestroyingAReaderLeavesTheBorrowedTablesAlone)
{
    SmallTables tables;
    auto reader = std::make_unique<Tube2TableReaderPCA>();
    tables.wire (*reader);
    process (*reader, 0.0);
    reader.reset();

    auto onData = std::make_unique<Tube2TableReaderPCA>();
    wireTubeReader (*onData, 2);
    onData.reset();

    Tube2TableReaderPCA again;
    tables.wire (again);
    EXPECT_DOUBLE_EQ (process (again, 0.0), 2.0);
    EXPECT_NEAR (tubeModelData[TubeModelLayout::outputSegment (2) + TubeModelLayout::meanOffset], 140.25, 0.01);
}
}

namespace
{
bool sameBits (double x, double y) { return std::memcmp (&x, &y, sizeof x) == 0; }

// A run over many samples (which starts its lookups from the grid cell of the state before)
// gives the bits of single samples, each located afresh: through slow drifts inside one
// cell, jumps across cells, the edges of the state axis and a NaN; in mono and on both
// stereo lanes, the lanes moving differently.
TEST (Tube2TableReaderPCA, RunOverManySamplesEqualsSingleSamples)
{
    const SmallTables tables;
    Tube2TableReaderPCA single, singleRight, mono, stereo;
    for (auto* r : { &single, &singleRight, &mono, &stereo })
        tables.wire (*r);

    std::vector<double> inputs;
    for (int n = 0; n < 3000; ++n)
    {
        const double slow = 2.5 * std::sin (0.003 * n);
        const double fast = n % 97 == 0 ? -3.0 : (n % 89 == 0 ? 3.0 : 0.0);
        inputs.push_back (slow + fast);
    }
    inputs[1500] = nan;

    Tube2TableReaderPCA::Run<MonoLanes> monoRun (mono);
    Tube2TableReaderPCA::Run<StereoLanes> stereoRun (stereo);
    for (size_t n = 0; n < inputs.size(); ++n)
    {
        const double left = inputs[n];
        const double right = n + 7 < inputs.size() ? -inputs[n + 7] : 0.5;
        const double expectLeft = process (single, left);
        const double expectRight = process (singleRight, right);
        ASSERT_TRUE (sameBits (monoRun ({ left }).v, expectLeft)) << n;
        alignas (16) double lr[2] = { left, right };
        stereoRun (StereoLanes::load (lr)).store (lr);
        ASSERT_TRUE (sameBits (lr[0], expectLeft)) << n;
        ASSERT_TRUE (sameBits (lr[1], expectRight)) << n;
    }
}
} // namespace
