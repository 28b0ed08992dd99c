#include "MQXPreamp.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace
{
std::unique_ptr<MQXPreamp> makeModel (float oversampling)
{
    auto p = std::make_unique<MQXPreamp>();
    p->setSampleRate (48000.0f);
    p->setBlockSize (128, true);
    p->reset();
    p->setParameter (9, oversampling);
    p->applyAllParameters();
    p->setOffline (false);
    p->startWorker();
    return p;
}
} // namespace

// Models of several "tracks" on the one worker of the process: two audio threads play theirs
// with channel switches, oversampling changes and program pushes recorded from the audio
// thread, while a host thread makes and removes models with pushes still queued. Every
// playing model's work gets done, and nothing is touched after it is gone.
TEST (SharedWorkerStress, ModelsComeAndGoWhileOthersPlay)
{
    std::atomic<bool> stop { false };
    std::atomic<long> badSamples { 0 };

    const auto play = [&] (unsigned seed)
    {
        auto model = makeModel (0.0f);
        std::mt19937 rng (seed);
        std::vector<float> left (128), right (128);
        double phase = 0.0;

        for (long b = 0; ! stop.load(); ++b)
        {
            if (b % 50 == 7)
            {
                model->setParameter (2, (float) ((b / 50) % 2));
                model->commitParameter (2);
            }
            if (b % 300 == 150)
            {
                model->setParameter (9, (float) (rng() % 4) / 3.0f);
                model->commitParameter (9);
            }
            if (b % 400 == 20)
                model->requestPush();

            for (int i = 0; i < 128; ++i, phase += 0.05)
                left[(size_t) i] = right[(size_t) i] = 0.3f * (float) std::sin (phase);
            model->processBlockStereo (left.data(), right.data(), 128);
            for (float x : left)
                if (! std::isfinite (x))
                    badSamples.fetch_add (1);

            std::this_thread::sleep_for (std::chrono::microseconds (500));
        }

        // Played on until its work is done.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (20);
        while (model->hasPendingWork() && std::chrono::steady_clock::now() < end)
        {
            model->processBlockStereo (left.data(), right.data(), 128);
            std::this_thread::sleep_for (std::chrono::microseconds (500));
        }
        EXPECT_FALSE (model->hasPendingWork());
    };

    std::thread first (play, 1u), second (play, 2u);

    std::thread host ([&]
    {
        for (int round = 0; ! stop.load(); ++round)
        {
            auto going = makeModel ((float) (round % 4) / 3.0f);
            going->requestPush();
            std::this_thread::sleep_for (std::chrono::milliseconds (round % 7));
        }
    });

    std::this_thread::sleep_for (std::chrono::seconds (3));
    stop.store (true);
    host.join();
    first.join();
    second.join();

    EXPECT_EQ (badSamples.load(), 0);
}
