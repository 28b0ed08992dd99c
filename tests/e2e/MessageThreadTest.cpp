// The library runs its own message thread: the amp model's timer brings the sound back after
// an oversampling change even though this host pumps no message queue for the plug-in.

#include "E2eSupport.h"

#include <gtest/gtest.h>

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

TEST (MessageThread, OversamplingChangeFadesOutAndTheTimerBringsTheSoundBack)
{
    const double rate = 48000.0;
    e2e::LoadedEffect effect (rate, 2);
    ASSERT_NE (effect.instance, nullptr);

    const auto input = e2e::testSignal (2, (int) rate / 2, rate);
    ASSERT_GT (rms (e2e::render (*effect.instance, input, 512)), 1e-4);

    // 1x to 2x: the model fades to silence, then waits for its timer to prepare the new rate.
    ASSERT_EQ (effect.instance->setParameter ("ZBQX_000810", 1.0 / 3.0), 0);
    e2e::render (*effect.instance, input, 512);

    const auto silent = e2e::render (*effect.instance, e2e::testSignal (2, 4800, rate), 512);
    EXPECT_EQ (rms (silent), 0.0) << "the change must wait in silence until the timer has run";

    // The timer runs at 10 Hz on the library's message thread; give it a few periods.
    bool back = false;

    for (int attempt = 0; attempt < 20 && ! back; ++attempt)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (100));
        back = rms (e2e::render (*effect.instance, input, 512)) > 1e-4;
    }

    EXPECT_TRUE (back) << "the sound never came back: no message thread ran the timer";
}

TEST (MessageThread, InstancesGoAwaySafelyWhileTheirTimerTicks)
{
    // The host releases an instance on its own thread while the amp model's timer may be
    // running on the message thread: at every phase of the 100 ms period, nothing may be
    // used after it is freed (this is what AddressSanitizer checks).
    PluginHost host;
    std::string error;
    ASSERT_TRUE (host.load (e2e::pluginPath(), error)) << error;
    const auto input = e2e::testSignal (2, 14400, 48000.0);

    for (int round = 0; round < 24; ++round)
    {
        auto instance = host.createInstance (48000.0, 2, error);
        ASSERT_NE (instance, nullptr) << error;
        ASSERT_EQ (instance->setParameter ("ZBQX_000810", (round % 3 + 1) / 3.0), 0);
        e2e::render (*instance, input, 512); // faded to silence: the next tick prepares
        std::this_thread::sleep_for (std::chrono::milliseconds ((round * 13) % 110));
    }

    EXPECT_EQ (host.canUnloadNow(), 0);
    EXPECT_TRUE (host.unload());
}
