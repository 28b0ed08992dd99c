// On the audio thread the processor neither allocates, frees, locks, waits nor enters the
// kernel, while parameters, programs and the on/off switch change on that thread between its
// blocks, as VST3 and LV2 hosts deliver them inside their process call.

#include "AudioThreadCallCounter.h"
#include "ZemplarBrosnaQXAudioProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace
{
// Every listener call of every parameter, with the thread it came on.
struct HostView : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int index, float) override
    {
        if (std::this_thread::get_id() == audioThread.load())
            onAudioThread.fetch_add (1);
        if (index >= 0 && index < ZemplarBrosnaQXAudioProcessor::numParams)
            told[index].fetch_add (1);
    }

    void parameterGestureChanged (int, bool) override {}

    std::atomic<std::thread::id> audioThread {};
    std::atomic<int> onAudioThread { 0 };
    std::atomic<int> told[ZemplarBrosnaQXAudioProcessor::numParams] {};
};

// A program's active row, every value away from the factory row: off or on, the channel and
// the factor the program's number picks.
void fillProgram (ZemplarBrosnaQXAudioProcessor& p, int program)
{
    auto& slot = p.programs[program];
    const int row = program % 2;
    slot.activeChannel = row;
    const float values[] = { program % 3 == 2 ? 0.0f : 1.0f, 0.6f, (float) (program % 2), 0.3f + 0.05f * (float) program,
                             0.2f + 0.06f * (float) program, 0.4f, 0.7f, 0.5f, 0.9f, (float) (program % 4) / 3.0f };
    for (int i = 0; i < ZemplarBrosnaQXAudioProcessor::numParams; ++i)
        slot.values[row][i] = values[i];
}
} // namespace

