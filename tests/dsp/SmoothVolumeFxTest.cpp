/*
 * Tests SmoothVolumeFx, a gain ramp that scales blocks in place; feeding blocks of 1.0 makes each
 * output sample equal to the gain applied there. The helper rampFromOneToZero relies on the first
 * target after construction being taken at once, so the gain starts at 1, and then asks for 0.
 * Ramp length, linear shape, restarts on a new target, reset, jumpToTarget and stereo sharing are
 * then read straight off the output. The parameterised suite ties ramp length to sample rate,
 * including the switch between 34049 and 34050 Hz.
 */
#include "SmoothVolumeFx.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
std::vector<float> ones (int n) { return std::vector<float> (n, 1.0f); }

// A ramp at `rate` whose gain stands at 1 and was just asked for 0.
void rampFromOneToZero (SmoothVolumeFx& ramp, float rate)
{
    ramp.setSampleRate (rate);
    ramp.setTargetGain (1.0f);
    auto block = ones (16);
    // Processing once lets the first target land as an immediate jump, so the ramp to 0 that
    // follows starts from exactly 1.
    ramp.processBlockMono (block.data(), 16);
    ramp.setTargetGain (0.0f);
}
} // namespace

struct RampLengthCase
{
    float rate;
    int length;
};

class SmoothVolumeRampLength : public ::testing::TestWithParam<RampLengthCase>
{
};

TEST_P (SmoothVolumeRampLength, LandsExactlyOnTargetAfterRampLength)
{
    const auto [rate, length] = GetParam();
    SmoothVolumeFx ramp;
    rampFromOneToZero (ramp, rate);
    auto block = ones (9000);
    ramp.processBlockMono (block.data(), (int) block.size());

    // The first sample already takes one step, 1 - 1/length: at 32000 Hz that is 1 - 1/1024 ≈
    // 0.99902.
    EXPECT_EQ (block[0], 1.0f - 1.0f / (float) length);
    // Sample length-2 must still be above 0 and sample length-1, the length-th one, exactly 0, so
    // the ramp ends on its last step with no remainder.
    EXPECT_GT (block[(size_t) length - 2], 0.0f);
    for (size_t i = (size_t) length - 1; i < block.size(); ++i)
        ASSERT_EQ (block[i], 0.0f) << "sample " << i;
}

// The ramp length doubles across rate bands: 1024 up to 34049 Hz, 2048 from 34050 through 48000
// Hz, 4096 at 68000 and 96000 Hz, 8192 at 136000 and 192000 Hz.
INSTANTIATE_TEST_SUITE_P (Rates, SmoothVolumeRampLength,
                          ::testing::Values (RampLengthCase { 32000.0f, 1024 }, RampLengthCase { 34049.0f, 1024 },
                                             RampLengthCase { 34050.0f, 2048 }, RampLengthCase { 48000.0f, 2048 },
                                             RampLengthCase { 68000.0f, 4096 }, RampLengthCase { 96000.0f, 4096 },
                                             RampLengthCase { 136000.0f, 8192 }, RampLengthCase { 192000.0f, 8192 }));

TEST (SmoothVolumeFx, DefaultsBeforeAnyRate)
{
    SmoothVolumeFx ramp;
    EXPECT_EQ (ramp.getSampleRate(), 44100.0f);
    EXPECT_EQ (std::string (ramp.getName()), "FxModuleBase");

    // Without a rate the ramp is 2048 samples long.
    ramp.setTargetGain (1.0f);
    auto block = ones (4);
    ramp.processBlockMono (block.data(), 4);
    ramp.setTargetGain (0.0f);
    auto next = ones (2048);
    ramp.processBlockMono (next.data(), 2048);
    // Index 2047 is the 2048th sample after the new target.
    EXPECT_GT (next[2046], 0.0f);
    EXPECT_EQ (next[2047], 0.0f);
}

TEST (SmoothVolumeFx, FirstRampStartJumpsToTarget)
{
    SmoothVolumeFx ramp;
    ramp.setSampleRate (48000.0f);
    ramp.setTargetGain (1.0f);
    auto block = ones (64);
    // The first target after construction is applied from the first sample rather than ramped
    // toward.
    ramp.processBlockMono (block.data(), 64);
    for (float s : block)
        ASSERT_EQ (s, 1.0f);
}

