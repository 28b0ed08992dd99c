// The Drive chain, stereo, at 8x through the three plug-in formats in one run: the AAX library
// through the host stand-in, the LV2 bundle in the lilv host and the VST3 bundle in a VST3
// host, at the same block size and settings. Each round times a batch of blocks (4096 frames)
// of each in turn, starting with a different one each round, so a machine whose load drifts weighs on
// all alike. "lv2_vs_aax_percent" and "vst3_vs_aax_percent" are each format's extra time over
// the AAX library's, in percent.

#include "Lv2Host.h"
#include "PluginHost.h"
#include "BenchHome.h"
#include "Vst3Host.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace
{
constexpr double rate = 48000.0;

// Drive (the factory channel) at 8x; the other settings are the factory program's.
const char* const oversamplingId = "ZBQX_000810";

struct Signal
{
    Signal()
    {
        for (int n = 0; n < total; ++n)
        {
            const double decay = std::exp (-3.0 * std::fmod (n / rate, 0.5));
            left[(size_t) n] = (float) (0.3 * decay * std::sin (2.0 * M_PI * 110.0 * n / rate));
            right[(size_t) n] = (float) (0.3 * decay * std::sin (2.0 * M_PI * 165.0 * n / rate));
        }
    }

    static constexpr int total = (int) rate;
    std::vector<float> left = std::vector<float> ((size_t) total), right = std::vector<float> ((size_t) total);
};

using Process = std::function<void (const float* const*, float* const*, int)>;

// Runs a path on the signal for the given time of audio; the loudest output sample.
float play (const Process& process, const Signal& signal, int blockSize, double seconds)
{
    std::vector<float> left ((size_t) blockSize), right ((size_t) blockSize);
    float* out[] = { left.data(), right.data() };
    float loudest = 0.0f;

    for (int done = 0, at = 0; done < (int) (seconds * rate); done += blockSize, at = (at + blockSize) % (Signal::total - blockSize))
    {
        const float* in[] = { signal.left.data() + at, signal.right.data() + at };
        process (in, out, blockSize);

        for (const auto* channel : out)
            for (int n = 0; n < blockSize; ++n)
                loudest = std::max (loudest, std::abs (channel[n]));
    }

    return loudest;
}
} // namespace

void BM_FormatPathsDrive8x (benchmark::State& state)
{
    useTemporaryHome();
    const int blockSize = (int) state.range (0);
    const int batch = std::max (1, 4096 / blockSize);
    std::string error;

    // AAX: the settings made before processing, as a project reopened (a state restore).
    PluginHost host;
    std::unique_ptr<EffectInstance> aax;

    if (host.load (ZBQX_PLUGIN_PATH, error))
        aax = host.createInstance (rate, 2, error);

    if (aax == nullptr)
        return state.SkipWithError (error.c_str());

    aax->setParameter (oversamplingId, 1.0);
    std::vector<ChunkData> chunks;

    if (! aax->saveChunks (chunks, error))
        return state.SkipWithError (error.c_str());

    for (const auto& chunk : chunks)
        aax->restoreChunk (chunk);

    // LV2: the setting on its control port when the host activates the plug-in.
    Lv2Host lv2Host (ZBQX_LV2_BUNDLE, ZBQX_LV2_URI);
    auto lv2 = lv2Host.instantiate (rate, blockSize, error, true, false);

    if (lv2 == nullptr)
        return state.SkipWithError (error.c_str());

    lv2->setControl ("oversampling", 3.0f);
    lv2->activate();

    // VST3: the setting in the first block, as a host's automation.
    Vst3Host vst3Host (ZBQX_VST3_BUNDLE);
    auto vst3 = vst3Host.instantiate (rate, blockSize, true, error);

    if (vst3 == nullptr)
        return state.SkipWithError (error.c_str());

    vst3->setParameter ("oversampling", 1.0);

    const std::array<Process, 3> paths {
        [&] (const float* const* in, float* const* out, int n) { aax->process (in, out, n); },
        [&] (const float* const* in, float* const* out, int n) { lv2->run (in, out, n); },
        [&] (const float* const* in, float* const* out, int n) { vst3->process (in, out, n); }
    };

    // A second of audio offline lets every transition end where the audio says; then real time.
    const Signal signal;
    aax->setOffline (true);
    lv2->setFreeWheeling (true);

    for (const auto& path : paths)
        if (play (path, signal, blockSize, 1.0) < 1e-3f)
            return state.SkipWithError ("a format gave silence");

    aax->setOffline (false);
    lv2->setFreeWheeling (false);
    vst3->setOffline (false);

    std::vector<float> left ((size_t) blockSize), right ((size_t) blockSize);
    float* out[] = { left.data(), right.data() };
    std::array<double, 3> seconds {};
    std::array<int, 3> positions {};
    int round = 0;

    using Clock = std::chrono::steady_clock;

    for (auto _ : state)
    {
        for (int k = 0; k < 3; ++k)
        {
            const int p = (round + k) % 3;
            auto& at = positions[(size_t) p];
            const auto start = Clock::now();

            for (int b = 0; b < batch; ++b)
            {
                if (at + blockSize > Signal::total)
                    at = 0;

                const float* in[] = { signal.left.data() + at, signal.right.data() + at };
                paths[(size_t) p] (in, out, blockSize);
                at += blockSize;
                benchmark::DoNotOptimize (left.data());
            }

            seconds[(size_t) p] += std::chrono::duration<double> (Clock::now() - start).count();
        }

        ++round;
    }

    const auto perBlock = [&] (int p) { return seconds[(size_t) p] * 1e6 / (batch * (double) state.iterations()); };
    state.counters["aax_us_per_block"] = perBlock (0);
    state.counters["lv2_us_per_block"] = perBlock (1);
    state.counters["vst3_us_per_block"] = perBlock (2);
    state.counters["lv2_vs_aax_percent"] = 100.0 * (seconds[1] - seconds[0]) / seconds[0];
    state.counters["vst3_vs_aax_percent"] = 100.0 * (seconds[2] - seconds[0]) / seconds[0];

    vst3.reset();
    lv2.reset();
    aax.reset();
    host.unload();
}

BENCHMARK (BM_FormatPathsDrive8x)->Arg (64)->Arg (512)->Unit (benchmark::kMillisecond)->MinTime (5.0);
