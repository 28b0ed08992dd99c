/*
 * Builds the tube tables shared by the whole process and hands out the corner grids formed from
 * them. acquire keeps at most one instance alive through a weak pointer under a mutex, so the
 * constructor copies the linked model data only when no holder remains. getCorners caches grids by
 * grid key and rate class through weak pointers. It returns a cached grid while some holder keeps
 * it alive, and otherwise forms one, reusing the caller's buffer when the caller is its only
 * holder.
 */
#include "SharedTubeTables.h"

#include "Tube2TableReaderPCA.h"

#include <cstring>

namespace
{
    struct Axes
    {
        float inputMin, inputMax;
        float stateMin, stateMax;
    };

    // One row per tube, in tube order, giving the input and state axis bounds that the constructor
    // puts into each Table2D.
    constexpr Axes tubeAxes[SharedTubeTables::numTubes] = {
        { -40.0f, 40.0f, 0.7f, 1.4f },
        { -150.0f, 150.0f, 0.5f, 1.1f },
        { -60.0f, 60.0f, 1.0f, 2.6f }
    };

    // Each table owns its floats through this copy, apart from the linked model data.
    std::unique_ptr<float[]> copyOf (const float* source, int count)
    {
        std::unique_ptr<float[]> copy (new float[(size_t) count]);
        std::memcpy (copy.get(), source, sizeof (float) * (size_t) count);
        return copy;
    }

    std::mutex processTablesMutex;
    // A weak pointer, so the tables are freed when the last holder lets go and the next acquire
    // builds them again.
    std::weak_ptr<const SharedTubeTables> processTables;
}

std::shared_ptr<const SharedTubeTables> SharedTubeTables::acquire()
{
    const std::lock_guard<std::mutex> lock (processTablesMutex);
    // This runs under the lock, so two first callers cannot both construct the tables.
    auto tables = processTables.lock();
    if (tables == nullptr)
    {
        tables = std::make_shared<const SharedTubeTables>();
        processTables = tables;
    }
    return tables;
}

SharedTubeTables::SharedTubeTables()
{
    using namespace TubeModelLayout;
    for (int tube = 0; tube < numTubes; ++tube)
    {
        const float* out = tubeModelData + outputSegment (tube);
        const float* st = tubeModelData + stateSegment (tube);
        Table2D& t = tables[tube];
        t.inputMin = tubeAxes[tube].inputMin;
        t.inputMax = tubeAxes[tube].inputMax;
        t.inputPoints = inputPoints;
        t.stateMin = tubeAxes[tube].stateMin;
        t.stateMax = tubeAxes[tube].stateMax;
        t.statePoints = statePoints;
        t.outputPlanes = copyOf (out + pc1Offset, planesLength);
        t.outputWeights = copyOf (out + w1Offset, weightsLength);
        t.outputConstants = copyOf (out + meanOffset, constantsLength);
        t.statePlanes = copyOf (st + pc1Offset, planesLength);
        t.stateWeights = copyOf (st + w1Offset, weightsLength);
        t.stateConstants = copyOf (st + meanOffset, constantsLength);
    }

    curve.inputMin = -60.0f;
    curve.inputMax = 240.0f;
    curve.points = curvePoints;
    curve.values = copyOf (tubeModelData + curveOffset, curvePoints);
}

std::shared_ptr<const double[]> SharedTubeTables::getCorners (int tube, int gridKey, int sampleRateClass,
                                                              std::shared_ptr<const double[]> current) const
{
    const std::lock_guard<std::mutex> lock (cornersMutex);
    // Held as a reference, so the assignment at the end records the grid under this key and class.
    auto& cached = corners[gridKey][sampleRateClass];
    if (auto grid = cached.lock())
        return grid;

    const Table2D& t = tables[tube];
    const int planeSize = t.inputPoints * t.statePoints;

    // Only under this lock is a cached grid taken, so a grid held by the caller alone stays
    // the caller's while it is formed again. Every grid here was made writable, below.
    double* grid = nullptr;
    // Entries are weak and add nothing to the count, so a count of 1 means no other reader sees
    // the buffer while it is rewritten. Its old entry is cleared so it can no longer be found
    // under its previous class.
    if (current != nullptr && current.use_count() == 1)
    {
        for (auto& entry : corners[gridKey])
            if (entry.lock() == current)
                entry.reset();
        grid = const_cast<double*> (current.get());
    }
    else
    {
        // Each grid point takes two doubles, its output value and its state value, in the layout
        // formCornerGrid writes.
        std::shared_ptr<double[]> fresh (new double[2 * (size_t) planeSize]);
        grid = fresh.get();
        current = std::move (fresh);
    }

    Tube2TableReaderPCA::formCornerGrid (grid, t.outputPlanes.get(), t.outputWeights.get(), t.outputConstants.get(),
                                         t.statePlanes.get(), t.stateWeights.get(), t.stateConstants.get(), planeSize,
                                         sampleRateClass);
    cached = current;
    return current;
}
