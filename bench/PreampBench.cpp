#include "MQXPreamp.h"

#if ZBQX_HAVE_BASELINE
    #include <algorithm>
    #include <atomic>
    #include <cmath>
    #include <cstdint>
    #include <cstring>
    #include <juce_events/juce_events.h>
    #include <memory>
    #include <mutex>
    #include <thread>
    #include <type_traits>
    #include <vector>
namespace zbqx_baseline
{
    #include "dsp/MQXPreamp.h"
}
#endif

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <malloc.h>
#include <memory>
#include <string>
#include <vector>

// Each amp-model benchmark runs for the current model and, when the build has it, for the
// model of the baseline revision right before it ("old"), so that one run on one core
// compares the two under the same conditions.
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

template <typename Preamp>
void push (Preamp& p, int channel, int index)
{
    p.setSampleRate (benchRate);
    p.setBlockSize (benchBlock, true);
    p.reset();
    for (int i = 0; i < Preamp::numParams; ++i)
        p.setParameter (i, p.getDefaultParameter (i));
    p.setParameter (2, (float) channel);
    p.setParameter (9, (float) index / 3.0f);
    p.applyAllParameters();
}

std::string label (int channel, bool stereo, int index)
{
    return std::string (channel == 0 ? "Clean" : "Drive") + (stereo ? " stereo " : " mono ") + std::to_string (1 << index) + "x";
}

std::string underscored (std::string s)
{
    std::replace (s.begin(), s.end(), ' ', '_');
    return s;
}

// Real-time factor: seconds of audio per second of CPU time, as the "rtf" rate counter.
template <typename Preamp>
void preampProcess (benchmark::State& state, int channel, bool stereo, int index)
{
    auto preamp = std::make_unique<Preamp>();
    push (*preamp, channel, index);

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
            preamp->processBlockStereo (left.data(), right.data(), benchBlock);
        else
            preamp->processBlockMono (left.data(), benchBlock);
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
    }
    state.counters["rtf"] = benchmark::Counter ((double) benchBlock / benchRate, benchmark::Counter::kIsIterationInvariantRate);
    state.SetLabel (label (channel, stereo, index));
}

#if ZBQX_HAVE_BASELINE
// The old and the current model block by block in turn, each block timed on its own: both
// see the same moments of a busy machine, and the fastest and the median block of each give
// real-time factors that other load disturbs little ("old_rtf_min", "new_rtf_min", ...).
// The outputs are compared as well: the two models must agree to the bit.
void preampBlockPairs (benchmark::State& state, int channel, bool stereo, int index)
{
    auto oldModel = std::make_unique<zbqx_baseline::MQXPreamp>();
    auto newModel = std::make_unique<MQXPreamp>();
    push (*oldModel, channel, index);
    push (*newModel, channel, index);

    std::vector<float> oldLeft (benchBlock), oldRight (benchBlock), newLeft (benchBlock), newRight (benchBlock);
    std::vector<double> oldTimes, newTimes;
    long n = 0;
    bool identical = true;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state)
    {
        for (int i = 0; i < benchBlock; ++i, ++n)
        {
            const double t = (double) (n % (long) benchRate) / benchRate;
            oldLeft[(size_t) i] = newLeft[(size_t) i] = 0.25f * (float) std::sin (2.0 * 3.141592653589793 * 500.0 * t);
            oldRight[(size_t) i] = newRight[(size_t) i] = 0.25f * (float) std::sin (2.0 * 3.141592653589793 * 330.0 * t);
        }
        const auto t0 = Clock::now();
        if (stereo)
            oldModel->processBlockStereo (oldLeft.data(), oldRight.data(), benchBlock);
        else
            oldModel->processBlockMono (oldLeft.data(), benchBlock);
        const auto t1 = Clock::now();
        if (stereo)
            newModel->processBlockStereo (newLeft.data(), newRight.data(), benchBlock);
        else
            newModel->processBlockMono (newLeft.data(), benchBlock);
        const auto t2 = Clock::now();
        oldTimes.push_back (std::chrono::duration<double> (t1 - t0).count());
        newTimes.push_back (std::chrono::duration<double> (t2 - t1).count());
        identical = identical && oldLeft == newLeft && (! stereo || oldRight == newRight);
    }
    if (! identical)
        state.SkipWithError ("the current model's output differs from the old one");

    const double blockSeconds = (double) benchBlock / benchRate;
    auto report = [&] (const char* name, std::vector<double>& times)
    {
        std::sort (times.begin(), times.end());
        state.counters[std::string (name) + "_rtf_min"] = blockSeconds / times.front();
        state.counters[std::string (name) + "_rtf_median"] = blockSeconds / times[times.size() / 2];
    };
    report ("old", oldTimes);
    report ("new", newTimes);
    state.SetLabel (label (channel, stereo, index));
}
#endif

