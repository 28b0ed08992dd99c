/*
 * Reads a tube table of two inputs, input and state, from a grid of corner values formed for each
 * sample-rate class. update turns the effective rate into a class, and formCorners builds or
 * fetches the grid when the class or the tables change. The grid comes from the shared tables,
 * where readers with the same grid key share it, or is formed privately from the table pointers.
 * Each grid point holds an output value and a state value, each two weighted planes plus a
 * constant.
 */
#include "Tube2TableReaderPCA.h"

#include "SharedTubeTables.h"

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
    state[0] = 0.0;
    state[1] = 0.0;
}

void Tube2TableReaderPCA::update()
{
    // The oversampling factor is 2 to the index; index 2 gives 4.
    const int factor = 1 << oversamplingIndex;
    const float effectiveRate = static_cast<float> (factor) * sampleRate;
    // Truncated to kHz: 44100 Hz at index 1 gives 88200, so k = 88 and class 2; 48000 Hz at index
    // 2 gives 192000, so class 5.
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
    formCorners();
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

    // formCorners skips a class it has already formed, so the grid is marked unformed and is built
    // again for the new layout.
    cornersClass = -1;
    formCorners();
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
    // Without shared tables, formCorners forms a private grid from these pointers.
    sharedTables.reset();
    cornersClass = -1;
    formCorners();
}

namespace
{
    // The value at plane index k for class cls. The second plane starts planeSize after the first,
    // and its weight for a class sits 8 after the first plane's weight. The sum is formed in float
    // in this fixed order.
    inline float corner (const float* planes, const float* weights, const float* constants,
                         int cls, int planeSize, int k)
    {
        const float a = weights[cls] * planes[k];
        const float b = weights[cls + 8] * planes[k + planeSize];
        const float sum = a + b;
        return sum + constants[cls];
    }
}

void Tube2TableReaderPCA::formCornerGrid (double* grid, const float* outPlanes, const float* outWeights,
                                          const float* outConstants, const float* stPlanes,
                                          const float* stWeights, const float* stConstants, int size, int cls)
{
    // The output value goes at 2k and the state value at 2k + 1, so one pair load reads both.
    for (int k = 0; k < size; ++k)
    {
        grid[2 * (size_t) k] = corner (outPlanes, outWeights, outConstants, cls, size, k);
        grid[2 * (size_t) k + 1] = corner (stPlanes, stWeights, stConstants, cls, size, k);
    }
}

void Tube2TableReaderPCA::setSharedTables (std::shared_ptr<const SharedTubeTables> tables, int tube, int gridKey)
{
    // Nothing is formed until the class is known.
    sharedTables.reset();
    // Cleared first, so the formCorners call inside setTableRange2D returns at once instead of
    // forming a grid from the previous tables.
    outputPlanes = statePlanes = nullptr;
    const auto& t = tables->getTable (tube);
    setTableRange2D (t.inputMin, t.inputMax, t.inputPoints, t.stateMin, t.stateMax, t.statePoints);
    outputPlanes = t.outputPlanes.get();
    outputWeights = t.outputWeights.get();
    outputConstants = t.outputConstants.get();
    statePlanes = t.statePlanes.get();
    stateWeights = t.stateWeights.get();
    stateConstants = t.stateConstants.get();
    sharedTables = std::move (tables);
    sharedTube = tube;
    sharedGridKey = gridKey;
    // The old grid is released and the class reset, so the next update fetches a grid from the new
    // tables.
    corners.reset();
    cornersClass = -1;
}

void Tube2TableReaderPCA::formCorners()
{
    const int c = sampleRateClass;
    // Returns when the grid already matches the class or when no range or planes are set yet.
    if (c == cornersClass || planeSize <= 0 || outputPlanes == nullptr || statePlanes == nullptr)
        return;

    if (sharedTables != nullptr)
    {
        // The grid held here is moved in, so when this reader is its only holder, getCorners can
        // form the new class in place.
        corners = sharedTables->getCorners (sharedTube, sharedGridKey, c, std::move (corners));
    }
    else
    {
        // The private path allocates a new grid every time the class changes.
        std::shared_ptr<double[]> grid (new double[2 * (size_t) planeSize]);
        formCornerGrid (grid.get(), outputPlanes, outputWeights, outputConstants, statePlanes, stateWeights,
                        stateConstants, planeSize, c);
        corners = std::move (grid);
    }
    cornersClass = c;
}

void Tube2TableReaderPCA::setOversamplingIndex (int index)
{
    oversamplingIndex = index;
}

