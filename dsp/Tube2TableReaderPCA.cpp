#include "Tube2TableReaderPCA.h"

#include <cmath>

Tube2TableReaderPCA::Tube2TableReaderPCA()
{
    Tube2TableReaderPCA::clearState();
    Tube2TableReaderPCA::initCoefficients();
}

Tube2TableReaderPCA::~Tube2TableReaderPCA()
{
    outputPlanes = outputWeights = outputConstants = nullptr;
    statePlanes = stateWeights = stateConstants = nullptr;
}

void Tube2TableReaderPCA::clearState()
{
    stateLeft = 0.0;
    stateRight = 0.0;
}

void Tube2TableReaderPCA::update()
{
    const int factor = 1 << oversamplingIndex;
    const float effectiveRate = static_cast<float> (factor) * sampleRate;
    const int k = static_cast<int> (effectiveRate / 1000.0f);

    switch (k)
    {
        case 44:  sampleRateClass = 0; break;
        case 48:  sampleRateClass = 1; break;
        case 88:  sampleRateClass = 2; break;
        case 96:  sampleRateClass = 3; break;
        case 176: sampleRateClass = 4; break;
        case 192: sampleRateClass = 5; break;
        case 352: sampleRateClass = 6; break;
        case 384: sampleRateClass = 7; break;
        default: break; // no tables for this rate: keep the last class
    }
}

void Tube2TableReaderPCA::setTableRange2D (float inMin, float inMax, int inPoints,
                                           float stMin, float stMax, int stPoints)
{
    numInputPoints = inPoints;
    numStatePoints = stPoints;
    planeSize = inPoints * stPoints;
    lastInputIndex = inPoints - 1;
    lastStateIndex = stPoints - 1;

    inputMin = inMin;
    inputMax = inMax;
    stateMin = stMin;
    stateMax = stMax;

    inputSpan = inputMax - inputMin;
    inputOffset = 0.0f - inputMin;
    inputScale = static_cast<float> (lastInputIndex) / inputSpan;
    stateSpan = stateMax - stateMin;
    stateOffset = 0.0f - stateMin;
    stateScale = static_cast<float> (lastStateIndex) / stateSpan;
}

void Tube2TableReaderPCA::setTablePointers2D (const float* outPlanes, const float* outWeights,
                                              const float* outConstants, const float* stPlanes,
                                              const float* stWeights, const float* stConstants)
{
    outputPlanes = outPlanes;
    outputWeights = outWeights;
    outputConstants = outConstants;
    statePlanes = stPlanes;
    stateWeights = stWeights;
    stateConstants = stConstants;
}

void Tube2TableReaderPCA::setOversamplingIndex (int index)
{
    oversamplingIndex = index;
}

void Tube2TableReaderPCA::processMono (double* sample)
{
    evaluateTubeTables (sample, &stateLeft);
}

void Tube2TableReaderPCA::processStereo (double* left, double* right)
{
    evaluateTubeTables (left, &stateLeft);
    evaluateTubeTables (right, &stateRight);
}

namespace
{
    // Grid position of a value: lower and upper index and the fraction between them. Outside
    // the axis, and for a value that is not a number, the edge is held.
    struct AxisPoint
    {
        int lower, upper;
        double fraction;
    };

    inline AxisPoint locate (double position, int lastIndex)
    {
        const double floorPos = std::floor (position);
        // A NaN fails both comparisons and lands on the lower edge.
        if (floorPos >= static_cast<double> (lastIndex))
            return { lastIndex, lastIndex, 0.0 };
        if (! (floorPos >= 0.0))
            return { 0, 0, 0.0 };
        const int i = static_cast<int> (floorPos);
        return { i, i + 1, position - floorPos };
    }

    inline float corner (const float* planes, const float* weights, const float* constants,
                         int cls, int planeSize, int k)
    {
        const float a = weights[cls] * planes[k];
        const float b = weights[cls + 8] * planes[k + planeSize];
        const float sum = a + b;
        return sum + constants[cls];
    }
}

void Tube2TableReaderPCA::evaluateTubeTables (double* sample, double* state) const
{
    const double x = *sample;
    const double s = *state;

    const AxisPoint in = locate ((static_cast<double> (inputOffset) + x) * static_cast<double> (inputScale),
                                 lastInputIndex);
    const AxisPoint st = locate ((static_cast<double> (stateOffset) + s) * static_cast<double> (stateScale),
                                 lastStateIndex);

    const int k00 = in.lower * numStatePoints + st.lower;
    const int k10 = in.upper * numStatePoints + st.lower;
    const int k01 = in.lower * numStatePoints + st.upper;
    const int k11 = in.upper * numStatePoints + st.upper;
    const int c = sampleRateClass;

    const double y00 = corner (outputPlanes, outputWeights, outputConstants, c, planeSize, k00);
    const double y10 = corner (outputPlanes, outputWeights, outputConstants, c, planeSize, k10);
    const double y01 = corner (outputPlanes, outputWeights, outputConstants, c, planeSize, k01);
    const double y11 = corner (outputPlanes, outputWeights, outputConstants, c, planeSize, k11);

    const double s00 = corner (statePlanes, stateWeights, stateConstants, c, planeSize, k00);
    const double s10 = corner (statePlanes, stateWeights, stateConstants, c, planeSize, k10);
    const double s01 = corner (statePlanes, stateWeights, stateConstants, c, planeSize, k01);
    const double s11 = corner (statePlanes, stateWeights, stateConstants, c, planeSize, k11);

    const double fa = in.fraction;
    const double fb = st.fraction;
    const double ga = 1.0 - fa;
    const double gb = 1.0 - fb;

    *sample = y00 * ga * gb + y10 * fa * gb + y01 * ga * fb + y11 * fa * fb;
    *state = s00 * ga * gb + s10 * fa * gb + s01 * ga * fb + s11 * fa * fb;
}
