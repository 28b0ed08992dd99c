/*
 * Checks the built-in tube model data against the behaviour the chains rely on, one parameterised
 * run per row of characters. OutputProbe pairs a model's real output tables with a state table
 * fixed at one value, so each lookup reads a single state column; StateProbe pairs the real state
 * tables with an output that returns the state read. runFromSilence steps a StateProbe alongside a
 * fully wired reader to record output and state paths. Other tests read weights and class
 * constants directly through the TubeModelLayout offsets, and the last suite checks the
 * one-dimensional curve through a Tube1TableReader.
 */
#include "TubeTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace
{
using namespace TubeModelLayout;

// What the chains rely on from each modelled stage.
struct StageCharacter
{
    // Index into tubeModelAxes and the segment accessors; also names each test instance.
    int model;
    double cutoffOutput;           // output at the negative input end, any state
    double saturatedLow, saturatedHigh; // range of the output at the positive input end
    double restState, restOutput;  // input 0 held
    double firstOutput;            // first output from state 0, input 0
    double settleMs;               // 99 % of the way from the first output to rest
    // Expected class-0 constant of the output segment with its absolute tolerance; the state pair
    // below likewise.
    double outputMean, outputMeanTolerance;
    double stateMean, stateMeanTolerance;
};

// One row per model 0..2, in the field order above.
const StageCharacter characters[] {
    { 0, 242.0, 10.6, 11.5, 0.894, 126.3, 111.8, 50.0, 133.945, 0.001, 1.0500, 0.0001 },
    { 1, 242.0, 18.8, 19.4, 0.824, 121.1, 96.8, 4.6, 138.43, 0.01, 0.8002, 0.0001 },
    { 2, 250.0, 7.4, 9.1, 1.156, 167.5, 157.7, 34.0, 140.25, 0.01, 1.8002, 0.0001 },
};

// GoogleTest calls this to print a failing parameter, so messages show the stage name instead of
// raw bytes.
void PrintTo (const StageCharacter& ch, std::ostream* os) { *os << "stage " << tubeModelAxes[ch.model].name; }

// "about": within 1 %.
void expectAbout (double actual, double expected, const char* what)
{
    // The tolerance scales with |expected|, so an expected 0 would demand an exact match.
    EXPECT_NEAR (actual, expected, 0.01 * std::fabs (expected)) << what;
}

// A reader with the real output tables of a model and a state table that always answers
// `state`: after one sample the reader reads the output table at exactly that state.
struct OutputProbe
{
    Tube2TableReaderPCA reader;
    // Left at zero, the state planes drop out and each class yields only its constant.
    std::array<float, 16> stateWeights {};
    std::array<float, 8> stateConstants {};

    OutputProbe (int model, int sampleRateClass, float state)
    {
        const auto& axes = tubeModelAxes[model];
        reader.setTableRange2D (axes.inputMin, axes.inputMax, inputPoints, axes.stateMin, axes.stateMax, statePoints);
        // Every class constant is `state`, so the next state is `state` whichever class is
        // selected.
        stateConstants.fill (state);
        const float* out = tubeOutputSegment (model);
        // Zero weights: the state planes are read but contribute nothing.
        reader.setTablePointers2D (out, out + w1Offset, out + meanOffset, tubeStateSegment (model),
                                   stateWeights.data(), stateConstants.data());
        selectClass (reader, sampleRateClass);
        double settle = 0.0;
        // This first sample runs from the reader's initial state; its output is discarded, and it
        // leaves `state` for every later call to output.
        reader.processMono (&settle);
    }

    double output (double input)
    {
        reader.processMono (&input);
        return input;
    }
};

// A reader with the real state tables of a model whose output is the state it reads, so
// the state trajectory can be watched.
struct StateProbe
{
    Tube2TableReaderPCA reader;
    std::vector<float> planes;
    std::array<float, 16> weights {};
    std::array<float, 8> constants {};

    StateProbe (int model, int sampleRateClass) : planes ((size_t) planesLength, 0.0f)
    {
        const auto& axes = tubeModelAxes[model];
        reader.setTableRange2D (axes.inputMin, axes.inputMax, inputPoints, axes.stateMin, axes.stateMax, statePoints);
        // Output = w2 × PC2 with PC2(i, j) = state-axis value j and w2 = 1.
        for (int i = 0; i < inputPoints; ++i)
            for (int j = 0; j < statePoints; ++j)
                planes[(size_t) (planeSize + i * statePoints + j)] =
                    axes.stateMin + (axes.stateMax - axes.stateMin) * (float) j / (float) (statePoints - 1);
        // Entries 8..15 are the second weights of classes 0..7; the first weights and constants
        // stay 0, so output equals the second plane for any class.
        for (int c = 0; c < 8; ++c)
            weights[(size_t) (8 + c)] = 1.0f;
        const float* st = tubeStateSegment (model);
        // The real state tables drive the state, so for the same inputs this reader follows the
        // same state path as a fully wired reader of the model.
        reader.setTablePointers2D (planes.data(), weights.data(), constants.data(), st, st + w1Offset, st + meanOffset);
        selectClass (reader, sampleRateClass);
    }

    // The state the reader used for this sample (clamped to the state axis).
    double stateUsed (double input)
    {
        reader.processMono (&input);
        return input;
    }
};

class TubeModelCharacter : public ::testing::TestWithParam<StageCharacter>
{
};

TEST_P (TubeModelCharacter, NegativeInputEndIsCutOffWhateverTheState)
{
    const auto& ch = GetParam();
    const auto& axes = tubeModelAxes[ch.model];
    for (int c = 0; c < 8; ++c)
        for (int j = -2; j <= statePoints + 2; j += 5)
        {
            // j runs from two grid steps below the state axis past its top in steps of 5, so some
            // states lie outside the axis and must read its edge.
            const float state = axes.stateMin + (axes.stateMax - axes.stateMin) * (float) j / (float) (statePoints - 1);
            OutputProbe probe (ch.model, c, state);
            EXPECT_NEAR (probe.output (axes.inputMin), ch.cutoffOutput, 1e-3) << "class " << c << " state " << state;
            EXPECT_NEAR (probe.output (axes.inputMin - 500.0), ch.cutoffOutput, 1e-3) << "class " << c;
        }
}

TEST_P (TubeModelCharacter, PositiveInputEndSpansTheSaturationRange)
{
    const auto& ch = GetParam();
    const auto& axes = tubeModelAxes[ch.model];
    // highest starts at the most negative double so the first output raises it.
    double lowest = std::numeric_limits<double>::max(), highest = -lowest;
    for (int c = 0; c < 8; ++c)
        for (int j = 0; j < statePoints; ++j)
        {
            const float state = axes.stateMin + (axes.stateMax - axes.stateMin) * (float) j / (float) (statePoints - 1);
            OutputProbe probe (ch.model, c, state);
            const double y = probe.output (axes.inputMax);
            EXPECT_EQ (probe.output (axes.inputMax + 1000.0), y) << "beyond the end holds the last row";
            lowest = std::min (lowest, y);
            highest = std::max (highest, y);
        }
    // Both extremes over all classes and states must lie within 1 % of the row's range ends.
    EXPECT_GE (lowest, ch.saturatedLow * 0.99);
    EXPECT_LE (lowest, ch.saturatedLow * 1.01);
    EXPECT_GE (highest, ch.saturatedHigh * 0.99);
    EXPECT_LE (highest, ch.saturatedHigh * 1.01);
}

TEST_P (TubeModelCharacter, OutputFallsAsTheInputRises)
{
    const auto& ch = GetParam();
    const auto& axes = tubeModelAxes[ch.model];
    for (int c : { 0, 7 })
    {
        OutputProbe probe (ch.model, c, 0.5f * (axes.stateMin + axes.stateMax));
        double previous = probe.output (axes.inputMin);
        for (int i = 1; i < inputPoints; ++i)
        {
            const double y = probe.output (axes.inputMin + (axes.inputMax - axes.inputMin) * i / (inputPoints - 1));
            // Rises of up to 1e-4 are allowed; anything larger fails.
            ASSERT_LE (y, previous + 1e-4) << "class " << c << " point " << i;
            previous = y;
        }
    }
}

struct Trajectory
{
    double firstOutput, restOutput, restState, settleMs;
};

// Input 0 held from a cleared state for 0.5 s at the class's rate.
Trajectory runFromSilence (int model, int sampleRateClass)
{
    Tube2TableReaderPCA reader;
    wireTubeReader (reader, model);
    selectClass (reader, sampleRateClass);
    reader.clearState();
    // Built fresh and fed the same zero input beside the reader, the probe reports the state used
    // for each sample.
    StateProbe state (model, sampleRateClass);

    const double rate = classRates[sampleRateClass].effectiveRate;
    // Half a second of samples: an effective rate of 48000 Hz gives 24000.
    std::vector<double> outputs ((size_t) (0.5 * rate));
    double lastState = 0.0;
    for (auto& y : outputs)
    {
        y = 0.0;
        reader.processMono (&y);
        lastState = state.stateUsed (0.0);
    }

    Trajectory t { outputs.front(), outputs.back(), lastState, 0.0 };
    // 1 % of the distance from first to rest output; with stage 0's expected 111.8 and 126.3 that
    // is about 0.145.
    const double band = 0.01 * std::fabs (t.firstOutput - t.restOutput);
    size_t settled = 0;
    for (size_t n = 0; n < outputs.size(); ++n)
        if (std::fabs (outputs[n] - t.restOutput) > band)
            settled = n + 1;
    // For example, 2400 samples at 48000 Hz give 50 ms.
    t.settleMs = 1000.0 * (double) settled / rate;
    return t;
}

TEST_P (TubeModelCharacter, SilenceSettlesToTheRestPointInTheSameTimeInEveryClass)
{
    const auto& ch = GetParam();
    double fastest = std::numeric_limits<double>::max(), slowest = 0.0;
    for (int c = 0; c < 8; ++c)
    {
        SCOPED_TRACE (::testing::Message() << "class " << c);
        const auto t = runFromSilence (ch.model, c);
        expectAbout (t.firstOutput, ch.firstOutput, "first output");
        expectAbout (t.restOutput, ch.restOutput, "rest output");
        expectAbout (t.restState, ch.restState, "rest state");
        EXPECT_NEAR (t.settleMs, ch.settleMs, 0.1 * ch.settleMs);
        fastest = std::min (fastest, t.settleMs);
        slowest = std::max (slowest, t.settleMs);
    }
    // The slowest class may settle at most 2 % later than the fastest, so the classes agree in
    // time though their rates differ.
    EXPECT_LE (slowest / fastest, 1.02);
}

TEST_P (TubeModelCharacter, FirstPrincipalWeightIsCommonToAllClasses)
{
    const auto& ch = GetParam();
    const float* out = tubeOutputSegment (ch.model);
    const float* st = tubeStateSegment (ch.model);
    for (int c = 0; c < 8; ++c)
    {
        // A unit vector with eight equal entries has each entry 1/√8 ≈ 0.3536, so both first
        // weight vectors are near uniform, the output one negative.
        EXPECT_NEAR (out[w1Offset + c], -0.3536, 0.01 * 0.3536) << "class " << c;
        EXPECT_GE (st[w1Offset + c], 0.351) << "class " << c;
        EXPECT_LE (st[w1Offset + c], 0.355) << "class " << c;
    }
}

TEST_P (TubeModelCharacter, WeightsAreUnitVectorsOverTheClassesAndReservedWordsZero)
{
    const auto& ch = GetParam();
    for (const float* segment : { tubeOutputSegment (ch.model), tubeStateSegment (ch.model) })
    {
        double n1 = 0.0, n2 = 0.0, dot = 0.0;
        for (int c = 0; c < 8; ++c)
        {
            // Sums in double so the 1e-5 checks measure the table, not float accumulation.
            n1 += (double) segment[w1Offset + c] * segment[w1Offset + c];
            n2 += (double) segment[w2Offset + c] * segment[w2Offset + c];
            dot += (double) segment[w1Offset + c] * segment[w2Offset + c];
        }
        EXPECT_NEAR (n1, 1.0, 1e-5);
        EXPECT_NEAR (n2, 1.0, 1e-5);
        EXPECT_NEAR (dot, 0.0, 1e-5);
        // The two words at reservedOffset must be zero in both segments.
        EXPECT_EQ (segment[reservedOffset], 0.0f);
        EXPECT_EQ (segment[reservedOffset + 1], 0.0f);
    }
}

TEST_P (TubeModelCharacter, ClassConstantsFallSlightlyFromTheLowestToTheHighestRate)
{
    const auto& ch = GetParam();
    struct Segment { const float* data; double mean, tolerance; };
    for (const Segment& s : { Segment { tubeOutputSegment (ch.model), ch.outputMean, ch.outputMeanTolerance },
                              Segment { tubeStateSegment (ch.model), ch.stateMean, ch.stateMeanTolerance } })
    {
        // m points at the eight class constants, class 0 first.
        const float* m = s.data + meanOffset;
        EXPECT_NEAR (m[0], s.mean, s.tolerance);
        for (int c = 1; c < 8; ++c)
            EXPECT_LE (m[c], m[c - 1]) << "class " << c;
        EXPECT_LT (m[7], m[0]);
        // The fall from class 0 to class 7 stays under 0.05 %: from 133.945 that is at most about
        // 0.067.
        EXPECT_GT (m[7], m[0] * (1.0 - 0.0005));
    }
}

// Names each instantiation after its model's name instead of an index.
INSTANTIATE_TEST_SUITE_P (Stages, TubeModelCharacter, ::testing::ValuesIn (characters),
                          [] (const auto& info) { return std::string (tubeModelAxes[info.param.model].name); });

double curveAt (double x)
{
    Tube1TableReader reader;
    wireCurveReader (reader);
    reader.processMono (&x);
    return x;
}

TEST (TubeModelCurve, IsNonDecreasing)
{
    // Reads the curve points directly from the data block at curveOffset.
    const float* curve = tubeModelData + curveOffset;
    for (int i = 1; i < curvePoints; ++i)
        ASSERT_GE (curve[i], curve[i - 1]) << "point " << i;
}

TEST (TubeModelCurve, IsZeroUpToAboutMinusFourteen)
{
    // -14 × 1.01 = -14.14 must give exactly 0 and -13.86 must not, pinning where the curve leaves
    // zero to within 1 % of -14.
    for (double x : { -1e9, -200.0, -60.0, -40.0, -20.0, -14.0 * 1.01 })
        EXPECT_EQ (curveAt (x), 0.0) << "input " << x;
    EXPECT_GT (curveAt (-14.0 * 0.99), 0.0);
}

TEST (TubeModelCurve, PassesThroughItsCharacterPoints)
{
    struct Point { double input, output; };
    for (const Point& p : { Point { 0.0, 3.16 }, Point { 60.0, 61.2 }, Point { 120.0, 120.2 },
                            Point { 150.0, 146.5 }, Point { 200.0, 186.3 } })
        expectAbout (curveAt (p.input), p.output, "curve");

    // From 240 up, infinity included, the curve holds its last value, 216.892, within 0.0005.
    for (double x : { 240.0, 241.0, 1e6, std::numeric_limits<double>::infinity() })
        EXPECT_NEAR (curveAt (x), 216.892, 0.0005) << "input " << x;
}
}
