// The process routine allocates nothing once it has seen a block size, while every parameter
// is automated between the blocks.

#include "AudioThreadCallCounter.h"
#include "E2eSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

namespace
{
const std::vector<std::string> knobs { "ZBQX_000010", "ZBQX_000200", "ZBQX_000300", "ZBQX_000400",
                                       "ZBQX_000500", "ZBQX_000600", "ZBQX_000800" };

// Automation as a host plays it between blocks. Every knob moves at every block; the switches
// hold each setting for a step long enough for their fades to finish (three transition
// lengths at 48 kHz), so the window sees whole channel switches, oversampling changes, fades
// to off that end, fades back on and bypass changes.
void automate (EffectInstance& instance, int blockSize, int block)
{
    const int blocksPerStep = std::max (4, (3 * 2048 + blockSize - 1) / blockSize);
    const int step = block / blocksPerStep;

    for (size_t k = 0; k < knobs.size(); ++k)
        ASSERT_EQ (instance.setParameter (knobs[k], 0.5 + 0.45 * std::sin (0.37 * block + (double) k)), 0);

    ASSERT_EQ (instance.setParameter ("ZBQX_000100", (step / 2) % 2), 0);
    ASSERT_EQ (instance.setParameter ("ZBQX_000810", ((step / 3) % 4) / 3.0), 0);
    ASSERT_EQ (instance.setParameter ("ZBQX_000000", step % 5 == 3 ? 0.0 : 1.0), 0);
    ASSERT_EQ (instance.setParameter ("MasterBypassID", step % 7 == 5 ? 1.0 : 0.0), 0);
}
}

TEST (ProcessAllocation, CounterSeesAllocationsInsideTheLibrary)
{
    ZBQX_SKIP_WITHOUT_COUNTER();

    e2e::LoadedEffect effect (48000.0, 2);
    ASSERT_NE (effect.instance, nullptr);

    // Sizing a chunk makes the plug-in serialise its state: library code only, straight
    // through its interface, with no host code in between.
    AAX_CTypeID id = 0;
    ASSERT_EQ (effect.instance->effect().GetChunkIDFromIndex (0, &id), 0);
    uint32_t size = 0;
    audioThreadCalls::start();
    const auto result = effect.instance->effect().GetChunkSize (id, &size);
    const auto count = audioThreadCalls::stop().allocations();
    ASSERT_EQ (result, 0);
    EXPECT_GT (size, 0u);
    EXPECT_GT (count, 0u);

    // Only the counting thread is counted.
    std::thread other ([] { delete new std::string (200, 'x'); });
    audioThreadCalls::start();
    other.join();
    EXPECT_EQ (audioThreadCalls::stop().allocations(), 0u);
}

class ProcessAllocationModes : public testing::TestWithParam<bool>
{
};

TEST_P (ProcessAllocationModes, NothingAfterTheFirstBlockOfASize)
{
    ZBQX_SKIP_WITHOUT_COUNTER();

    const bool offline = GetParam();
    e2e::LoadedEffect effect (48000.0, 2);
    ASSERT_NE (effect.instance, nullptr);
    auto& instance = *effect.instance;
    ASSERT_EQ (instance.setOffline (offline), 0);

    const int longest = 4096;
    const auto input = e2e::testSignal (2, longest * 8, 48000.0);
    juce::AudioBuffer<float> output (2, longest);
    float* out[] = { output.getWritePointer (0), output.getWritePointer (1) };

    for (const int blockSize : { 64, 512, 4096 })
    {
        size_t allocations = 0, firstSize = 0, firstBlockAllocations = 0;
        int firstAt = -1;
        float loudest = 0.0f;
        bool finite = true;

        for (int block = 0; block <= 1000; ++block)
        {
            automate (instance, blockSize, block);

            if (HasFatalFailure())
                return;

            const int start = (block * blockSize) % (input.getNumSamples() - blockSize);
            const float* in[] = { input.getReadPointer (0, start), input.getReadPointer (1, start) };

            // Everything the host does for a block stays outside the count.
            instance.prepareBlock();
            audioThreadCalls::start();
            instance.processRoutine (in, out, blockSize);
            const auto counts = audioThreadCalls::stop();
            const auto n = counts.allocations();

            // Block 0 is the first at this size and may prepare.
            if (block == 0)
                firstBlockAllocations = n;
            else
            {
                if (n > 0 && firstAt < 0)
                {
                    firstAt = block;
                    firstSize = counts.firstAllocationSize;
                }

                allocations += n;
            }

            for (int c = 0; c < 2; ++c)
            {
                loudest = std::max (loudest, output.getMagnitude (c, 0, blockSize));
                finite = finite && std::isfinite (output.getRMSLevel (c, 0, blockSize));
            }
        }

        // A block longer than every earlier one makes the routine prepare again: the counter
        // sees the routine's own allocations.
        if (blockSize > 64)
        {
            EXPECT_GT (firstBlockAllocations, 0u) << "block size " << blockSize;
        }

        EXPECT_EQ (allocations, 0u) << "block size " << blockSize << ": first at block " << firstAt
                                    << ", " << firstSize << " bytes";
        EXPECT_TRUE (finite) << "block size " << blockSize;
        EXPECT_GT (loudest, 1e-3f) << "block size " << blockSize;
    }

    // The automation reached the effect.
    EXPECT_NEAR (instance.parameterValue ("ZBQX_000300"), 0.5 + 0.45 * std::sin (0.37 * 1000 + 2.0), 1e-3);
}

INSTANTIATE_TEST_SUITE_P (, ProcessAllocationModes, testing::Values (false, true),
                          [] (const testing::TestParamInfo<bool>& info) { return info.param ? "Offline" : "RealTime"; });
