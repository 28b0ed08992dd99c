// The cost of the host layer and the framework: the same stereo signal at 48 kHz in blocks of
// 512, once through the amp model alone and once through the built plug-in library as a host
// drives it (process routine, framework wrapper, processor, amp model).

#include "MQXPreamp.h"
#include "PluginHost.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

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

void setRealTimeFactor (benchmark::State& state)
{
    state.counters["rtf"] = benchmark::Counter ((double) blockSize / rate, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_AmpModelAlone (benchmark::State& state)
{
    MQXPreamp preamp;
    preamp.setSampleRate ((float) rate);
    preamp.setBlockSize (blockSize, true);
    preamp.reset();

    // The processor's factory program, normalised: on, input 0.5, Drive, clean level 0.5,
    // drive gain, low, high and level, fully wet, 1x.
    const float factory[] = { 1.0f, 0.5f, 1.0f, 0.5f, 0.176f, 0.691f, 0.213f, 0.333f, 1.0f, 0.0f };

    for (int i = 0; i < MQXPreamp::numParams; ++i)
        preamp.setParameter (i, factory[i]);

    preamp.applyAllParameters();

    const Source source;
    std::vector<float> left (blockSize), right (blockSize);
    int position = 0;

    for (auto _ : state)
    {
        if (position + blockSize > Source::total)
            position = 0;

        std::copy_n (source.left.begin() + position, blockSize, left.begin());
        std::copy_n (source.right.begin() + position, blockSize, right.begin());
        position += blockSize;
        preamp.processBlockStereo (left.data(), right.data(), blockSize);
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
    }

    setRealTimeFactor (state);
}

void BM_HostPath (benchmark::State& state)
{
    // The plug-in looks at the user's folders; keep it away from the real ones.
    char home[] = "/tmp/zbqx-bench-XXXXXX";

    if (mkdtemp (home) != nullptr)
        setenv ("HOME", home, 1);

    PluginHost host;
    std::string error;

    if (! host.load (ZBQX_PLUGIN_PATH, error))
    {
        state.SkipWithError (error.c_str());
        return;
    }

    auto instance = host.createInstance (rate, 2, error);

    if (instance == nullptr)
    {
        state.SkipWithError (error.c_str());
        return;
    }

    const Source source;
    std::vector<float> left (blockSize), right (blockSize);
    int position = 0;

    for (auto _ : state)
    {
        if (position + blockSize > Source::total)
            position = 0;

        const float* in[] = { source.left.data() + position, source.right.data() + position };
        float* out[] = { left.data(), right.data() };
        position += blockSize;
        instance->process (in, out, blockSize);
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
    }

    setRealTimeFactor (state);
    instance.reset();
    host.unload();
}
}

BENCHMARK (BM_AmpModelAlone)->Unit (benchmark::kMicrosecond)->MinTime (2.0);
BENCHMARK (BM_HostPath)->Unit (benchmark::kMicrosecond)->MinTime (2.0);