// A full push: re-preparation plus 0.35 s of warm-up of the selected chain.
template <typename Preamp>
void preampWarmUp (benchmark::State& state, int channel, int index)
{
    auto preamp = std::make_unique<Preamp>();
    push (*preamp, channel, index);
    for (auto _ : state)
        preamp->applyAllParameters();
    state.SetLabel (std::string (channel == 0 ? "Clean " : "Drive ") + std::to_string (1 << index) + "x");
}

// A channel switch until the crossfade can start: the new chain is prepared and warmed up,
// by the committing thread in the old model, at the next block start in the current one
// (offline, as the model runs unless told otherwise), so both are timed with a one-sample
// block after the commit. Switching back to the chain being played is untimed; it prepares
// nothing.
template <typename Preamp>
void preampChannelSwitch (benchmark::State& state, int channel, int index)
{
    auto preamp = std::make_unique<Preamp>();
    push (*preamp, 1 - channel, index);
    float left = 0.0f, right = 0.0f;
    for (auto _ : state)
    {
        preamp->setParameter (2, (float) channel);
        preamp->commitParameter (2);
        preamp->processBlockStereo (&left, &right, 1);
        state.PauseTiming();
        preamp->setParameter (2, (float) (1 - channel));
        preamp->commitParameter (2);
        preamp->processBlockStereo (&left, &right, 1);
        state.ResumeTiming();
    }
    state.SetLabel (std::string ("to ") + (channel == 0 ? "Clean " : "Drive ") + std::to_string (1 << index) + "x");
}

template <typename Preamp>
void preampConstruction (benchmark::State& state)
{
    size_t bytes = 0;
    for (auto _ : state)
    {
        const size_t before = heapInUse();
        auto preamp = std::make_unique<Preamp>();
        bytes = heapInUse() - before;
        benchmark::DoNotOptimize (preamp.get());
    }
    state.counters["heap_bytes"] = (double) bytes;
}

// Registers one benchmark for the old model (when built) and then for the current one.
template <typename Register>
void both (const std::string& name, Register&& reg)
{
#if ZBQX_HAVE_BASELINE
    reg ((name + "/old").c_str(), (zbqx_baseline::MQXPreamp*) nullptr);
#endif
    reg ((name + "/new").c_str(), (MQXPreamp*) nullptr);
}

const int registered = []
{
    for (int index = 0; index < 4; ++index)
        for (int stereo = 0; stereo < 2; ++stereo)
            for (int channel = 0; channel < 2; ++channel)
                both ("BM_PreampProcess/" + underscored (label (channel, stereo != 0, index)), [=] (const char* name, auto* tag) {
                    using Preamp = std::remove_pointer_t<decltype (tag)>;
                    benchmark::RegisterBenchmark (name, [=] (benchmark::State& s) { preampProcess<Preamp> (s, channel, stereo != 0, index); })
                        ->Unit (benchmark::kMicrosecond);
                });

#if ZBQX_HAVE_BASELINE
    for (int index = 0; index < 4; ++index)
        for (int stereo = 0; stereo < 2; ++stereo)
            for (int channel = 0; channel < 2; ++channel)
                benchmark::RegisterBenchmark (("BM_PreampBlockPairs/" + underscored (label (channel, stereo != 0, index))).c_str(),
                                              [=] (benchmark::State& s) { preampBlockPairs (s, channel, stereo != 0, index); })
                    ->Iterations (2000)
                    ->Unit (benchmark::kMicrosecond);
#endif

    for (int channel = 0; channel < 2; ++channel)
        for (int index = 0; index < 4; ++index)
        {
            const std::string what = std::string (channel == 0 ? "Clean/" : "Drive/") + std::to_string (1 << index) + "x";
            both ("BM_PreampWarmUp/" + what, [=] (const char* name, auto* tag) {
                using Preamp = std::remove_pointer_t<decltype (tag)>;
                benchmark::RegisterBenchmark (name, [=] (benchmark::State& s) { preampWarmUp<Preamp> (s, channel, index); })
                    ->Unit (benchmark::kMillisecond);
            });
            both ("BM_PreampChannelSwitch/" + what, [=] (const char* name, auto* tag) {
                using Preamp = std::remove_pointer_t<decltype (tag)>;
                benchmark::RegisterBenchmark (name, [=] (benchmark::State& s) { preampChannelSwitch<Preamp> (s, channel, index); })
                    ->Unit (benchmark::kMillisecond);
            });
        }

    benchmark::RegisterBenchmark ("BM_PreampConstruction", [] (benchmark::State& s) { preampConstruction<MQXPreamp> (s); })
        ->Unit (benchmark::kMillisecond);
    return 0;
}();
} // namespace
