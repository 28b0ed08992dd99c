// The audio thread of a VST3 and an LV2 host, with the host's automation arriving inside the
// process call as those formats deliver it: every knob, the channel, the oversampling, the
// on/off switch, the host's bypass and (VST3) the program. That thread allocates, frees,
// waits, signals, sleeps and locks nothing while it processes.

#include "AudioThreadCallCounter.h"
#include "Lv2Host.h"
#include "Vst3Host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
// A host's audio thread: the format clients' uncontended locks of their own objects count
// apart.
constexpr auto hostPolicy = audioThreadCalls::Policy::pluginHost;
constexpr double rate = 48000.0;
constexpr int blockSize = 64;

// The processor's parameters by ID and title, with their number of choices (0: a knob in
// 0..1, 2: a switch or a two-way choice, 4: the oversampling factors).
struct Parameter
{
    const char* id;
    const char* title;
    int choices;
};

const Parameter knobs[] = { { "ZBQX_000010", "inputVol", 0 },   { "ZBQX_000200", "cleanLevel", 0 },
                            { "ZBQX_000300", "driveGain", 0 },  { "ZBQX_000400", "driveLow", 0 },
                            { "ZBQX_000500", "driveHigh", 0 },  { "ZBQX_000600", "driveLevel", 0 },
                            { "ZBQX_000800", "dryWet", 0 } };
const Parameter onSwitch { "ZBQX_000000", "onBypass", 2 };
const Parameter channel { "ZBQX_000100", "channelType", 2 };
const Parameter oversampling { "ZBQX_000810", "oversampling", 4 };

// What a host sends before one block; a choice as its index.
struct HostChanges
{
    std::function<void (const Parameter&, double)> set;
    std::function<void (bool)> bypass;
    std::function<void (int)> program;
};

// The automation of one block. Knobs move at every block; the switches hold each setting for
// a step long enough for their transitions to end (three transition lengths), so the run
// sees whole channel switches, every oversampling factor, fades to off and back, bypasses and
// program changes. Switches are sent when they change, as a host sends automation.
void automate (const HostChanges& host, int block)
{
    const int blocksPerStep = std::max (4, (3 * 2048 + blockSize - 1) / blockSize);
    const int step = block / blocksPerStep;

    for (size_t k = 0; k < std::size (knobs); ++k)
        host.set (knobs[k], 0.5 + 0.45 * std::sin (0.37 * block + (double) k));

    if (block % blocksPerStep != 0)
        return;

    if (host.program && step % 4 == 2)
        host.program ((step / 4) % 12);

    host.set (channel, (step / 2) % 2);
    host.set (oversampling, (step / 3) % 4);
    host.set (onSwitch, step % 5 == 3 ? 0 : 1);
    host.bypass (step % 7 == 5);
}

constexpr int automatedBlocks = 16 * 96;

// Blocks on a thread of their own, the host's audio thread; every block is counted, changes
// and all.
struct AudioThreadRun
{
    audioThreadCalls::Counts counts;
    int firstBlock = -1;
    std::string firstCalls;
    float loudest = 0.0f;
    bool finite = true;
    float lastRms = 1.0f;
};

