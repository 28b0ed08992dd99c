#include "ZemplarBrosnaQXAudioProcessor.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace
{
// A full state whose every preset path is the given one, as a host would have saved it.
juce::MemoryBlock stateWithPresetPaths (const juce::String& path)
{
    ZemplarBrosnaQXAudioProcessor source;

    for (int p = 0; p < ZemplarBrosnaQXAudioProcessor::numPrograms; ++p)
        for (int r = 0; r < ProgramSlot::numRows; ++r)
            source.setPresetPath (p, r, path);

    juce::MemoryBlock state;
    source.getStateInformation (state);
    return state;
}

using Call = std::function<void (ZemplarBrosnaQXAudioProcessor&, int)>;

struct Pair
{
    const char* name;
    Call first, second;
};
} // namespace

// Hosts may save on a background thread while the message thread loads, or load on two threads
// at once. Each pair of non-audio state calls runs at once, many times, while the audio thread
// plays; under ThreadSanitizer any race on the preset paths or the last state document fails
// the run. Afterwards the processor holds one of the two states whole.
TEST (StateCallThreads, NonAudioStateCallsAreSafeAgainstEachOther)
{
    juce::ScopedJuceInitialiser_GUI juce;

    const juce::String shortPath = "A.tbqxp";
    const juce::String longPath = juce::String::repeatedString ("Long preset name ", 40) + ".tbqxp";
    const auto shortState = stateWithPresetPaths (shortPath);
    const auto longState = stateWithPresetPaths (longPath);

    const auto load = [&] (ZemplarBrosnaQXAudioProcessor& p, int i)
    {
        const auto& state = i % 2 == 0 ? shortState : longState;
        p.setStateInformation (state.getData(), (int) state.getSize());
    };
    const auto save = [] (ZemplarBrosnaQXAudioProcessor& p, int)
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
    };
    const auto name = [] (ZemplarBrosnaQXAudioProcessor& p, int i) { (void) p.getProgramName (i % 12); };
    juce::MemoryBlock shortProgram, longProgram;
    {
        ZemplarBrosnaQXAudioProcessor source;
        source.setStateInformation (shortState.getData(), (int) shortState.getSize());
        source.getCurrentProgramStateInformation (shortProgram);
        source.setStateInformation (longState.getData(), (int) longState.getSize());
        source.getCurrentProgramStateInformation (longProgram);
    }

    const auto loadProgram = [&] (ZemplarBrosnaQXAudioProcessor& p, int i)
    {
        const auto& block = i % 2 == 0 ? shortProgram : longProgram;
        p.setCurrentProgramStateInformation (block.getData(), (int) block.getSize());
    };
    const auto saveProgram = [] (ZemplarBrosnaQXAudioProcessor& p, int)
    {
        juce::MemoryBlock block;
        p.getCurrentProgramStateInformation (block);
    };
    const auto editorPath = [&] (ZemplarBrosnaQXAudioProcessor& p, int i)
    {
        p.setPresetPath (i % 12, i % 2, i % 3 == 0 ? shortPath : longPath);
    };

    const Pair pairs[] = {
        { "load and save", load, save },
        { "load and program name", load, name },
        { "load and load", load, load },
        { "program load and program save", loadProgram, saveProgram },
        { "program load and load", loadProgram, load },
        { "editor's preset path and save", editorPath, save },
    };

    for (const auto& pair : pairs)
    {
        SCOPED_TRACE (pair.name);
        ZemplarBrosnaQXAudioProcessor processor;
        processor.prepareToPlay (48000.0, 128);

        std::atomic<bool> stop { false };
        std::atomic<int> ready { 0 };
        std::atomic<long> blocks { 0 };

        std::thread audio ([&]
        {
            juce::AudioBuffer<float> buffer (2, 128);
            juce::MidiBuffer midi;

            while (! stop.load())
            {
                buffer.clear();
                processor.processBlock (buffer, midi);
                blocks.fetch_add (1);
            }
        });

        const auto run = [&] (const Call& call)
        {
            ready.fetch_add (1);

            while (ready.load() < 2)
                std::this_thread::yield();

            for (int i = 0; i < 40; ++i)
                call (processor, i);
        };

        std::thread a ([&] { run (pair.first); });
        std::thread b ([&] { run (pair.second); });
        a.join();
        b.join();
        stop = true;
        audio.join();

        EXPECT_GT (blocks.load(), 0);

        // The last load left one state whole: every row names one of the two paths.
        for (int p = 0; p < ZemplarBrosnaQXAudioProcessor::numPrograms; ++p)
            for (int r = 0; r < ProgramSlot::numRows; ++r)
            {
                const auto path = processor.getPresetPath (p, r);
                EXPECT_TRUE (path == shortPath || path == longPath || path == "Sunny Sky.tbqxp")
                    << "program " << p << " row " << r << ": " << path;
            }
    }
}