// The counter sees what it must: a lock, a condition variable, a yield, a new and a delete,
// JUCE's locks (a timer started, a parameter's notifying call), and only on its own thread.
TEST (ProcessorRealtime, CounterSeesLocksWaitsAndTheHeap)
{
    ZBQX_SKIP_WITHOUT_COUNTER();

    struct Case
    {
        const char* what;
        std::function<void()> call;
        // -1: may or may not (the first timer started creates JUCE's timer thread).
        int allocates;
        bool frees, blocks;
    };

    std::mutex mutex;
    std::condition_variable condition;
    juce::CriticalSection section;
    int* kept = nullptr;
    juce::AudioParameterFloat parameter ("p", "p", 0.0f, 1.0f, 0.5f);
    struct : juce::Timer { void timerCallback() override {} } timer;
    juce::ScopedJuceInitialiser_GUI juce;

    const Case cases[] = {
        { "std::mutex", [&] { const std::lock_guard<std::mutex> lock (mutex); }, 0, false, true },
        { "notify", [&] { condition.notify_one(); }, 0, false, true },
        { "yield", [] { std::this_thread::yield(); }, 0, false, true },
        { "new", [&] { kept = new int (3); }, 1, false, false },
        { "delete", [&] { delete kept; }, 0, true, false },
        { "CriticalSection", [&] { const juce::ScopedLock lock (section); }, 0, false, true },
        { "setValueNotifyingHost", [&] { parameter.setValueNotifyingHost (0.7f); }, 0, false, true },
        { "startTimer", [&] { timer.startTimer (1000); }, -1, false, true },
    };

    for (const auto& c : cases)
    {
        audioThreadCalls::start();
        c.call();
        const auto counts = audioThreadCalls::stop();
        if (c.allocates >= 0)
        {
            EXPECT_EQ (counts.allocations() > 0, c.allocates == 1) << c.what << ", first " << (counts.first != nullptr ? counts.first : "");
        }
        EXPECT_EQ (counts.frees() > 0, c.frees) << c.what;
        EXPECT_EQ (counts.blocking() > 0, c.blocks) << c.what;
    }
    timer.stopTimer();

    // Files, device controls and mappings are calls into the kernel too.
    int ends[2];
    ASSERT_EQ (pipe (ends), 0);
    int waiting = 0;
    audioThreadCalls::start();
    const int file = open ("/proc/self/stat", O_RDONLY);
    const int asked = ioctl (ends[0], FIONREAD, &waiting);
    void* mapped = mmap (nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    const int unmapped = munmap (mapped, 4096);
    const int closed = close (file);
    const auto systemCalls = audioThreadCalls::stop();
    close (ends[0]);
    close (ends[1]);
    EXPECT_GE (file, 0);
    EXPECT_EQ (asked, 0);
    EXPECT_NE (mapped, MAP_FAILED);
    EXPECT_EQ (unmapped, 0);
    EXPECT_EQ (closed, 0);
    using namespace audioThreadCalls;
    for (const auto call : { open_, ioctl_, mmap_, munmap_, close_ })
        EXPECT_EQ (systemCalls.calls[call], 1u) << nameOf (call);
    EXPECT_EQ (systemCalls.total(), 5u) << systemCalls.describe();

    // Another thread's calls are not counted.
    std::atomic<int> step { 0 };
    std::thread other ([&]
    {
        while (step.load() == 0) {}
        {
            const std::lock_guard<std::mutex> lock (mutex);
            delete new int (1);
        }
        step.store (2);
    });
    audioThreadCalls::start();
    step.store (1);
    while (step.load() != 2) {}
    const auto counts = audioThreadCalls::stop();
    other.join();
    EXPECT_EQ (counts.total(), 0u) << (counts.first != nullptr ? counts.first : "");
}

TEST (ProcessorRealtime, NothingAllocatesOrBlocksOnTheAudioThreadWhileEverythingChanges)
{
    ZBQX_SKIP_WITHOUT_COUNTER();

    constexpr int blockSize = 64;
    ZemplarBrosnaQXAudioProcessor processor;
    for (int program = 0; program < ZemplarBrosnaQXAudioProcessor::numPrograms; ++program)
        fillProgram (processor, program);
    processor.prepareToPlay (48000.0, blockSize);
    ASSERT_FALSE (processor.isNonRealtime());

    HostView host;
    for (auto* parameter : processor.getParameters())
        parameter->addListener (&host);

    audioThreadCalls::Counts counts;
    long blocks = 0;
    float loudest = 0.0f;
    unsigned statesSeen = 0;
    int factorsSeen = 0;
    int lastProgram = 0;

    std::thread audio ([&]
    {
        host.audioThread.store (std::this_thread::get_id());
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        double phase = 0.0;
        const auto& params = processor.getParameters();

        // A host's change as its wrapper hands it on: the value set, then the processor's
        // listener called. (JUCE's own notifying call locks the parameter's listener list
        // around that call; the lock is the wrapper's, not the processor's.)
        const auto change = [&] (int index, float value)
        {
            params[index]->setValue (value);
            processor.parameterValueChanged (index, params[index]->getValue());
        };

        for (int block = 0; block < 4000; ++block)
        {
            for (int i = 0; i < blockSize; ++i, phase += 2.0 * 3.141592653589793 * 196.0 / 48000.0)
                for (int ch = 0; ch < 2; ++ch)
                    buffer.setSample (ch, i, 0.5f * (float) std::sin (phase + ch));

            audioThreadCalls::start();

            // Knobs move at every block; the switches and the factor step through every
            // setting with time to fade; programs (and their A/B rows) change now and then.
            change (4, 0.5f + 0.4f * (float) std::sin (0.05 * block));
            change (6, 0.5f + 0.4f * (float) std::cos (0.07 * block));
            change (1, 0.5f + 0.2f * (float) std::sin (0.03 * block));
            if (block % 300 == 50)
                change (2, (float) ((block / 300) % 2));
            if (block % 300 == 150)
                change (9, (float) ((block / 300) % 4) / 3.0f);
            if (block % 500 == 250)
                change (0, (block / 500) % 2 == 0 ? 0.0f : 1.0f);
            if (block % 700 == 400)
            {
                lastProgram = (block / 700) % ZemplarBrosnaQXAudioProcessor::numPrograms;
                processor.setCurrentProgram (lastProgram);
            }

            processor.processBlock (buffer, midi);
            counts += audioThreadCalls::stop();

            loudest = std::max (loudest, buffer.getMagnitude (0, blockSize));
            statesSeen |= 1u << (int) processor.preamp.getFadeState();
            factorsSeen |= 1 << processor.preamp.getActiveOversamplingIndex (processor.preamp.getPlayingChannel());
            ++blocks;

            // A block's worth of time, so that the worker comes round as it would.
            std::this_thread::sleep_for (std::chrono::microseconds (1333));
        }
    });
    audio.join();

    EXPECT_EQ (blocks, 4000);
    EXPECT_EQ (counts.total(), 0u) << counts.allocations() << " allocations, " << counts.frees() << " frees, "
                                   << counts.blocking() << " blocking calls; the first: "
                                   << (counts.first != nullptr ? counts.first : "") << " (" << counts.firstSize << ")";

    // The changes took effect: fades, silences and every factor were heard, and once the
    // worker is done the amp model holds the last program's values.
    EXPECT_GT (loudest, 0.05f);
    for (FadeState state : { FadeState::On, FadeState::Off, FadeState::FadeOutToSilence, FadeState::FadeInFromSilence })
        EXPECT_NE (statesSeen & (1u << (int) state), 0u) << "state " << (int) state;
    EXPECT_EQ (factorsSeen, 0xf);

    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (5);
    while ((processor.preamp.hasPendingWork() || host.told[9].load() == 0) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for (std::chrono::milliseconds (2));

    // The host heard of what the program changes moved, never from the audio thread.
    EXPECT_EQ (host.onAudioThread.load(), 0);
    for (int i : { 0, 2, 3, 9 })
        EXPECT_GT (host.told[i].load(), 0) << "parameter " << i;
    EXPECT_EQ (processor.getCurrentProgram(), lastProgram);
    EXPECT_FALSE (processor.preamp.hasPendingWork());
    for (int i = 0; i < ZemplarBrosnaQXAudioProcessor::numParams; ++i)
    {
        const float shown = processor.getParameters()[i]->getValue();
        EXPECT_FLOAT_EQ (processor.preamp.getParameter (i), i == 0 ? (shown >= 0.5f ? 1.0f : 0.0f) : shown) << i;
    }
    const int factor = MQXPreamp::oversamplingFromValue (processor.getParameters()[9]->getValue());
    EXPECT_EQ (processor.preamp.getActiveOversamplingIndex (processor.preamp.getPlayingChannel()), factor);
    EXPECT_EQ (processor.preamp.getPlayingChannel(), processor.channelType->getIndex());

    for (auto* parameter : processor.getParameters())
        parameter->removeListener (&host);
}

namespace
{
// What a host announces in its preparations, in order, and the size of each block it then
// plays. Sizes up to the longest announced, one longer than the last announced, one longer
// than any.
struct BlockSizes
{
    const char* name;
    std::vector<int> announced;
    std::function<int (int)> size;
};

std::ostream& operator<< (std::ostream& out, const BlockSizes& c) { return out << c.name; }

class ProcessorBlockSizes : public testing::TestWithParam<BlockSizes>
{
};
} // namespace

// Whatever the block size, the audio thread calls nothing while knobs, the channel, the factor
// and the program change on it; the blocks are heard.
TEST_P (ProcessorBlockSizes, NothingIsCalledOnTheAudioThread)
{
    ZBQX_SKIP_WITHOUT_COUNTER();

    const auto& sizes = GetParam();
    ZemplarBrosnaQXAudioProcessor processor;
    for (int program = 0; program < ZemplarBrosnaQXAudioProcessor::numPrograms; ++program)
        fillProgram (processor, program);
    for (const int announced : sizes.announced)
        processor.prepareToPlay (48000.0, announced);

    audioThreadCalls::Counts counts;
    int firstBlock = -1;
    std::string firstCalls;
    float loudest = 0.0f;
    bool finite = true;

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 16384);
        juce::MidiBuffer midi;
        const auto& params = processor.getParameters();
        const auto change = [&] (int index, float value)
        {
            params[index]->setValue (value);
            processor.parameterValueChanged (index, params[index]->getValue());
        };
        const auto start = std::chrono::steady_clock::now();
        long done = 0;

        // Three quarters of a second: a channel switch, a factor, a program change.
        for (int block = 0; done < 36000; ++block)
        {
            const int n = sizes.size (block);
            juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, n);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < n; ++i)
                    view.setSample (ch, i, 0.4f * (float) std::sin (2.0 * 3.141592653589793 * 147.0 * (double) (done + i) / 48000.0 + ch));

            audioThreadCalls::start();
            change (4, 0.5f + 0.4f * (float) std::sin (0.05 * block));
            change (1, 0.5f + 0.2f * (float) std::sin (0.03 * block));
            if (done < 4800 && done + n >= 4800)
                change (2, 1.0f);
            if (done < 9600 && done + n >= 9600)
                change (9, 2.0f / 3.0f);
            if (done < 19200 && done + n >= 19200)
                processor.setCurrentProgram (3);
            processor.processBlock (view, midi);
            const auto blockCounts = audioThreadCalls::stop();

            if (blockCounts.total() > 0 && firstBlock < 0)
            {
                firstBlock = block;
                firstCalls = blockCounts.describe();
            }
            counts += blockCounts;
            for (int ch = 0; ch < 2; ++ch)
            {
                loudest = std::max (loudest, view.getMagnitude (ch, 0, n));
                for (int i = 0; i < n; ++i)
                    finite = finite && std::isfinite (view.getSample (ch, i));
            }

            // At a device's pace, so that the worker comes round as it would.
            done += n;
            std::this_thread::sleep_until (start + std::chrono::microseconds (done * 1000000 / 48000));
        }
    });
    audio.join();

    EXPECT_EQ (counts.total(), 0u) << counts.describe() << "; first at block " << firstBlock << ": " << firstCalls
                                   << "; first allocation " << counts.firstAllocationSize << " bytes";
    EXPECT_TRUE (finite);
    EXPECT_GT (loudest, 0.05f);
}

