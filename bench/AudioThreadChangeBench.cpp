#include "SharedWorker.h"
#include "ZemplarBrosnaQXAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <time.h>
#include <thread>
#include <vector>

// Changes arriving on the audio thread, as VST3 and LV2 hosts deliver them inside their process
// call, through the processor at 64 frames and 48 kHz (1.33 ms a block), real time: blocks
// come at the pace of a sound card, so the amp model's worker runs beside them as it would.
namespace
{
using Clock = std::chrono::steady_clock;

constexpr double rate = 48000.0;
constexpr int frames = 64;
const auto blockPeriod = std::chrono::nanoseconds ((long long) (1.0e9 * frames / rate));

enum class Change
{
    none,
    knob,
    channel,
    oversampling,
    program
};

const char* nameOf (Change change)
{
    switch (change)
    {
        case Change::none: return "plain";
        case Change::knob: return "knob";
        case Change::channel: return "channel";
        case Change::oversampling: return "oversampling";
        case Change::program: return "program";
    }
    return "";
}

struct Rig
{
    explicit Rig (int factor, bool offline)
    {
        // Program 1 differs from program 0 in channel and knobs, at the same factor.
        for (int p = 0; p < 2; ++p)
        {
            auto& slot = processor.programs[p];
            slot.activeChannel = 0;
            const float values[] = { 1.0f, 0.5f, (float) p, 0.5f, 0.3f + 0.4f * (float) p, 0.6f, 0.4f, 0.5f, 1.0f, (float) factor / 3.0f };
            for (int i = 0; i < ZemplarBrosnaQXAudioProcessor::numParams; ++i)
                slot.values[0][i] = values[i];
        }
        processor.setNonRealtime (offline);
        processor.setCurrentProgram (0);
        processor.prepareToPlay (rate, frames);
    }

    // The host's change as its wrapper hands it on: the value set, the listener called.
    void set (int index, float value)
    {
        auto* parameter = processor.getParameters()[index];
        parameter->setValue (value);
        processor.parameterValueChanged (index, parameter->getValue());
    }

    void arrive (Change change, int factor, int round)
    {
        switch (change)
        {
            case Change::none: break;
            case Change::knob: set (3, round % 2 == 0 ? 0.9f : 0.2f); break;
            case Change::channel: set (2, (float) (1 - processor.channelType->getIndex())); break;
            case Change::oversampling: set (9, (float) ((round % 2 == 0 ? factor + 1 : factor) % 4) / 3.0f); break;
            case Change::program: processor.setCurrentProgram (1 - processor.getCurrentProgram()); break;
        }
    }

    // One block of a sine: the time it took, the change included, on the wall clock (what a
    // deadline sees, preemption by other processes included) and in this thread's CPU time.
    double block (Change change, int factor, int round, double* cpuMicroseconds = nullptr)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < frames; ++i)
                buffer.setSample (ch, i, 0.4f * (float) std::sin (phase + 0.011 * i + ch));
        phase += 0.011 * frames;

        timespec cpuStart {}, cpuEnd {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &cpuStart);
        const auto start = Clock::now();
        arrive (change, factor, round);
        processor.processBlock (buffer, midi);
        const auto wall = std::chrono::duration<double, std::micro> (Clock::now() - start).count();
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &cpuEnd);
        if (cpuMicroseconds != nullptr)
            *cpuMicroseconds = 1.0e6 * (double) (cpuEnd.tv_sec - cpuStart.tv_sec) + 1.0e-3 * (double) (cpuEnd.tv_nsec - cpuStart.tv_nsec);
        return wall;
    }

    ZemplarBrosnaQXAudioProcessor processor;
    juce::AudioBuffer<float> buffer { 2, frames };
    juce::MidiBuffer midi;
    double phase = 0.0;
};

