// The cost of the host layer and the framework: the same stereo signal at 48 kHz in blocks of
// 512, once through the amp model alone and once through the built plug-in library as a host
// drives it (process routine, framework wrapper, processor, amp model).

#include "MQXPreamp.h"
#include "PluginHost.h"
#include "BenchHome.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

// One second of audio, 48000 frames per channel: a 110 Hz sine on the left and a 165 Hz sine on
// the right, at a quarter of full scale.
struct Source
{
    Source()
    {
        for (int n = 0; n < total; ++n)
        {
            left[(size_t) n] = 0.25f * (float) std::sin (2.0 * 3.141592653589793 * 110.0 * n / rate);
            right[(size_t) n] = 0.25f * (float) std::sin (2.0 * 3.141592653589793 * 165.0 * n / rate);
        }
    }

    static constexpr int total = (int) rate;
    std::vector<float> left = std::vector<float> ((size_t) total), right = std::vector<float> ((size_t) total);
};

// kIsIterationInvariantRate multiplies the value by the iteration count and divides by the elapsed
// time, so rtf is seconds of audio per second of processing: each block is 512/48000 ≈ 10.7 ms of
// audio, and a block that takes 100 µs gives about 107.
void setRealTimeFactor (benchmark::State& state)
{
    state.counters["rtf"] = benchmark::Counter ((double) blockSize / rate, benchmark::Counter::kIsIterationInvariantRate);
}

// Order matters: rate and block size come before reset, and every parameter is set before
// applyAllParameters; the factory array holds ten values, so numParams must not exceed ten.
void prepareFactoryProgram (MQXPreamp& preamp)
{
    preamp.setSampleRate ((float) rate);
    preamp.setBlockSize (blockSize, true);
    preamp.reset();

    // The processor's factory program, normalised: on, input 0.5, Drive, clean level 0.5,
    // drive gain, low, high and level, fully wet, 1x.
    const float factory[] = { 1.0f, 0.5f, 1.0f, 0.5f, 0.176f, 0.691f, 0.213f, 0.333f, 1.0f, 0.0f };

    for (int i = 0; i < MQXPreamp::numParams; ++i)
        preamp.setParameter (i, factory[i]);

    preamp.applyAllParameters();
}

// processBlockStereo works in place, so each block is first copied from the source into the
// buffers; the copies fall inside the timed loop.
void BM_AmpModelAlone (benchmark::State& state)
{
    MQXPreamp preamp;
    prepareFactoryProgram (preamp);

    const Source source;
    std::vector<float> left (blockSize), right (blockSize);
    int position = 0;

    for (auto _ : state)
    {
        // A block that would run past the end restarts at zero: with 48000 frames the 94th block
        // would need frames 47616 to 48128, so the last 384 frames are never played.
        if (position + blockSize > Source::total)
            position = 0;

        std::copy_n (source.left.begin() + position, blockSize, left.begin());
        std::copy_n (source.right.begin() + position, blockSize, right.begin());
        position += blockSize;
        preamp.processBlockStereo (left.data(), right.data(), blockSize);
        // Keeps the processed buffers observable so the work cannot be dropped as unused.
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
    }

    setRealTimeFactor (state);
}

// Points HOME at the temporary folder before loading; on a failed load or instance the benchmark
// is marked skipped with the error and null comes back, so callers return before their loop.
std::unique_ptr<EffectInstance> loadPlugin (PluginHost& host, benchmark::State& state)
{
    useTemporaryHome();

    std::string error;
    std::unique_ptr<EffectInstance> instance;

    if (host.load (ZBQX_PLUGIN_PATH, error))
        instance = host.createInstance (rate, 2, error);

    if (instance == nullptr)
        state.SkipWithError (error.c_str());

    return instance;
}

void BM_HostPath (benchmark::State& state)
{
    PluginHost host;
    auto instance = loadPlugin (host, state);

    if (instance == nullptr)
        return;

    const Source source;
    std::vector<float> left (blockSize), right (blockSize);
    int position = 0;

    for (auto _ : state)
    {
        if (position + blockSize > Source::total)
            position = 0;

        // Unlike the amp-model benchmark, the input points straight into the source and the output
        // goes to separate buffers, so no copy is timed.
        const float* in[] = { source.left.data() + position, source.right.data() + position };
        float* out[] = { left.data(), right.data() };
        position += blockSize;
        instance->process (in, out, blockSize);
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
    }

    setRealTimeFactor (state);
    // The instance goes before its library is unloaded.
    instance.reset();
    host.unload();
}
}

// Both paths in turn, 32 blocks each per round, so a machine whose load drifts weighs on both
// alike; "overhead" is the host path's extra time over the amp model's, in percent.
void BM_HostPathOverheadInterleaved (benchmark::State& state)
{
    PluginHost host;
    auto instance = loadPlugin (host, state);

    if (instance == nullptr)
        return;

    MQXPreamp preamp;
    prepareFactoryProgram (preamp);

    const Source source;
    std::vector<float> left (blockSize), right (blockSize);
    double modelSeconds = 0.0, hostSeconds = 0.0;
    int position = 0;

    // Both halves draw from one running position, so the model and the host path get consecutive,
    // different stretches of the signal, wrapping as above.
    auto next = [&position]
    {
        if (position + blockSize > Source::total)
            position = 0;

        const int at = position;
        position += blockSize;
        return at;
    };

    using Clock = std::chrono::steady_clock;

    for (auto _ : state)
    {
        auto start = Clock::now();

        for (int b = 0; b < 32; ++b)
        {
            const int at = next();
            std::copy_n (source.left.begin() + at, blockSize, left.begin());
            std::copy_n (source.right.begin() + at, blockSize, right.begin());
            preamp.processBlockStereo (left.data(), right.data(), blockSize);
            benchmark::DoNotOptimize (left.data());
        }

        auto middle = Clock::now();

        for (int b = 0; b < 32; ++b)
        {
            const int at = next();
            const float* in[] = { source.left.data() + at, source.right.data() + at };
            float* out[] = { left.data(), right.data() };
            instance->process (in, out, blockSize);
            benchmark::DoNotOptimize (left.data());
        }

        auto end = Clock::now();
        modelSeconds += std::chrono::duration<double> (middle - start).count();
        hostSeconds += std::chrono::duration<double> (end - middle).count();
    }

    // Microseconds per block from the summed time: 0.32 s of model time over 100 rounds of 32
    // blocks is 0.32e6 / 3200 = 100 µs.
    state.counters["model_us_per_block"] = modelSeconds * 1e6 / (32.0 * (double) state.iterations());
    state.counters["host_us_per_block"] = hostSeconds * 1e6 / (32.0 * (double) state.iterations());
    // With 0.40 s on the host path and 0.32 s on the model, the overhead is 100 × 0.08 / 0.32 = 25
    // percent.
    state.counters["overhead_percent"] = 100.0 * (hostSeconds - modelSeconds) / modelSeconds;
    instance.reset();
    host.unload();
}

BENCHMARK (BM_AmpModelAlone)->Unit (benchmark::kMicrosecond)->MinTime (2.0);
BENCHMARK (BM_HostPath)->Unit (benchmark::kMicrosecond)->MinTime (2.0);
BENCHMARK (BM_HostPathOverheadInterleaved)->Unit (benchmark::kMillisecond)->MinTime (5.0);