INSTANTIATE_TEST_SUITE_P (, ProcessorBlockSizes,
    testing::Values (BlockSizes { "b32", { 32 }, [] (int) { return 32; } },
                     BlockSizes { "b64", { 64 }, [] (int) { return 64; } },
                     BlockSizes { "b500", { 500 }, [] (int) { return 500; } },
                     BlockSizes { "b4096", { 4096 }, [] (int) { return 4096; } },
                     // A new size at every block, up to the longest announced, after a
                     // preparation that announced less.
                     BlockSizes { "varying", { 4096, 256 }, [] (int block) { return 1 + (int) (((unsigned) block * 2654435761u) >> 8) % 4096; } },
                     BlockSizes { "longerThanTheLastAnnounced", { 1024, 512 }, [] (int) { return 600; } },
                     BlockSizes { "longerThanAnyAnnounced", { 256 }, [] (int block) { return block % 2 == 0 ? 3000 : 256; } },
                     BlockSizes { "longerThanTheBuffers", { 16384 }, [] (int) { return 9000; } }),
    [] (const testing::TestParamInfo<BlockSizes>& info) { return std::string (info.param.name); });

namespace
{
class AnnouncedBlockLength : public testing::TestWithParam<int>
{
};
} // namespace

// What an instance allocates for its blocks does not follow an absurd announced maximum: the
// work buffers hold at most MQXPreamp::maxBufferFrames, and a block longer than that is still
// processed in full.
TEST_P (AnnouncedBlockLength, BoundsWhatAPreparationAllocates)
{
    ZBQX_SKIP_WITHOUT_COUNTER();

    // The tube tables and their grids are the process's, made for the first instance at a
    // rate: what is bounded is what each instance allocates for itself.
    ZemplarBrosnaQXAudioProcessor reference;
    reference.prepareToPlay (48000.0, 512);

    ZemplarBrosnaQXAudioProcessor processor;
    audioThreadCalls::start();
    processor.prepareToPlay (48000.0, GetParam());
    const auto counts = audioThreadCalls::stop();

    const std::size_t buffers = 6 * sizeof (float) * (std::size_t) MQXPreamp::maxBufferFrames;
    EXPECT_LE (counts.largestAllocation, sizeof (float) * (std::size_t) MQXPreamp::maxBufferFrames);
    EXPECT_LE (counts.allocatedBytes, buffers) << counts.describe();

    // A long block after it, in full: its last samples are processed like its first ones.
    const int n = 3 * MQXPreamp::maxBufferFrames + 17;
    juce::AudioBuffer<float> a (2, n), b (2, n);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < n; ++i)
            a.setSample (ch, i, 0.3f * (float) std::sin (0.02 * i + ch));
    b.makeCopyOf (a);
    juce::MidiBuffer midi;
    processor.processBlock (a, midi);
    reference.processBlock (b, midi);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < n; ++i)
            ASSERT_EQ (a.getSample (ch, i), b.getSample (ch, i)) << "channel " << ch << ", sample " << i;
    EXPECT_GT (a.getMagnitude (0, n - 512, 512), 0.01f);
}

INSTANTIATE_TEST_SUITE_P (, AnnouncedBlockLength, testing::Values (512, 8192, 1 << 20, INT_MAX),
                          [] (const testing::TestParamInfo<int>& info) { return "frames" + std::to_string (info.param); });