AudioThreadRun runOnAudioThread (int blocks, const std::function<void (int)>& changes,
                                 const std::function<void (const float* const*, float* const*, int)>& process)
{
    AudioThreadRun run;

    std::thread audio ([&]
    {
        std::vector<float> inL ((size_t) blockSize), inR ((size_t) blockSize), outL ((size_t) blockSize),
            outR ((size_t) blockSize);
        const float* in[] = { inL.data(), inR.data() };
        float* out[] = { outL.data(), outR.data() };
        // Blocks come at a device's pace, waited for outside the counted part: the amp model's
        // worker has the time a real host would give it, however busy the machine.
        const auto period = std::chrono::duration<double> (blockSize / rate);
        auto due = std::chrono::steady_clock::now();

        for (int block = 0; block < blocks; ++block)
        {
            for (int n = 0; n < blockSize; ++n)
            {
                const double t = (block * blockSize + n) / rate;
                inL[(size_t) n] = (float) (0.3 * std::sin (2.0 * M_PI * 110.0 * t) * std::exp (-3.0 * std::fmod (t, 0.5)));
                inR[(size_t) n] = (float) (0.3 * std::sin (2.0 * M_PI * 165.0 * t) * std::exp (-3.0 * std::fmod (t, 0.5)));
            }

            audioThreadCalls::start (hostPolicy);
            changes (block);
            process (in, out, blockSize);

            {
                const auto counts = audioThreadCalls::stop();

                if (counts.total() > 0 && run.firstBlock < 0)
                {
                    run.firstBlock = block;
                    run.firstCalls = counts.describe();
                }

                for (size_t c = 0; c < counts.calls.size(); ++c)
                    run.counts.calls[c] += counts.calls[c];

                run.counts.frameworkLocks += counts.frameworkLocks;
                run.counts.frameworkUnlocks += counts.frameworkUnlocks;
            }

            double sum = 0.0;

            for (const auto* channelOut : out)
                for (int n = 0; n < blockSize; ++n)
                {
                    run.finite = run.finite && std::isfinite (channelOut[n]);
                    run.loudest = std::max (run.loudest, std::abs (channelOut[n]));
                    sum += (double) channelOut[n] * channelOut[n];
                }

            run.lastRms = (float) std::sqrt (sum / (2.0 * blockSize));
            due += std::chrono::duration_cast<std::chrono::steady_clock::duration> (period);
            std::this_thread::sleep_until (due);
        }
    });

    audio.join();
    return run;
}

std::string describe (const AudioThreadRun& run)
{
    return run.counts.describe() + " (first at block " + std::to_string (run.firstBlock) + ": " + run.firstCalls
           + "); framework locks taken without waiting: " + std::to_string (run.counts.frameworkLocks);
}

// The audio thread called nothing, played sound, and the level knobs silenced it at the end;
// every framework lock it took it also let go.
void expectNothingCalledAndSilentAtTheEnd (const AudioThreadRun& run)
{
    EXPECT_EQ (run.counts.total(), 0u) << describe (run);
    EXPECT_TRUE (run.finite);
    EXPECT_GT (run.loudest, 1e-3f);
    EXPECT_LT (run.lastRms, 1e-6f);
    EXPECT_EQ (run.counts.frameworkLocks, run.counts.frameworkUnlocks);
}

// The last steps silence both channels through their level knobs: the output falls silent,
// so the changes reached the amp model.
void silenceAtTheEnd (const HostChanges& host, int block)
{
    if (block < automatedBlocks)
        return automate (host, block);

    if (block == automatedBlocks)
    {
        host.bypass (false);
        host.set (onSwitch, 1);
    }

    host.set (knobs[1], 0.0);
    host.set (knobs[5], 0.0);
    host.set (knobs[6], 1.0);
}

constexpr int blocksWithSilence = automatedBlocks + 4 * 96;

// A choice's index as the LV2 control port takes it, a knob's value as it is.
float lv2Value (const Parameter&, double value) { return (float) value; }

// The bundle's two plug-ins.
const char* const lv2Uris[] = { ZBQX_LV2_URI, ZBQX_LV2_URI "#mono" };

double vst3Value (const Parameter& parameter, double value)
{
    return parameter.choices > 1 ? value / (parameter.choices - 1) : value;
}
} // namespace

