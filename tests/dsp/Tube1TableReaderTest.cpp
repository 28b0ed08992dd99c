/*
 * Tests Tube1TableReader, which maps each sample through a caller-owned one-dimensional table by
 * linear interpolation, rewriting samples in place. The tests set the range, then the pointer, and
 * use a straight-line curve so every interpolated value is exact; they cover both ends,
 * infinities, NaN, stereo, the rate and oversampling calls, and destruction.
 */
#include "Tube1TableReader.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// Curve 1, 3, 5, 7, 9 on -1..1: linear, so interpolation gives 5 + 4 x exactly.
const std::vector<float> line { 1.0f, 3.0f, 5.0f, 7.0f, 9.0f };

double curve (Tube1TableReader& reader, double x)
{
    // processMono rewrites its sample in place, so the helper works on its own copy and returns
    // it.
    reader.processMono (&x);
    return x;
}

TEST (Tube1TableReader, InterpolatesLinearlyAndHoldsTheEnds)
{
    Tube1TableReader reader;
    EXPECT_EQ (std::string (reader.getName()), "ModuleBase");
    reader.setTableRange1D (-1.0f, 1.0f, 5);
    reader.setTablePointer1D (line.data());

    struct Case { double x, y; };
    // Five points over -1..1 are 0.5 apart; 0.3 lies 60 % of the way from 5 to 7, giving 6.2.
    // Inputs at or past either end hold the end values, and NaN reads the lower end, 1.
    for (const auto& c : { Case { 0.0, 5.0 }, Case { 0.3, 6.2 }, Case { -0.8, 1.8 }, Case { 0.5, 7.0 },
                           Case { 1.0, 9.0 }, Case { 1.5, 9.0 }, Case { inf, 9.0 },
                           Case { -1.0, 1.0 }, Case { -7.0, 1.0 }, Case { -inf, 1.0 }, Case { nan, 1.0 } })
        EXPECT_NEAR (curve (reader, c.x), c.y, 1e-12) << "x " << c.x;
}

TEST (Tube1TableReader, StereoProcessesBothChannelsAndTheRateChangesNothing)
{
    Tube1TableReader reader;
    reader.setTableRange1D (-1.0f, 1.0f, 5);
    reader.setTablePointer1D (line.data());
    for (int index : { 0, 3 })
    {
        // Neither index 0 nor 3, with 96000 Hz, update and reset, may change the mapping: 0.25 and
        // -0.25 still give 5 ± 1.
        reader.setOversamplingIndex (index);
        reader.setSampleRate (96000.0f);
        reader.update();
        reader.reset();
        double l = 0.25, r = -0.25;
        reader.processStereo (&l, &r);
        EXPECT_DOUBLE_EQ (l, 6.0);
        EXPECT_DOUBLE_EQ (r, 4.0);
    }
}

TEST (Tube1TableReader, DestroyingTheReaderLeavesTheCurveAlone)
{
    auto reader = std::make_unique<Tube1TableReader>();
    reader->setTableRange1D (-1.0f, 1.0f, 5);
    reader->setTablePointer1D (line.data());
    // This reset is the unique_ptr's, which destroys the reader, unlike the reader's own reset
    // above; the caller's table must survive unchanged.
    reader.reset();
    EXPECT_EQ (line[4], 9.0f);
}
}
