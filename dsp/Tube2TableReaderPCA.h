#pragma once

#include "ModuleBase.h"

#include <memory>

// A triode stage read from tables of two inputs (the stage input and its one state
// variable) with two outputs (the stage output and the next state). The tables of the eight
// sample-rate classes come from two shared planes, a weight per plane and a constant per
// class. The arrays are borrowed and never freed here; the corner values of the active class
// are formed once per class change into a grid the reader owns, so a lookup reads two
// adjacent pairs per row instead of eight plane elements.
class Tube2TableReaderPCA : public ModuleBase
{
public:
    Tube2TableReaderPCA();
    ~Tube2TableReaderPCA() override;

    void clearState() override;
    void update() override;

    void setTableRange2D (float inputMin, float inputMax, int inputPoints,
                          float stateMin, float stateMax, int statePoints);
    void setTablePointers2D (const float* outputPlanes, const float* outputWeights,
                             const float* outputConstants, const float* statePlanes,
                             const float* stateWeights, const float* stateConstants);
    void setOversamplingIndex (int index);

    void processMono (double* sample) override { evaluateTubeTables (sample, &stateLeft); }
    void processStereo (double* left, double* right) override
    {
        evaluateTubeTables (left, &stateLeft);
        evaluateTubeTables (right, &stateRight);
    }

private:
    // Output and next state of one grid point of the active class, as the float corner sums.
    struct CornerPair
    {
        float output, state;
    };

    // Forced inline: the chains call it per oversampled sample in short loops.
    [[gnu::always_inline]] inline void evaluateTubeTables (double* sample, double* state) const;
    // Forms the corner grid of the current class when it is not the one already formed.
    void formCorners();

    int numInputPoints = 0;
    int numStatePoints = 0;
    int planeSize = 0;
    int lastInputIndex = 0;
    int lastStateIndex = 0;

    float inputMin = 0.0f, inputMax = 0.0f;
    float stateMin = 0.0f, stateMax = 0.0f;

    float inputSpan = 0.0f, inputOffset = 0.0f, inputScale = 0.0f;
    float stateSpan = 0.0f, stateOffset = 0.0f, stateScale = 0.0f;

    int oversamplingIndex = 0;
    int sampleRateClass = 0;

    const float* outputPlanes = nullptr;
    const float* outputWeights = nullptr;
    const float* outputConstants = nullptr;
    const float* statePlanes = nullptr;
    const float* stateWeights = nullptr;
    const float* stateConstants = nullptr;

    double stateLeft = 0.0;
    double stateRight = 0.0;

    std::unique_ptr<CornerPair[]> corners;
    int cornersSize = 0;
    int cornersClass = -1; // -1: nothing formed yet, or the tables changed
};


namespace tube_reader_detail
{
    // Grid position of a value: lower and upper index and the fraction between them. Outside
    // the axis, and for a value that is not a number, the edge is held. The tests on the
    // position itself equal those on its floor, as the last index is a whole number, and
    // truncation is the floor inside the axis.
    struct AxisPoint
    {
        int lower, upper;
        double fraction;
    };

    inline AxisPoint locate (double position, int lastIndex)
    {
        if (position >= static_cast<double> (lastIndex))
            return { lastIndex, lastIndex, 0.0 };
        // A NaN fails both comparisons and lands on the lower edge.
        if (! (position >= 0.0))
            return { 0, 0, 0.0 };
        const int i = static_cast<int> (position);
        return { i, i + 1, position - static_cast<double> (i) };
    }
}

inline void Tube2TableReaderPCA::evaluateTubeTables (double* sample, double* state) const
{
    using tube_reader_detail::locate;
    const double x = *sample;
    const double s = *state;

    const auto in = locate ((static_cast<double> (inputOffset) + x) * static_cast<double> (inputScale),
                            lastInputIndex);
    const auto st = locate ((static_cast<double> (stateOffset) + s) * static_cast<double> (stateScale),
                            lastStateIndex);

    const CornerPair* row0 = corners.get() + in.lower * numStatePoints;
    const CornerPair* row1 = corners.get() + in.upper * numStatePoints;
    const CornerPair c00 = row0[st.lower];
    const CornerPair c01 = row0[st.upper];
    const CornerPair c10 = row1[st.lower];
    const CornerPair c11 = row1[st.upper];

    const double fa = in.fraction;
    const double fb = st.fraction;
    const double ga = 1.0 - fa;
    const double gb = 1.0 - fb;

    *sample = (double) c00.output * ga * gb + (double) c10.output * fa * gb
              + (double) c01.output * ga * fb + (double) c11.output * fa * fb;
    *state = (double) c00.state * ga * gb + (double) c10.state * fa * gb
             + (double) c01.state * ga * fb + (double) c11.state * fa * fb;
}
