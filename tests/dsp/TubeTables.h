/*
 * Connects the one-dimensional and two-dimensional tube table readers to the embedded model data,
 * as the preamp does, without copying it. Each of the three models has its own input and state
 * ranges, and its output and state segments sit at offsets given by TubeModelLayout. Each segment
 * has three tables, at its start, at w1Offset and at meanOffset. selectClass sets the host rate
 * and the oversampling index and only then calls update.
 */
#pragma once

#include "Tube1TableReader.h"
#include "Tube2TableReaderPCA.h"
#include "TubeModelData.h"

// Wiring of the readers to the embedded tube model data, as the preamp does it, but
// borrowing the constant data directly.
struct TubeModelAxes
{
    const char* name;
    float inputMin, inputMax, stateMin, stateMax;
};

// Indexed by model, so callers may pass only 0, 1 or 2.
inline constexpr TubeModelAxes tubeModelAxes[3] {
    { "A", -40.0f, 40.0f, 0.7f, 1.4f },
    { "B", -150.0f, 150.0f, 0.5f, 1.1f },
    { "C", -60.0f, 60.0f, 1.0f, 2.6f },
};

inline const float* tubeOutputSegment (int model) { return tubeModelData + TubeModelLayout::outputSegment (model); }
inline const float* tubeStateSegment (int model) { return tubeModelData + TubeModelLayout::stateSegment (model); }

inline void wireTubeReader (Tube2TableReaderPCA& reader, int model)
{
    using namespace TubeModelLayout;
    const auto& axes = tubeModelAxes[model];
    reader.setTableRange2D (axes.inputMin, axes.inputMax, inputPoints, axes.stateMin, axes.stateMax, statePoints);
    const float* out = tubeOutputSegment (model);
    const float* st = tubeStateSegment (model);
    reader.setTablePointers2D (out, out + w1Offset, out + meanOffset, st, st + w1Offset, st + meanOffset);
}

inline void wireCurveReader (Tube1TableReader& reader)
{
    reader.setTableRange1D (-60.0f, 240.0f, TubeModelLayout::curvePoints);
    reader.setTablePointer1D (tubeModelData + TubeModelLayout::curveOffset);
}

// A host rate and oversampling index that select each sample-rate class.
struct ClassRate
{
    float hostRate;
    int index;
    double effectiveRate;
};

// effectiveRate is hostRate times two to the power of index, for example 44100 at index 2 gives
// 176400; even classes are the 44.1 kHz family and odd ones the 48 kHz family.
inline constexpr ClassRate classRates[8] {
    { 44100.0f, 0, 44100.0 },  { 48000.0f, 0, 48000.0 },  { 44100.0f, 1, 88200.0 },
    { 48000.0f, 1, 96000.0 },  { 44100.0f, 2, 176400.0 }, { 48000.0f, 2, 192000.0 },
    { 44100.0f, 3, 352800.0 }, { 48000.0f, 3, 384000.0 },
};

inline void selectClass (Tube2TableReaderPCA& reader, int sampleRateClass)
{
    reader.setSampleRate (classRates[sampleRateClass].hostRate);
    reader.setOversamplingIndex (classRates[sampleRateClass].index);
    reader.update();
}