// The slowest block over rounds of: the change in one block, then blocks at the sound card's
// pace until the amp model has nothing left to do (crossfade, fades and worker jobs ended),
// and at least 300 blocks, so that a plain block is timed as often as a change's.
void BM_SlowestBlockWithChange (benchmark::State& state, Change change, int factor)
{
    Rig rig (factor, false);
    double worst = 0.0, worstCpu = 0.0, total = 0.0, worstOfChange = 0.0;
    long blocks = 0;
    int rounds = 0;
    std::vector<double> times;
    times.reserve (20000);

    for (auto _ : state)
    {
        for (int round = 0; round < 8; ++round, ++rounds)
        {
            auto next = Clock::now();
            for (int b = 0; b < 2000; ++b)
            {
                double cpu = 0.0;
                const double us = rig.block (b == 0 ? change : Change::none, factor, round, &cpu);
                worst = std::max (worst, us);
                worstCpu = std::max (worstCpu, cpu);
                times.push_back (us);
                if (b == 0)
                    worstOfChange = std::max (worstOfChange, us);
                total += us;
                ++blocks;
                next += blockPeriod;
                std::this_thread::sleep_until (next);
                const auto& preamp = rig.processor.preamp;
                if (b >= 300 && ! preamp.hasPendingWork() && ! preamp.isCrossfadeRunning()
                    && (preamp.getFadeState() == FadeState::On || preamp.getFadeState() == FadeState::Off))
                    break;
            }
        }
    }

    // A shared machine preempts now and then: the high percentiles show the blocks' own cost.
    std::sort (times.begin(), times.end());
    const auto percentile = [&times] (double p) { return times.empty() ? 0.0 : times[(size_t) (p * (double) (times.size() - 1))]; };
    const double quarter = 1.0e6 * frames / rate / 4.0;
    state.counters["blocks_over_quarter"] = (double) (times.end() - std::upper_bound (times.begin(), times.end(), quarter));
    state.counters["p99_block_us"] = percentile (0.99);
    state.counters["p999_block_us"] = percentile (0.999);
    state.counters["worst_block_us"] = worst;
    state.counters["worst_block_cpu_us"] = worstCpu;
    state.counters["worst_change_block_us"] = worstOfChange;
    state.counters["mean_block_us"] = total / (double) std::max (1L, blocks);
    state.SetLabel (std::string (nameOf (change)) + " at " + std::to_string (1 << factor) + "x, " + std::to_string (rounds) + " rounds, "
                    + std::to_string (blocks) + " blocks");
}

// How many blocks after the one that carries it a change is heard: the knob and the channel
// when the output first leaves that of a twin without the change, the factor when the model
// first plays at the new one. Offline (a bounce, as fast as it goes), real time, and real time
// in the first block after a pause without blocks long enough for the worker to have gone
// idle (it then looks for work only every SharedWorker::idlePollMs).
void BM_BlocksUntilHeard (benchmark::State& state, Change change, bool offline, bool afterIdle)
{
    constexpr int factor = 1;
    double sum = 0.0, most = 0.0;
    int rounds = 0;

    for (auto _ : state)
    {
        for (int round = 0; round < 5; ++round, ++rounds)
        {
            Rig rig (factor, offline), twin (factor, offline);
            for (int b = 0; b < 50; ++b)
            {
                rig.block (Change::none, factor, 0);
                twin.block (Change::none, factor, 0);
            }
            // The worker's idle looks come at a fixed period from its last activity: the
            // rounds meet them at fifths of a period apart.
            if (afterIdle)
                std::this_thread::sleep_for (std::chrono::milliseconds (SharedWorker::idleAfterMs + 3 * SharedWorker::idlePollMs
                                                                        + (round % 5) * SharedWorker::idlePollMs / 5));

            const int wanted = (factor + 1) % 4;
            auto next = Clock::now();
            int heardAt = -1;
            for (int b = 0; b < 4000 && heardAt < 0; ++b)
            {
                rig.block (b == 0 ? change : Change::none, factor, 0);
                twin.block (Change::none, factor, 0);

                const auto& preamp = rig.processor.preamp;
                const bool heard = change == Change::oversampling
                                       ? preamp.getActiveOversamplingIndex (preamp.getPlayingChannel()) == wanted
                                             && preamp.getFadeState() != FadeState::Silent
                                       : std::memcmp (rig.buffer.getReadPointer (0), twin.buffer.getReadPointer (0),
                                                      sizeof (float) * frames) != 0;
                if (heard)
                    heardAt = b;

                if (! offline)
                {
                    next += blockPeriod;
                    std::this_thread::sleep_until (next);
                }
            }
            sum += heardAt;
            most = std::max (most, (double) heardAt);
        }
    }

    state.counters["blocks_mean"] = sum / std::max (1, rounds);
    state.counters["blocks_most"] = most;
    state.SetLabel (std::string (nameOf (change)) + (offline ? ", offline" : afterIdle ? ", real time after idle" : ", real time"));
}

const int registered = []
{
    for (Change change : { Change::none, Change::knob, Change::channel, Change::oversampling, Change::program })
        for (int factor = 0; factor < 4; ++factor)
            benchmark::RegisterBenchmark (("BM_SlowestBlockWithChange/" + std::string (nameOf (change)) + "/" + std::to_string (1 << factor) + "x").c_str(),
                                          [=] (benchmark::State& s) { BM_SlowestBlockWithChange (s, change, factor); })
                ->Iterations (1)
                ->Unit (benchmark::kMillisecond);

    for (Change change : { Change::knob, Change::channel, Change::oversampling })
        for (int mode = 0; mode < 3; ++mode)
            benchmark::RegisterBenchmark (("BM_BlocksUntilHeard/" + std::string (nameOf (change))
                                           + (mode == 0 ? "/offline" : mode == 1 ? "/realtime" : "/realtime_after_idle")).c_str(),
                                          [=] (benchmark::State& s) { BM_BlocksUntilHeard (s, change, mode == 0, mode == 2); })
                ->Iterations (1)
                ->Unit (benchmark::kMillisecond);
    return 0;
}();
} // namespace
