// The VST3 client's audio thread at every block size of the table, with the host's changes
// (knobs, the channel, the factor, the program) arriving inside the process call: it calls
// nothing the counter's plug-in host policy counts.

#include "AudioThreadCallCounter.h"
#include "BlockSizeTable.h"
#include "Vst3Host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace
{
#if ! ZBQX_CALLS_INTERPOSED
#define ZBQX_SKIP_WITHOUT_COUNTER() GTEST_SKIP() << "the sanitizer runtime owns malloc and the locks: calls cannot be counted"
#else
#define ZBQX_SKIP_WITHOUT_COUNTER() (void) 0
#endif

constexpr double rate = 48000.0;

class Vst3BlockSizes : public testing::TestWithParam<BlockSizeCase>
{
};
} // namespace

TEST_P (Vst3BlockSizes, ChangesInTheProcessCallNothing)
{
    ZBQX_SKIP_WITHOUT_COUNTER();

    const auto& sizes = GetParam();
    Vst3Host vst3 (ZBQX_VST3_BUNDLE);
    ASSERT_TRUE (vst3.ok()) << vst3.error();
    std::string reason;
    auto instance = vst3.instantiate (rate, sizes.announced, false, reason);
    ASSERT_NE (instance, nullptr) << reason;

    audioThreadCalls::Counts counts;
    int firstBlock = -1, blocks = 0;
    std::string firstCalls;
    float loudest = 0.0f;
    bool finite = true, sent = true;

    std::thread audio ([&]
    {
        std::vector<float> inL ((size_t) sizes.announced), inR ((size_t) sizes.announced),
            outL ((size_t) sizes.announced), outR ((size_t) sizes.announced);
        const float* in[] = { inL.data(), inR.data() };
        float* out[] = { outL.data(), outR.data() };
        const auto start = std::chrono::steady_clock::now();
        long done = 0;

        // Three quarters of a second: a channel switch, a factor, a program change.
        for (int block = 0; done < 36000; ++block)
        {
            const int n = std::min (sizes.size (block), sizes.announced);
            for (int i = 0; i < n; ++i)
            {
                const double t = (double) (done + i) / rate;
                inL[(size_t) i] = (float) (0.3 * std::sin (2.0 * M_PI * 110.0 * t));
                inR[(size_t) i] = (float) (0.3 * std::sin (2.0 * M_PI * 165.0 * t));
            }

            audioThreadCalls::start (audioThreadCalls::Policy::pluginHost);
            sent = instance->setParameter ("driveGain", 0.5 + 0.4 * std::sin (0.05 * block)) && sent;
            sent = instance->setParameter ("inputVol", 0.5 + 0.2 * std::sin (0.03 * block)) && sent;
            if (done < 4800 && done + n >= 4800)
                sent = instance->setParameter ("channelType", 1.0) && sent;
            if (done < 9600 && done + n >= 9600)
                sent = instance->setParameter ("oversampling", 2.0 / 3.0) && sent;
            if (done < 19200 && done + n >= 19200)
                sent = instance->setProgram (3) && sent;
            instance->process (in, out, n);
            const auto blockCounts = audioThreadCalls::stop();

            if (blockCounts.total() > 0 && firstBlock < 0)
            {
                firstBlock = block;
                firstCalls = blockCounts.describe();
            }
            counts += blockCounts;
            for (const auto* channel : out)
                for (int i = 0; i < n; ++i)
                {
                    finite = finite && std::isfinite (channel[i]);
                    loudest = std::max (loudest, std::abs (channel[i]));
                }

            // At a device's pace, so that the amp model's worker comes round as it would.
            done += n;
            ++blocks;
            std::this_thread::sleep_until (start + std::chrono::microseconds (done * 1000000 / (long) rate));
        }
    });
    audio.join();

    // What counts apart, for the README's figures.
    std::printf ("[ counted  ] %s: %d blocks, %zu calls, %zu framework locks taken without waiting\n", sizes.name, blocks,
                 counts.total(), counts.frameworkLocks);

    EXPECT_TRUE (sent);
    EXPECT_EQ (counts.total(), 0u) << counts.describe() << " (first at block " << firstBlock << ": " << firstCalls << ")";
    EXPECT_EQ (counts.frameworkLocks, counts.frameworkUnlocks);
    EXPECT_TRUE (finite);
    EXPECT_GT (loudest, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P (, Vst3BlockSizes, testing::ValuesIn (blockSizeCases),
                          [] (const testing::TestParamInfo<BlockSizeCase>& info) { return std::string (info.param.name); });