TEST (SmoothVolumeFx, ResetArmsTheJumpAgain)
{
    SmoothVolumeFx ramp;
    rampFromOneToZero (ramp, 48000.0f);
    // reset re-arms that immediate jump, so 0.5 applies from the first sample although a ramp to 0
    // was under way.
    ramp.reset();
    ramp.setTargetGain (0.5f);
    auto block = ones (8);
    ramp.processBlockMono (block.data(), 8);
    for (float s : block)
        ASSERT_EQ (s, 0.5f);
}

TEST (SmoothVolumeFx, RampIsLinearAndEndsOnSample2048)
{
    SmoothVolumeFx ramp;
    rampFromOneToZero (ramp, 48000.0f);
    auto block = ones (3000);
    ramp.processBlockMono (block.data(), 3000);
    EXPECT_EQ (block[0], 1.0f - 1.0f / 2048.0f);
    // Each sample i sits at 1 - (i + 1)/2048, so i = 1023 gives 0.5.
    for (int i = 0; i < 2047; ++i)
        ASSERT_NEAR (block[(size_t) i], 1.0 - (i + 1) / 2048.0, 1e-5) << i;
    for (size_t i = 2047; i < block.size(); ++i)
        ASSERT_EQ (block[i], 0.0f);
}

TEST (SmoothVolumeFx, TargetChangedMidRampStartsFullRampFromGainReached)
{
    SmoothVolumeFx ramp;
    rampFromOneToZero (ramp, 48000.0f);
    auto first = ones (1000);
    ramp.processBlockMono (first.data(), 1000);
    const float reached = first.back();
    // After 1000 of the 2048 steps the gain is 1 - 1000/2048 ≈ 0.5117.
    EXPECT_NEAR (reached, 1.0f - 1000.0f / 2048.0f, 1e-5f);

    ramp.setTargetGain (1.0f);
    auto second = ones (2100);
    ramp.processBlockMono (second.data(), 2100);
    // A new target restarts a full-length ramp from the reached gain, so the step shrinks to (1 -
    // 0.5117)/2048 ≈ 0.000238 and 1 is still reached at sample 2047.
    const float step = (1.0f - reached) / 2048.0f;
    EXPECT_NEAR (second[0], reached + step, 1e-6f);
    EXPECT_NEAR (second[1000], reached + 1001.0f * step, 1e-5f);
    EXPECT_LT (second[2046], 1.0f);
    for (size_t i = 2047; i < second.size(); ++i)
        ASSERT_EQ (second[i], 1.0f);
}

TEST (SmoothVolumeFx, UnchangedTargetDoesNotRestartRampAtNextBlock)
{
    SmoothVolumeFx ramp;
    rampFromOneToZero (ramp, 48000.0f);
    auto a = ones (1024);
    auto b = ones (1024);
    ramp.processBlockMono (a.data(), 1024);
    // The second block continues the same ramp: 1024 + 1024 samples, so b[1023] is overall sample
    // 2047, the first at 0.
    ramp.processBlockMono (b.data(), 1024);
    EXPECT_GT (b[1022], 0.0f);
    EXPECT_EQ (b[1023], 0.0f);
}

TEST (SmoothVolumeFx, JumpToTargetEndsRampAtOnce)
{
    SmoothVolumeFx ramp;
    rampFromOneToZero (ramp, 48000.0f);
    ramp.setTargetGain (0.25f);
    // jumpToTarget ends the ramp in progress, so 0.25 holds from the first sample.
    ramp.jumpToTarget();
    auto block = ones (512);
    ramp.processBlockMono (block.data(), 512);
    for (float s : block)
        ASSERT_EQ (s, 0.25f);
}

TEST (SmoothVolumeFx, StereoAppliesOneGainToBothChannels)
{
    SmoothVolumeFx ramp;
    rampFromOneToZero (ramp, 48000.0f);
    std::vector<float> left (2100, 1.0f), right (2100, -0.5f);
    ramp.processBlockStereo (left.data(), right.data(), 2100);
    EXPECT_EQ (left[0], 1.0f - 1.0f / 2048.0f);
    for (size_t i = 0; i < left.size(); ++i)
        ASSERT_EQ (right[i], -0.5f * left[i]) << i;
    EXPECT_EQ (left[2047], 0.0f);
}
