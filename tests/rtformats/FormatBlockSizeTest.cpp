// The VST3 client's and the LV2 plug-ins' audio thread at every block size of the table, with
// the host's changes (knobs, the channel, the factor, the program) arriving inside the process
// call: it calls nothing the counter's plug-in host policy counts.

#include "AudioThreadCallCounter.h"
#include "BlockSizeTable.h"
#include "Lv2Host.h"
#include "Vst3Host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace
{
constexpr double rate = 48000.0;

// What one block of the run sends: the position in frames and the block's length, then
// whether every change was taken.
using Changes = std::function<bool (int block, long done, int n)>;
using Process = std::function<void (const float* const*, float* const*, int)>;

// Three quarters of a second at the case's block sizes, on a thread of its own at a device's
// pace: the changes and the process call of each block are counted.
void expectNothingCalledAtEveryBlock (const BlockSizeCase& sizes, int channels, const Changes& changes, const Process& process)
{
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
            sent = changes (block, done, n) && sent;
            process (in, out, n);
            const auto blockCounts = audioThreadCalls::stop();

            if (blockCounts.total() > 0 && firstBlock < 0)
            {
                firstBlock = block;
                firstCalls = blockCounts.describe();
            }
            counts += blockCounts;
            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < n; ++i)
                {
                    finite = finite && std::isfinite (out[c][i]);
                    loudest = std::max (loudest, std::abs (out[c][i]));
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

// Whether the block that starts at `done` and lasts n frames crosses the frame given.
bool crosses (long done, int n, long frame) { return done < frame && done + n >= frame; }

class Vst3BlockSizes : public testing::TestWithParam<BlockSizeCase>
{
};

class Lv2BlockSizes : public testing::TestWithParam<std::tuple<BlockSizeCase, bool>>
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

    expectNothingCalledAtEveryBlock (sizes, 2, [&] (int block, long done, int n)
    {
        bool sent = instance->setParameter ("driveGain", 0.5 + 0.4 * std::sin (0.05 * block));
        sent = instance->setParameter ("inputVol", 0.5 + 0.2 * std::sin (0.03 * block)) && sent;
        if (crosses (done, n, 4800))
            sent = instance->setParameter ("channelType", 1.0) && sent;
        if (crosses (done, n, 9600))
            sent = instance->setParameter ("oversampling", 2.0 / 3.0) && sent;
        if (crosses (done, n, 19200))
            sent = instance->setProgram (3) && sent;
        return sent;
    }, [&] (const float* const* in, float* const* out, int n) { instance->process (in, out, n); });
}

// The LV2 plug-ins, stereo and mono, told the case's maximum (at 4096, no options: the
// plug-in's own maximum), with the controls moving on their ports; several controls moving in
// one block stand in for the program change, which LV2 has not in the run.
TEST_P (Lv2BlockSizes, ChangesInTheRunCallNothing)
{
    ZBQX_SKIP_WITHOUT_COUNTER();

    const auto& [sizes, mono] = GetParam();
    Lv2Host lv2 (ZBQX_LV2_BUNDLE, mono ? ZBQX_LV2_URI "#mono" : ZBQX_LV2_URI);
    ASSERT_TRUE (lv2.ok()) << lv2.error();
    std::string reason;
    auto instance = lv2.instantiate (rate, sizes.announced, reason, sizes.announced != 4096);
    ASSERT_NE (instance, nullptr) << reason;

    expectNothingCalledAtEveryBlock (sizes, mono ? 1 : 2, [&] (int block, long done, int n)
    {
        bool sent = instance->setControl ("driveGain", (float) (0.5 + 0.4 * std::sin (0.05 * block)));
        sent = instance->setControl ("inputVol", (float) (0.5 + 0.2 * std::sin (0.03 * block))) && sent;
        if (crosses (done, n, 4800))
            sent = instance->setControl ("channelType", 0.0f) && sent;
        if (crosses (done, n, 9600))
            sent = instance->setControl ("oversampling", 2.0f) && sent;
        if (crosses (done, n, 19200))
        {
            sent = instance->setControl ("channelType", 1.0f) && sent;
            sent = instance->setControl ("oversampling", 0.0f) && sent;
            sent = instance->setControl ("driveLevel", 0.6f) && sent;
        }
        return sent;
    }, [&] (const float* const* in, float* const* out, int n) { instance->run (in, out, n); });
}

INSTANTIATE_TEST_SUITE_P (, Vst3BlockSizes, testing::ValuesIn (blockSizeCases),
                          [] (const testing::TestParamInfo<BlockSizeCase>& info) { return std::string (info.param.name); });

INSTANTIATE_TEST_SUITE_P (, Lv2BlockSizes, testing::Combine (testing::ValuesIn (blockSizeCases), testing::Bool()),
                          [] (const testing::TestParamInfo<std::tuple<BlockSizeCase, bool>>& info)
                          { return std::string (std::get<0> (info.param).name) + (std::get<1> (info.param) ? "_mono" : "_stereo"); });
