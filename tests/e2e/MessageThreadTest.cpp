// The library needs no message loop from its host: after an oversampling change the amp model
// fades to silence, and the process's amp-model worker prepares the new rate and brings the
// sound back, though this host pumps no message queue for the plug-in.

#include "E2eSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace
{
double rms (const juce::AudioBuffer<float>& buffer)
{
    double sum = 0.0;

    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            sum += (double) buffer.getSample (c, i) * buffer.getSample (c, i);

    return std::sqrt (sum / std::max (1, buffer.getNumSamples() * buffer.getNumChannels()));
}
}

TEST (MessageThread, OversamplingChangeFadesOutAndTheWorkerBringsTheSoundBack)
{
    const double rate = 48000.0;
    const int blockSize = 512;
    e2e::LoadedEffect effect (rate, 2);
    ASSERT_NE (effect.instance, nullptr);

    const auto input = e2e::testSignal (2, (int) rate / 2, rate);
    ASSERT_GT (rms (e2e::render (*effect.instance, input, blockSize)), 1e-4);

    // 1x to 2x: from the next block on the model fades to silence over a quarter second
    // (12000 samples); the block in which the fade ends is zeros from there to its end,
    // whenever the worker comes round. That is block 23, samples 11776 to 12287.
    ASSERT_EQ (effect.instance->setParameter ("ZBQX_000810", 1.0 / 3.0), 0);
    const auto fade = e2e::render (*effect.instance, e2e::testSignal (2, 24 * blockSize, rate), blockSize);
    float fadeStart = 0.0f, fadeEnd = 0.0f;
    for (int c = 0; c < 2; ++c)
    {
        fadeStart = std::max (fadeStart, fade.getMagnitude (c, 0, blockSize));
        fadeEnd = std::max (fadeEnd, fade.getMagnitude (c, 12064, 24 * blockSize - 12064));
    }
    EXPECT_GT (fadeStart, 1e-3f) << "the fade began in silence";
    EXPECT_EQ (fadeEnd, 0.0f) << "the fade did not end in silence where it ends";

    // Once silent, the worker prepares the new rate and the model fades in again: blocks are
    // played (as a host plays them, a little apart) until that is heard, for 20 s at most.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (20);
    bool back = false;

    while (! back && std::chrono::steady_clock::now() < end)
    {
        back = rms (e2e::render (*effect.instance, e2e::testSignal (2, blockSize, rate), blockSize)) > 1e-4;
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    EXPECT_TRUE (back) << "the sound never came back: nothing prepared the new rate";
}

TEST (MessageThread, InstancesGoAwaySafelyWhileTheWorkerPreparesThem)
{
    // The host releases an instance on its own thread while the shared worker may be
    // preparing it (its fade to silence has ended): whether the preparation is still to come,
    // running or done, nothing may be used after it is freed (this is what AddressSanitizer
    // checks).
    PluginHost host;
    std::string error;
    ASSERT_TRUE (host.load (e2e::pluginPath(), error)) << error;
    const auto input = e2e::testSignal (2, 14400, 48000.0);

    for (int round = 0; round < 24; ++round)
    {
        auto instance = host.createInstance (48000.0, 2, error);
        ASSERT_NE (instance, nullptr) << error;
        ASSERT_EQ (instance->setParameter ("ZBQX_000810", (round % 3 + 1) / 3.0), 0);
        e2e::render (*instance, input, 512); // faded to silence: the worker prepares
        std::this_thread::sleep_for (std::chrono::milliseconds ((round * 13) % 110));
    }

    EXPECT_EQ (host.canUnloadNow(), 0);
    EXPECT_TRUE (host.unload());
}
