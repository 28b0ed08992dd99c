#pragma once

#include "TubeModelData.h"

#include <memory>
#include <mutex>

// The tube tables of every amp model in the process: copied once from the data linked into
// the library by the first amp model, read-only from then on, and freed when the last amp
// model lets them go. The corner grids the readers look values up in, formed from them per
// tube and sample-rate class (4.2 MB each), are shared the same way: formed by the first
// reader that needs one, freed when the last reader moves to another class or goes.
class SharedTubeTables
{
public:
    static constexpr int numTubes = 3;
    // Readers share grids by a key the amp model gives each of its tube stages. A lone amp
    // model's stages then each hold a grid nobody else does, which is formed again in place
    // when its chain changes class: it allocates nothing then, as a bounce requires.
    static constexpr int numGridKeys = 4;

    struct Table2D
    {
        float inputMin, inputMax;
        int inputPoints;
        float stateMin, stateMax;
        int statePoints;
        std::unique_ptr<float[]> outputPlanes, outputWeights, outputConstants;
        std::unique_ptr<float[]> statePlanes, stateWeights, stateConstants;
    };

    struct Curve
    {
        float inputMin, inputMax;
        int points;
        std::unique_ptr<float[]> values;
    };

    // The process's tables; made by the first caller while nobody else holds them.
    static std::shared_ptr<const SharedTubeTables> acquire();

    const Table2D& getTable (int tube) const { return tables[tube]; }
    const Curve& getCurve() const { return curve; }

    // The corner grid of a tube (0 = A, 1 = B, 2 = C) at a sample-rate class, for a reader
    // with a grid key that holds current (or nothing). Off the audio thread in real time: it
    // may form a new grid, and letting the last holder go frees it.
    std::shared_ptr<const double[]> getCorners (int tube, int gridKey, int sampleRateClass,
                                                std::shared_ptr<const double[]> current) const;

    SharedTubeTables();

private:
    Table2D tables[numTubes];
    Curve curve;

    mutable std::mutex cornersMutex;
    // Grids by key and class; a grid formed again in place moves to its new class.
    mutable std::weak_ptr<const double[]> corners[numGridKeys][TubeModelLayout::numClasses];
};
