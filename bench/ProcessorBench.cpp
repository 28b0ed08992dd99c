#include "ZemplarBrosnaQXAudioProcessor.h"

#include <benchmark/benchmark.h>
#include <cmath>

// The host's state calls: the full document written and read back, without the amp model's
// re-synchronisation (an unprepared processor), so the document work alone is measured.
static void BM_StateSave (benchmark::State& state)
{
    ZemplarBrosnaQXAudioProcessor processor;
    juce::MemoryBlock block;

    for (auto _ : state)
    {
        processor.getStateInformation (block);
        benchmark::DoNotOptimize (block.getData());
    }

    state.counters["bytes"] = (double) block.getSize();
}
BENCHMARK (BM_StateSave);

static void BM_StateLoad (benchmark::State& state)
{
    ZemplarBrosnaQXAudioProcessor processor;
    juce::MemoryBlock block;
    processor.getStateInformation (block);

    for (auto _ : state)
        processor.setStateInformation (block.getData(), (int) block.getSize());
}
BENCHMARK (BM_StateLoad);

// One stereo host block through the processor at 48 kHz, Drive channel, 1x.
static void BM_ProcessorBlock (benchmark::State& state)
{
    const int n = (int) state.range (0);
    ZemplarBrosnaQXAudioProcessor processor;
    processor.prepareToPlay (48000.0, n);
    juce::AudioBuffer<float> input (2, n), buffer (2, n);
    juce::MidiBuffer midi;

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < n; ++i)
            input.setSample (ch, i, 0.5f * std::sin (0.05f * (float) i + (float) ch));

    for (auto _ : state)
    {
        buffer.makeCopyOf (input, true);
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    state.SetItemsProcessed (state.iterations() * n);
}
BENCHMARK (BM_ProcessorBlock)->Arg (256);
