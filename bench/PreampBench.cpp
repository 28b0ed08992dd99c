#include "MQXPreamp.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <malloc.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Bytes of heap in use (small blocks plus mapped large ones).
size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

constexpr float benchRate = 48000.0f;
constexpr int benchBlock = 512;

void push (MQXPreamp& p, int channel, int index)
{
    p.setSampleRate (benchRate);
    p.setBlockSize (benchBlock, true);
    p.reset();
    for (int i = 0; i < MQXPreamp::numParams; ++i)
        p.setParameter (i, p.getDefaultParameter (i));
    p.setParameter (2, (float) channel);
    p.setParameter (9, (float) index / 3.0f);
    p.applyAllParameters();
}

// Real-time factor: seconds of audio per second of CPU time, as the "rtf" rate counter.
void BM_PreampProcess (benchmark::State& state)
{
    const int channel = (int) state.range (0);
    const bool stereo = state.range (1) != 0;
    const int index = (int) state.range (2);
    MQXPreamp preamp;
    push (preamp, channel, index);

    // One second of input, fed block by block (the copy is a small part of the time).
    const int total = (int) benchRate;
    std::vector<float> sourceLeft ((size_t) total), sourceRight ((size_t) total);
    for (int n = 0; n < total; ++n)
    {
        sourceLeft[(size_t) n] = 0.25f * (float) std::sin (2.0 * 3.141592653589793 * 500.0 * n / benchRate);
        sourceRight[(size_t) n] = 0.25f * (float) std::sin (2.0 * 3.141592653589793 * 330.0 * n / benchRate);
    }

    std::vector<float> left (benchBlock), right (benchBlock);
    int position = 0;
    for (auto _ : state)
    {
        if (position + benchBlock > total)
            position = 0;
        std::copy_n (sourceLeft.begin() + position, benchBlock, left.begin());
        std::copy_n (sourceRight.begin() + position, benchBlock, right.begin());
        position += benchBlock;
        if (stereo)
            preamp.processBlockStereo (left.data(), right.data(), benchBlock);
        else
            preamp.processBlockMono (left.data(), benchBlock);
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
    }
    state.counters["rtf"] = benchmark::Counter ((double) benchBlock / benchRate, benchmark::Counter::kIsIterationInvariantRate);
    state.SetLabel (std::string (channel == 0 ? "Clean" : "Drive") + (stereo ? " stereo " : " mono ") + std::to_string (1 << index) + "x");
}

// A full push: re-preparation plus 0.35 s of warm-up of the selected chain.
void BM_PreampWarmUp (benchmark::State& state)
{
    const int channel = (int) state.range (0);
    const int index = (int) state.range (1);
    MQXPreamp preamp;
    push (preamp, channel, index);
    for (auto _ : state)
        preamp.applyAllParameters();
    state.SetLabel (std::string (channel == 0 ? "Clean " : "Drive ") + std::to_string (1 << index) + "x");
}

void BM_PreampConstruction (benchmark::State& state)
{
    size_t bytes = 0;
    for (auto _ : state)
    {
        const size_t before = heapInUse();
        auto preamp = std::make_unique<MQXPreamp>();
        bytes = heapInUse() - before;
        benchmark::DoNotOptimize (preamp.get());
    }
    state.counters["heap_bytes"] = (double) bytes;
}
} // namespace

BENCHMARK (BM_PreampProcess)
    ->ArgsProduct ({ { 0, 1 }, { 0, 1 }, { 0, 1, 2, 3 } })
    ->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_PreampWarmUp)->ArgsProduct ({ { 0, 1 }, { 0, 1, 2, 3 } })->Unit (benchmark::kMillisecond);
BENCHMARK (BM_PreampConstruction)->Unit (benchmark::kMillisecond);
