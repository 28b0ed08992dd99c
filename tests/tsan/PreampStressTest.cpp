#include "MQXPreamp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

namespace
{
// One thread processes blocks and, as VST3 and LV2 hosts do, changes parameters and asks for
// full pushes between them; another automates every parameter (channel and oversampling
// switches included); the preamp's worker does the heavy work. No message loop runs.
TEST (PreampStress, AudioAutomationAndWorkerRunTogether)
{
    MQXPreamp preamp;
    preamp.setSampleRate (48000.0f);
    preamp.setBlockSize (256, true);
    preamp.reset();
    for (int i = 0; i < MQXPreamp::numParams; ++i)
        preamp.setParameter (i, preamp.getDefaultParameter (i));
    preamp.applyAllParameters();
    preamp.setOffline (false);
    preamp.startWorker();

    std::atomic<bool> stop { false };
    std::atomic<long> blocks { 0 }, badSamples { 0 }, commits { 0 }, pushes { 0 };
    std::atomic<float> largest { 0.0f };
    std::atomic<unsigned> statesSeen { 0 };

    std::thread audio ([&]
    {
        std::mt19937 rng (1);
        std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
        std::vector<float> left (1024), right (1024);
        double phase = 0.0;
        float peak = 0.0f;
        long bad = 0;
        unsigned seen = 0;
        for (long b = 0; ! stop.load(); ++b)
        {
            // Stereo, as a host keeps one layout; mostly the prepared size, now and then a
            // longer block, which grows the buffers.
            const int n = (b % 97 == 0) ? 1024 : (b % 3 == 0 ? 64 : 256);
            for (int i = 0; i < n; ++i)
            {
                // Full scale: a sine on the left, noise on the right.
                left[(size_t) i] = (float) std::sin (phase);
                right[(size_t) i] = (b & 4) != 0 ? noise (rng) : (noise (rng) < 0.0f ? -1.0f : 1.0f);
                phase += 2.0 * 3.141592653589793 * 1000.0 / 48000.0;
            }
            preamp.processBlockStereo (left.data(), right.data(), n);

            // Changes inside the process call: a switch, a factor, a knob, now and then a push.
            if (b % 200 == 7)
            {
                const int index = (int) (rng() % 3);
                const int param = index == 0 ? 2 : index == 1 ? 9 : 4;
                preamp.setParameter (param, param == 9 ? (float) (rng() % 4) / 3.0f : (float) (rng() % 2));
                preamp.commitParameter (param);
            }
            if (b % 3000 == 1999)
            {
                preamp.requestPush();
                pushes.fetch_add (1);
            }

            for (int i = 0; i < n; ++i)
                for (float x : { left[(size_t) i], right[(size_t) i] })
                {
                    if (! std::isfinite (x) || std::fabs (x) > 128.0f)
                        ++bad;
                    peak = std::max (peak, std::fabs (x));
                }
            blocks.fetch_add (1);
            (void) preamp.inputPeakLevel.load();
            // This is the audio thread, so it may look at the audio-side state between blocks.
            seen |= 1u << (int) preamp.getFadeState();
            if (preamp.isCrossfadeRunning())
                seen |= 1u << 7;
            statesSeen.store (seen);
        }
        badSamples.store (bad);
        largest.store (peak);
    });

    std::thread automation ([&]
    {
        std::mt19937 rng (2);
        std::uniform_real_distribution<float> unit (0.0f, 1.0f);
        while (! stop.load())
        {
            const int index = (int) (rng() % 10);
            float value = unit (rng);
            if (index == 0 || index == 2)
                value = value < 0.5f ? 0.0f : 1.0f;
            else if (index == 9)
                value = (float) (rng() % 4) / 3.0f;
            preamp.setParameter (index, value);
            preamp.commitParameter (index);
            commits.fetch_add (1);
            std::this_thread::sleep_for (std::chrono::milliseconds (1 + (int) (rng() % 20)));
        }
    });

    // At least four seconds, and on a slow machine (or under ThreadSanitizer) on until every
    // hand-off below has been played and a push made, within a bound.
    unsigned everyHandOff = 1u << 7;
    for (FadeState state : { FadeState::Off, FadeState::On, FadeState::FadeOutToSilence, FadeState::Silent,
                             FadeState::FadeInFromSilence })
        everyHandOff |= 1u << (int) state;
    const auto start = std::chrono::steady_clock::now();
    const auto elapsed = [&] { return std::chrono::steady_clock::now() - start; };
    const auto covered = [&] { return (statesSeen.load() & everyHandOff) == everyHandOff && pushes.load() > 0; };
    while (elapsed() < std::chrono::seconds (4) || (! covered() && elapsed() < std::chrono::seconds (60)))
        std::this_thread::sleep_for (std::chrono::milliseconds (50));

    stop.store (true);
    audio.join();
    automation.join();
    preamp.stopWorker();

    EXPECT_GT (blocks.load(), 100);
    EXPECT_GT (pushes.load(), 0);
    EXPECT_GT (commits.load(), 20);
    EXPECT_EQ (badSamples.load(), 0);
    EXPECT_LE (largest.load(), 128.0f);

    // The run went through the hand-offs: fades to and from silence around re-preparations,
    // fades to Off with their warm-ups, and channel crossfades.
    const unsigned seen = statesSeen.load();
    for (FadeState state : { FadeState::Off, FadeState::On, FadeState::FadeOutToSilence, FadeState::Silent,
                             FadeState::FadeInFromSilence })
        EXPECT_NE (seen & (1u << (int) state), 0u) << "state " << (int) state;
    EXPECT_NE (seen & (1u << 7), 0u) << "crossfade";
    std::printf ("blocks %ld, commits %ld, largest sample %g\n", blocks.load(), commits.load(), (double) largest.load());
}

// Offline the block starts take over the worker's work: a control thread commits oversampling
// changes and switches the effect off and on while the audio thread renders, now offline and
// now in real time (as an LV2 host's free-wheeling comes and goes), so a job the worker has
// begun meets a block start that wants to do it itself.
TEST (PreampStress, OfflineBlocksDoTheDueWorkWhileControlCommits)
{
    MQXPreamp preamp;
    preamp.setSampleRate (48000.0f);
    preamp.setBlockSize (512, true);
    preamp.reset();
    for (int i = 0; i < MQXPreamp::numParams; ++i)
        preamp.setParameter (i, preamp.getDefaultParameter (i));
    preamp.applyAllParameters();
    preamp.setOffline (true);
    preamp.startWorker();

    std::atomic<bool> stop { false };
    std::atomic<long> blocks { 0 }, badSamples { 0 }, commits { 0 };
    std::atomic<unsigned> statesSeen { 0 };
    std::atomic<int> factorsSeen { 0 };

    std::thread audio ([&]
    {
        std::vector<float> left (512), right (512);
        double phase = 0.0;
        long bad = 0;
        unsigned seen = 0;
        int factors = 0;
        for (long b = 0; ! stop.load(); ++b)
        {
            const bool offlineBlock = b % 64 < 48;
            preamp.setOffline (offlineBlock);
            for (size_t i = 0; i < left.size(); ++i)
            {
                left[i] = right[i] = 0.5f * (float) std::sin (phase);
                phase += 2.0 * 3.141592653589793 * 220.0 / 48000.0;
            }
            preamp.processBlockStereo (left.data(), right.data(), (int) left.size());

            for (size_t i = 0; i < left.size(); ++i)
                if (! std::isfinite (left[i]) || ! std::isfinite (right[i]))
                    ++bad;
            blocks.fetch_add (1);
            seen |= 1u << (int) preamp.getFadeState();
            if (offlineBlock)
                factors |= 1 << preamp.getActiveOversamplingIndex (preamp.getPlayingChannel());
            statesSeen.store (seen);
            factorsSeen.store (factors);
        }
        badSamples.store (bad);
    });

    std::thread control ([&]
    {
        std::mt19937 rng (3);
        for (int round = 0; ! stop.load(); ++round)
        {
            const int kind = round % 4;
            const int index = kind < 2 ? 9 : kind == 2 ? 0 : 2;
            const float value = kind < 2 ? (float) (rng() % 4) / 3.0f : (float) (rng() % 2);
            preamp.setParameter (index, value);
            preamp.commitParameter (index);
            commits.fetch_add (1);
            std::this_thread::sleep_for (std::chrono::milliseconds (1 + (int) (rng() % 30)));
        }
    });

    // At least four seconds, and on a slow machine (or under ThreadSanitizer) on until every
    // state and more than one factor has been played, within a bound.
    const unsigned everyState = (1u << (int) FadeState::Off) | (1u << (int) FadeState::On)
                                | (1u << (int) FadeState::Silent) | (1u << (int) FadeState::FadeInFromSilence);
    const auto start = std::chrono::steady_clock::now();
    const auto elapsed = [&] { return std::chrono::steady_clock::now() - start; };
    const auto covered = [&]
    {
        const int factors = factorsSeen.load();
        return (statesSeen.load() & everyState) == everyState && (factors & (factors - 1)) != 0;
    };
    while (elapsed() < std::chrono::seconds (4) || (! covered() && elapsed() < std::chrono::seconds (60)))
        std::this_thread::sleep_for (std::chrono::milliseconds (50));

    stop.store (true);
    audio.join();
    control.join();
    preamp.stopWorker();

    EXPECT_GT (blocks.load(), 100);
    EXPECT_GT (commits.load(), 20);
    EXPECT_EQ (badSamples.load(), 0);

    // The block starts and the worker re-prepared for new factors and left silence and Off.
    const unsigned seen = statesSeen.load();
    for (FadeState state : { FadeState::Off, FadeState::On, FadeState::Silent, FadeState::FadeInFromSilence })
        EXPECT_NE (seen & (1u << (int) state), 0u) << "state " << (int) state;
    const int factors = factorsSeen.load();
    EXPECT_NE (factors & (factors - 1), 0) << "only one oversampling factor was ever played";
}

// A host sends factors from another thread while preparations run. Each preparation reads the
// factor once: at 192 kHz, where the rate allows at most 2x, no chain ever runs the factor
// asked for past that limit, however the request and the preparation interleave.
TEST (PreampStress, FactorsSentDuringPreparationsStayWithinTheRateLimit)
{
    MQXPreamp preamp;
    preamp.setSampleRate (192000.0f);
    preamp.setBlockSize (256, true);

    std::atomic<bool> stop { false };
    std::atomic<long> sent { 0 };
    std::thread host ([&]
    {
        for (long i = 0; ! stop.load(); ++i)
        {
            preamp.setParameter (9, i % 3 == 0 ? 0.0f : 1.0f);
            sent.fetch_add (1);
        }
    });

    int beyondTheLimit = 0, firstAt = -1, factorsSeen = 0;
    for (int round = 0; round < 60; ++round)
    {
        const int channel = round % 2;
        preamp.setParameter (2, (float) channel);
        preamp.reset();
        preamp.applyAllParameters();
        const int active = preamp.getActiveOversamplingIndex (channel);
        factorsSeen |= 1 << std::clamp (active, 0, 3);
        if (active > 1)
        {
            ++beyondTheLimit;
            if (firstAt < 0)
                firstAt = round;
        }
    }

    stop.store (true);
    host.join();
    EXPECT_GT (sent.load(), 60);
    EXPECT_EQ (beyondTheLimit, 0) << "first in round " << firstAt;
    EXPECT_NE (factorsSeen & 2, 0) << "2x, the limit, was never prepared";
}
} // namespace
