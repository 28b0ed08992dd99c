/*
 * Times the oversampling parts at 44.1 kHz on one fixed 512-sample block: an up/down lowpass pair
 * at factor indices 0–3, and the dry-path alignment at indices 1–3. Both report time per host
 * sample through an inverted rate counter over iterations × blockSize samples.
 */
#include "OversamplingAlignment.h"
#include "OversamplingBase2.h"

#include <benchmark/benchmark.h>
#include <vector>

namespace
{
constexpr int blockSize = 512;

std::vector<double> testSignal()
{
    std::vector<double> signal (blockSize);
    for (int i = 0; i < blockSize; ++i)
        signal[(size_t) i] = 0.5 * ((i * 7919) % 1000) / 1000.0 - 0.25;
    return signal;
}

// One up/down pair as a chain runs it, with no stages between the lowpasses.
void upDownPair (benchmark::State& state)
{
    const int index = (int) state.range (0);
    OversamplingBase2 pair;
    pair.setSampleRate (44100.0f);
    pair.setFactor (index);
    pair.clampFactor();
    pair.loadCoefficients();
    // The factor is read back after clamping, so the loop runs as many sub-samples as the pair
    // actually uses; index 3 gives 8.
    const int factor = 1 << pair.getActiveIndex();
    const auto input = testSignal();
    std::vector<double> output (blockSize);

    for (auto _ : state)
    {
        for (int n = 0; n < blockSize; ++n)
        {
            for (int i = 0; i < factor; ++i)
            {
                // This is zero-stuffing: the first sub-sample carries the input scaled by the
                // factor to make up the gain spread over the zeros. Only the first output of each
                // group is kept.
                double s = (i == 0) ? (double) factor * input[(size_t) n] : 0.0;
                pair.antiImagingMono (&s);
                pair.antiAliasingMono (&s);
                if (i == 0)
                    output[(size_t) n] = s;
            }
        }
        benchmark::DoNotOptimize (output.data());
        benchmark::ClobberMemory();
    }
    state.counters["ns_per_host_sample"] =
        benchmark::Counter ((double) state.iterations() * blockSize,
                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetLabel ("factor " + std::to_string (factor));
}

// The dry-path alignment on a stereo block.
void alignmentStereo (benchmark::State& state)
{
    OversamplingAlignment alignment;
    alignment.setSampleRate (44100.0f);
    alignment.clearState();
    alignment.initCoefficients();
    alignment.setRequestedFactor ((int) state.range (0));
    alignment.update();
    const auto signal = testSignal();
    std::vector<float> left (blockSize), right (blockSize);

    for (auto _ : state)
    {
        // The buffers are refilled every iteration, because processing writes back into them, so
        // each iteration starts from the same input.
        for (int i = 0; i < blockSize; ++i)
            left[(size_t) i] = right[(size_t) i] = (float) signal[(size_t) i];
        alignment.processBlockStereo (left.data(), right.data(), blockSize);
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
    }
    state.counters["ns_per_host_sample"] =
        benchmark::Counter ((double) state.iterations() * blockSize,
                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace

BENCHMARK (upDownPair)->Arg (0)->Arg (1)->Arg (2)->Arg (3);
BENCHMARK (alignmentStereo)->Arg (1)->Arg (2)->Arg (3);
