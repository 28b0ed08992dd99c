#include "ZemplarBrosnaQXAudioProcessor.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

namespace
{
// The processor's threads as hosts run them: blocks on the audio thread inside the
// framework's callback lock, with automation and program changes between them as VST3 and
// LV2 deliver them; automation, program changes and state calls on a host thread; the
// editor's polling of flags, rows and the meter on the message thread; and the amp model's
// worker, which prepares chains, pushes programs and tells the parameters' listeners what a
// program change moved.
TEST (ProcessorThreads, AudioHostAndEditorRunTogether)
{
    juce::ScopedJuceInitialiser_GUI juce;

    ZemplarBrosnaQXAudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);

    struct Told : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float) override { told.fetch_add (1); }
        void parameterGestureChanged (int, bool) override {}
        std::atomic<long> told { 0 };
    } listener;

    for (auto* parameter : processor.getParameters())
        parameter->addListener (&listener);

    std::atomic<bool> stop { false };
    std::atomic<long> blocks { 0 }, badSamples { 0 };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        double phase = 0.0;

        for (long b = 0; ! stop.load(); ++b)
        {
            if (b % 40 == 10)
                processor.setCurrentProgram ((int) (b / 40) % 12);
            if (b % 7 == 3)
                processor.getParameters()[(int) (b / 7) % 10]->setValueNotifyingHost ((float) ((b / 70) % 2));

            for (int i = 0; i < 256; ++i, phase += 0.13)
                for (int ch = 0; ch < 2; ++ch)
                    buffer.setSample (ch, i, (float) std::sin (phase + ch));

            {
                const juce::ScopedLock lock (processor.getCallbackLock());
                processor.processBlock (buffer, midi);
            }

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 256; ++i)
                    if (! std::isfinite (buffer.getSample (ch, i)))
                        badSamples.fetch_add (1);

            blocks.fetch_add (1);
        }
    });

    std::atomic<bool> hostDone { false };

    std::thread host ([&]
    {
        std::mt19937 rng (5);
        std::uniform_real_distribution<float> value (0.0f, 1.0f);
        const int knobs[] = { 1, 3, 4, 5, 6, 7, 8 };
        juce::MemoryBlock state;

        for (int step = 0; step < 1500; ++step)
        {
            processor.setParameterValue (knobs[step % 7], value (rng));

            if (step % 100 == 50)
                processor.setParameterValue (2, step % 200 == 50 ? 0.0f : 1.0f);

            if (step % 300 == 150)
                processor.setCurrentProgram ((step / 300) % 12);

            if (step % 500 == 250)
            {
                processor.getStateInformation (state);
                processor.setStateInformation (state.getData(), (int) state.getSize());
            }
        }

        hostDone.store (true);
    });

    int polls = 0;

    // On until the host is done, and until the worker has told the listener of a move (it may
    // come round late on a slow machine), within a bound.
    while (! hostDone.load() || polls < 10 || (listener.told.load() == 0 && polls < 2000))
    {
        processor.controlsNeedRefresh.exchange (false);
        processor.programChanged.exchange (false);
        processor.presetCompareNeeded.exchange (false);

        for (int i = 0; i < ZemplarBrosnaQXAudioProcessor::numParams; ++i)
        {
            const float v = processor.getProgramValue (i);
            EXPECT_TRUE (v >= 0.0f && v <= 1.0f);
        }

        const float peak = processor.preamp.inputPeakLevel.load();
        EXPECT_TRUE (peak >= 0.0f && peak <= 1.0f);
        processor.guiScale = 1.0f + 0.01f * (float) (polls % 10);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        ++polls;
    }

    host.join();
    stop.store (true);
    audio.join();

    for (auto* parameter : processor.getParameters())
        parameter->removeListener (&listener);
    EXPECT_GT (listener.told.load(), 0);

    EXPECT_GT (blocks.load(), 0);
    EXPECT_EQ (badSamples.load(), 0);
    EXPECT_TRUE (processor.dspSynced);
}
} // namespace

// While the worker tells the parameters' listeners what a program change moved, it holds
// nothing of the processor's: a preparation on another thread goes through while a listener
// is still being told (a host's listener may well wait for a thread that is preparing).
TEST (ProcessorThreads, TheWorkersReportHoldsNothingAPreparationNeeds)
{
    ZemplarBrosnaQXAudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);

    auto& slot = processor.programs[5];
    for (int i = 0; i < ZemplarBrosnaQXAudioProcessor::numParams; ++i)
        slot.values[0][i] = processor.programs[0].values[0][i].load();
    slot.values[0][3] = 0.8f;

    struct Host : juce::AudioProcessorParameter::Listener
    {
        explicit Host (ZemplarBrosnaQXAudioProcessor& p) : processor (p) {}

        void parameterValueChanged (int, float) override
        {
            if (reported.load())
                return;

            preparing = std::thread ([this]
            {
                processor.prepareToPlay (48000.0, 256);
                prepared.store (true);
            });

            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (10);
            while (! prepared.load() && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for (std::chrono::milliseconds (1));

            preparedWhileTelling.store (prepared.load());
            reported.store (true);
        }
        void parameterGestureChanged (int, bool) override {}

        ZemplarBrosnaQXAudioProcessor& processor;
        std::thread preparing;
        std::atomic<bool> prepared { false }, reported { false }, preparedWhileTelling { false };
    } host (processor);

    for (auto* parameter : processor.getParameters())
        parameter->addListener (&host);

    processor.setCurrentProgram (5);

    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (20);
    while (! host.reported.load() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));

    // The preparation ends by the end of the report at the latest.
    ASSERT_TRUE (host.reported.load()) << "the worker never told the listeners";
    host.preparing.join();
    processor.releaseResources();
    for (auto* parameter : processor.getParameters())
        parameter->removeListener (&host);

    EXPECT_TRUE (host.prepared.load());
    EXPECT_TRUE (host.preparedWhileTelling.load()) << "the preparation waited for the report";
}