TEST (FormatAudioThread, CounterSeesCallsInsideThePlugIns)
{
    ZBQX_SKIP_WITHOUT_COUNTER();

    // Instantiating allocates and locks inside the plug-in libraries: the counter sees into
    // modules loaded at run time.
    Lv2Host lv2 (ZBQX_LV2_BUNDLE, ZBQX_LV2_URI);
    ASSERT_TRUE (lv2.ok()) << lv2.error();
    std::string reason;
    audioThreadCalls::start (hostPolicy);
    auto lv2Instance = lv2.instantiate (rate, blockSize, reason);
    const auto lv2Counts = audioThreadCalls::stop();
    ASSERT_NE (lv2Instance, nullptr) << reason;
    EXPECT_GT (lv2Counts.calls[audioThreadCalls::new_] + lv2Counts.calls[audioThreadCalls::malloc_], 0u);

    Vst3Host vst3 (ZBQX_VST3_BUNDLE);
    ASSERT_TRUE (vst3.ok()) << vst3.error();
    audioThreadCalls::start (hostPolicy);
    auto vst3Instance = vst3.instantiate (rate, blockSize, false, reason);
    const auto vst3Counts = audioThreadCalls::stop();
    ASSERT_NE (vst3Instance, nullptr) << reason;
    EXPECT_GT (vst3Counts.calls[audioThreadCalls::new_] + vst3Counts.calls[audioThreadCalls::malloc_], 0u);
    EXPECT_GT (vst3Counts.frameworkLocks + vst3Counts.calls[audioThreadCalls::mutexLock], 0u);

    // Each kind of call the audio thread must not make is seen; a framework lock that another
    // thread holds counts as a lock.
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init (&attributes);
    pthread_mutexattr_settype (&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutexattr_setprotocol (&attributes, PTHREAD_PRIO_INHERIT);
    pthread_mutex_t framework;
    pthread_mutex_init (&framework, &attributes);
    std::mutex plain;
    std::condition_variable condition;
    std::unique_lock<std::mutex> waiting (plain, std::defer_lock);

    // Through volatile pointers, so the compiler keeps each pair.
    void* (*volatile allocate) (std::size_t) = malloc;
    void (*volatile release) (void*) = free;
    audioThreadCalls::start (hostPolicy);
    delete new int (1);
    release (allocate (16));
    plain.lock();
    plain.unlock();
    condition.notify_all();
    std::this_thread::yield();
    std::this_thread::sleep_for (std::chrono::microseconds (1));
    pthread_mutex_lock (&framework);
    pthread_mutex_unlock (&framework);
    auto counts = audioThreadCalls::stop();

    using namespace audioThreadCalls;
    for (const auto call : { new_, delete_, malloc_, free_, mutexLock, mutexUnlock, condBroadcast, schedYield, nanosleep_ })
        EXPECT_EQ (counts.calls[call], 1u) << nameOf (call);
    EXPECT_EQ (counts.frameworkLocks, 1u);
    EXPECT_EQ (counts.frameworkUnlocks, 1u);

    // A timed wait, as the framework's events wait.
    waiting.lock();
    audioThreadCalls::start (hostPolicy);
    condition.wait_for (waiting, std::chrono::microseconds (1));
    counts = audioThreadCalls::stop();
    waiting.unlock();
    EXPECT_EQ (counts.calls[condClockwait] + counts.calls[condTimedwait], 1u);
    EXPECT_EQ (counts.timedOutWaits, 1u);

    std::thread holder;
    {
        std::mutex gate;
        std::condition_variable held;
        bool isHeld = false;
        holder = std::thread ([&]
        {
            pthread_mutex_lock (&framework);
            {
                std::lock_guard<std::mutex> lock (gate);
                isHeld = true;
            }
            held.notify_all();
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
            pthread_mutex_unlock (&framework);
        });
        std::unique_lock<std::mutex> lock (gate);
        held.wait (lock, [&] { return isHeld; });
    }

    audioThreadCalls::start (hostPolicy);
    pthread_mutex_lock (&framework);
    pthread_mutex_unlock (&framework);
    counts = audioThreadCalls::stop();
    holder.join();
    EXPECT_EQ (counts.calls[mutexLock], 1u);
    EXPECT_EQ (counts.frameworkLocks, 0u);

    // The first change a VST3 plug-in takes on a new thread touches its client's thread-local
    // flag, whose storage the loader placed when it loaded the module: nothing is allocated.
    std::thread fresh ([&]
    {
        std::vector<float> buffer (64, 0.0f);
        const float* in[] = { buffer.data(), buffer.data() };
        float* out[] = { buffer.data(), buffer.data() };
        vst3Instance->setParameter ("driveGain", 0.5);
        audioThreadCalls::start (hostPolicy);
        vst3Instance->process (in, out, 64);
        counts = audioThreadCalls::stop();
    });
    fresh.join();
    EXPECT_EQ (counts.allocations(), 0u) << counts.describe();
    EXPECT_EQ (counts.total(), 0u) << counts.describe();

    // A process-wide framework mutex (in static storage) counts as a lock.
    static pthread_mutex_t processWide;
    pthread_mutex_init (&processWide, &attributes);
    audioThreadCalls::start (hostPolicy);
    pthread_mutex_lock (&processWide);
    pthread_mutex_unlock (&processWide);
    counts = audioThreadCalls::stop();
    EXPECT_EQ (counts.calls[mutexLock], 1u);
    EXPECT_EQ (counts.frameworkLocks, 0u);
    pthread_mutex_destroy (&processWide);

    // Another thread is not counted.
    std::atomic<bool> go { false };
    std::thread other ([&go]
    {
        while (! go.load())
            std::this_thread::yield();

        delete new std::string (200, 'x');
    });
    audioThreadCalls::start (hostPolicy);
    go = true;
    other.join();
    counts = audioThreadCalls::stop();
    EXPECT_EQ (counts.calls[new_] + counts.calls[malloc_], 0u);

    pthread_mutex_destroy (&framework);
    pthread_mutexattr_destroy (&attributes);
}

TEST (FormatAudioThread, PlainBlocksCallNothing)
{
    ZBQX_SKIP_WITHOUT_COUNTER();

    std::string reason;

    for (const auto* uri : lv2Uris)
    {
        Lv2Host lv2 (ZBQX_LV2_BUNDLE, uri);
        ASSERT_TRUE (lv2.ok()) << lv2.error();
        auto lv2Instance = lv2.instantiate (rate, blockSize, reason);
        ASSERT_NE (lv2Instance, nullptr) << reason;

        const auto lv2Run = runOnAudioThread (400, [] (int) {}, [&] (const float* const* in, float* const* out, int n)
                                              { lv2Instance->run (in, out, n); });
        EXPECT_EQ (lv2Run.counts.total(), 0u) << uri << ": " << describe (lv2Run);
        EXPECT_GT (lv2Run.loudest, 1e-3f);
    }

    Vst3Host vst3 (ZBQX_VST3_BUNDLE);
    ASSERT_TRUE (vst3.ok()) << vst3.error();
    auto vst3Instance = vst3.instantiate (rate, blockSize, false, reason);
    ASSERT_NE (vst3Instance, nullptr) << reason;

    const auto vst3Run = runOnAudioThread (400, [] (int) {}, [&] (const float* const* in, float* const* out, int n)
                                           { vst3Instance->process (in, out, n); });
    EXPECT_EQ (vst3Run.counts.total(), 0u) << "VST3: " << describe (vst3Run);
    EXPECT_GT (vst3Run.loudest, 1e-3f);
}

TEST (FormatAudioThread, Lv2ChangesInTheRunCallNothing)
{
    ZBQX_SKIP_WITHOUT_COUNTER();

    for (const auto* uri : lv2Uris)
    {
        SCOPED_TRACE (uri);
        Lv2Host lv2 (ZBQX_LV2_BUNDLE, uri);
        ASSERT_TRUE (lv2.ok()) << lv2.error();
        std::string reason;
        auto instance = lv2.instantiate (rate, blockSize, reason);
        ASSERT_NE (instance, nullptr) << reason;

        // LV2 has no program change inside the run (a preset is port values and a state
        // restore, off the audio thread); the host's bypass is the enabled port. The controls
        // are ports the plug-in reads at each run.
        bool sent = true;
        const HostChanges host { [&] (const Parameter& p, double v) { sent = instance->setControl (p.title, lv2Value (p, v)) && sent; },
                                 [&] (bool bypassed) { instance->setEnabled (! bypassed); },
                                 nullptr };

        const auto run = runOnAudioThread (blocksWithSilence, [&] (int block) { silenceAtTheEnd (host, block); },
                                           [&] (const float* const* in, float* const* out, int n) { instance->run (in, out, n); });

        EXPECT_TRUE (sent);
        expectNothingCalledAndSilentAtTheEnd (run);
    }
}

TEST (FormatAudioThread, Vst3ChangesInTheProcessCallNothing)
{
    ZBQX_SKIP_WITHOUT_COUNTER();

    Vst3Host vst3 (ZBQX_VST3_BUNDLE);
    ASSERT_TRUE (vst3.ok()) << vst3.error();
    std::string reason;
    auto instance = vst3.instantiate (rate, blockSize, false, reason);
    ASSERT_NE (instance, nullptr) << reason;
    ASSERT_TRUE (instance->hasBypass());
    ASSERT_TRUE (instance->hasProgramChange());
    EXPECT_EQ (instance->numPrograms(), 12);

    bool sent = true;
    const HostChanges host { [&] (const Parameter& p, double v) { sent = instance->setParameter (p.title, vst3Value (p, v)) && sent; },
                             [&] (bool bypassed) { sent = instance->setBypass (bypassed) && sent; },
                             [&] (int program) { sent = instance->setProgram (program) && sent; } };

    const auto run = runOnAudioThread (blocksWithSilence, [&] (int block) { silenceAtTheEnd (host, block); },
                                       [&] (const float* const* in, float* const* out, int n) { instance->process (in, out, n); });

    EXPECT_TRUE (sent);
    expectNothingCalledAndSilentAtTheEnd (run);
}

// A host removes the plug-in right after a change that left work to the amp model's worker
// (here an oversampling change in real time). Tearing it down waits for nothing that cannot come: no
// timed wait of the destroying thread runs to its time-out. (JUCE's VST3 client releases the
// processor holding the message manager's lock, so the message thread is parked meanwhile.)
TEST (FormatTeardown, RightAfterAChangeWaitsOutNoTimeOut)
{
    ZBQX_SKIP_WITHOUT_COUNTER();

    std::vector<float> silence ((size_t) blockSize), left ((size_t) blockSize), right ((size_t) blockSize);
    const float* in[] = { silence.data(), silence.data() };
    float* out[] = { left.data(), right.data() };
    std::string reason;

    {
        Lv2Host lv2 (ZBQX_LV2_BUNDLE, ZBQX_LV2_URI);
        ASSERT_TRUE (lv2.ok()) << lv2.error();
        auto instance = lv2.instantiate (rate, blockSize, reason);
        ASSERT_NE (instance, nullptr) << reason;
        instance->run (in, out, blockSize);
        ASSERT_TRUE (instance->setControl (oversampling.title, 3.0f));
        instance->run (in, out, blockSize);

        audioThreadCalls::start (hostPolicy);
        instance.reset();
        EXPECT_EQ (audioThreadCalls::stop().timedOutWaits, 0u) << "LV2";
    }

    {
        Vst3Host vst3 (ZBQX_VST3_BUNDLE);
        ASSERT_TRUE (vst3.ok()) << vst3.error();
        auto instance = vst3.instantiate (rate, blockSize, false, reason);
        ASSERT_NE (instance, nullptr) << reason;
        instance->process (in, out, blockSize);
        ASSERT_TRUE (instance->setParameter (oversampling.title, 1.0));
        instance->process (in, out, blockSize);

        audioThreadCalls::start (hostPolicy);
        instance.reset();
        EXPECT_EQ (audioThreadCalls::stop().timedOutWaits, 0u) << "VST3";
    }
}
