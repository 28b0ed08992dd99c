#include "Tube2TableReaderPCA.h"
#include "TubeModelData.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <vector>

namespace
{
// Tube stage A of the embedded data at 44.1 kHz with 8x oversampling (class 6), fed a
// 110 Hz sine at the level the chains hand it (full-scale input times their gain of 1.58).
void tubeStageLookup (benchmark::State& state)
{
    using namespace TubeModelLayout;
    Tube2TableReaderPCA reader;
    reader.setTableRange2D (-40.0f, 40.0f, inputPoints, 0.7f, 1.4f, statePoints);
    const float* out = tubeModelData + outputSegment (0);
    const float* st = tubeModelData + stateSegment (0);
    reader.setTablePointers2D (out, out + w1Offset, out + meanOffset, st, st + w1Offset, st + meanOffset);
    reader.setSampleRate (44100.0f);
    reader.setOversamplingIndex (3);
    reader.update();

    constexpr double rate = 352800.0;
    const int length = (int) rate / 110 * 4; // whole cycles, a few of them
    std::vector<double> input ((size_t) length);
    for (int n = 0; n < length; ++n)
        input[(size_t) n] = 1.58 * std::sin (2.0 * 3.14159265358979323846 * 110.0 * n / rate);

    for (int n = 0; n < (int) (0.35 * rate); ++n) // settle the state first
    {
        double x = 0.0;
        reader.processMono (&x);
    }

    std::vector<double> buffer ((size_t) length);
    for (auto _ : state)
    {
        buffer = input;
        for (double& x : buffer)
            reader.processMono (&x);
        benchmark::DoNotOptimize (buffer.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed (state.iterations() * length);
    state.counters["ns_per_lookup"] = benchmark::Counter ((double) length,
                                                          benchmark::Counter::kIsIterationInvariantRate
                                                              | benchmark::Counter::kInvert);
}
}

BENCHMARK (tubeStageLookup)->Unit (benchmark::kMicrosecond);
