/*
 * Checks the clean and drive tube chains against references built stage by stage from the same
 * parts. Each input sample is scaled by the oversampling factor, anti-imaged and passed through
 * the stages with fixed gains, then anti-aliased, with factor - 1 zero frames after it. Further
 * tests pin how the host rate clamps the requested index and how onOversamplingChanged alone
 * applies it. They also pin that committed knobs glide only from the next block start, and that
 * batched warm-up, stereo blocks of uneven length and an oversampling change all match
 * frame-by-frame behaviour bit for bit. Chains and references read their tube tables from the same
 * model data.
 */
#include "MQXAllStages.h"
#include "MQXCleanAllStages.h"
#include "TubeModelData.h"

#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <ostream>
#include <vector>

namespace
{
const double pi = 3.14159265358979323846;

// The readers borrow straight from the model data: each segment holds both planes, then the
// two weight sets and the constants, in the order the readers take them.
void wire2D (Tube2TableReaderPCA& reader, int model, float xmin, float xmax, float smin, float smax)
{
    using namespace TubeModelLayout;
    // A model's output and state tables lie in separate segments of one array; the offsets inside
    // each segment are the same for both.
    const float* out = tubeModelData + outputSegment (model);
    const float* st = tubeModelData + stateSegment (model);
    // The first range and count cover the input axis, the second the state axis.
    reader.setTableRange2D (xmin, xmax, inputPoints, smin, smax, statePoints);
    reader.setTablePointers2D (out + pc1Offset, out + w1Offset, out + meanOffset,
                               st + pc1Offset, st + w1Offset, st + meanOffset);
}

// Chains and references are wired with identical ranges, so both read the same table points.
void wireA (Tube2TableReaderPCA& r) { wire2D (r, 0, -40.0f, 40.0f, 0.7f, 1.4f); }
void wireB (Tube2TableReaderPCA& r) { wire2D (r, 1, -150.0f, 150.0f, 0.5f, 1.1f); }
void wireC (Tube2TableReaderPCA& r) { wire2D (r, 2, -60.0f, 60.0f, 1.0f, 2.6f); }
void wireCurve (Tube1TableReader& r)
{
    r.setTableRange1D (-60.0f, 240.0f, TubeModelLayout::curvePoints);
    r.setTablePointer1D (tubeModelData + TubeModelLayout::curveOffset);
}

// Tables and knobs first, then the requested factor and rate, then reset; onOversamplingChanged
// comes last because it is what applies the requested factor.
void prepare (MQXCleanAllStages& chain, float rate, int index, float level)
{
    wireA (chain.getTubeStageA());
    chain.setCleanLevel (level);
    chain.setFactor (index);
    chain.setSampleRate (rate);
    chain.reset();
    chain.onOversamplingChanged();
}

void prepare (MQXAllStages& chain, float rate, int index, float knob)
{
    wireA (chain.getTubeStageA());
    wireB (chain.getTubeStageB());
    wireC (chain.getTubeStageC());
    wireCurve (chain.getTubeCurve());
    chain.setDriveGain (knob);
    chain.setDriveLow (knob);
    chain.setDriveHigh (knob);
    chain.setDriveLevel (knob);
    chain.setFactor (index);
    chain.setSampleRate (rate);
    chain.reset();
    chain.onOversamplingChanged();
}

// The chains rebuilt stage by stage from their description, to check order, gains and the
// zero-stuffed oversampling against.
struct ReferenceBase
{
    OversamplingBase2 os;
    int factor = 1;

    void setUp (float rate, int index)
    {
        os.setSampleRate (rate);
        os.setFactor (index);
        // The requested index is clamped by the rate before coefficients load, as the chains do;
        // factor is then 2 to the active index, e.g. index 2 gives 4 frames per input sample.
        os.clampFactor();
        os.loadCoefficients();
        factor = 1 << os.getActiveIndex();
    }
};

struct CleanReference : ReferenceBase
{
    Tube2TableReaderPCA tube;
    OnePole lowpass, dc;
    MQXPostFirstTubeStage post;
    MQXCleanVolumeStage level;

    CleanReference (float rate, int index, float knob)
    {
        setUp (rate, index);
        const float osRate = os.getOversampledRate();
        wireA (tube);
        // Tube readers get the host rate and the oversampling index, while the one-poles and
        // networks below get the oversampled rate.
        tube.setSampleRate (rate);
        tube.setOversamplingIndex (os.getActiveIndex());
        tube.update();
        lowpass.setSampleRate (osRate);
        lowpass.setCutoff (12656.0f);
        lowpass.update();
        post.setSampleRate (osRate);
        post.update();
        level.setSampleRate (osRate);
        level.setLevel (knob);
        level.update();
        dc.setSampleRate (osRate);
        dc.setCutoff (10.0f);
        dc.update();
    }

    double frame (double x)
    {
        // One oversampled frame: the chain must reproduce exactly this order and these constant
        // gains.
        os.antiImagingMono (&x);
        x *= 1.58;
        tube.processMono (&x);
        lowpass.processMono (&x);
        post.processMono (&x);
        level.processMono (&x);
        dc.processHighpassMono (&x);
        x *= -0.36;
        os.antiAliasingMono (&x);
        return x;
    }

    // Only the level network glides, and prepareRamp on it marks where a block starts.
    void startBlock() { level.prepareRamp(); }
};

struct DriveReference : ReferenceBase
{
    Tube2TableReaderPCA tubeA, tubeB, tubeC;
    Tube1TableReader curve;
    OnePole lp1, lp2, lp3, dc;
    MQXPostFirstTubeStage postA;
    MQXPostSecondTubeStage postB;
    MQXPostThirdTubeStage postC;
    MQXGainStage gain;
    MQXToneStackStage tone;

    DriveReference (float rate, int index, float knob)
    {
        setUp (rate, index);
        const int k = os.getActiveIndex();
        const float osRate = os.getOversampledRate();
        wireA (tubeA);
        wireB (tubeB);
        wireC (tubeC);
        wireCurve (curve);
        for (Tube2TableReaderPCA* t : { &tubeA, &tubeB, &tubeC })
        {
            t->setSampleRate (rate);
            t->setOversamplingIndex (k);
            t->update();
        }
        // Cutoffs in Hz, all applied at the oversampled rate.
        const std::pair<OnePole*, float> poles[] = { { &lp1, 12656.0f }, { &lp2, 1801.0f }, { &lp3, 16000.0f }, { &dc, 10.0f } };
        for (auto [pole, hz] : poles)
        {
            pole->setSampleRate (osRate);
            pole->setCutoff (hz);
            pole->update();
        }
        // Through SZBase pointers, setSampleRate and update reach every network the same way.
        for (SZBase* s : std::initializer_list<SZBase*> { &postA, &postB, &postC, &gain, &tone })
            s->setSampleRate (osRate);
        gain.setGain (knob);
        tone.setLow (knob);
        tone.setHigh (knob);
        tone.setLevel (knob);
        for (SZBase* s : std::initializer_list<SZBase*> { &postA, &postB, &postC, &gain, &tone })
            s->update();
    }

    double frame (double x)
    {
        os.antiImagingMono (&x);
        x *= 1.58;
        tubeA.processMono (&x);
        lp1.processMono (&x);
        postA.processMono (&x);
        gain.processMono (&x);
        tubeB.processMono (&x);
        lp2.processMono (&x);
        postB.processMono (&x);
        tubeC.processMono (&x);
        lp3.processMono (&x);
        postC.processMono (&x);
        curve.processMono (&x);
        tone.processMono (&x);
        dc.processHighpassMono (&x);
        x *= -0.15;
        os.antiAliasingMono (&x);
        return x;
    }

    // Gain and tone are the only gliding stages in the drive chain, so a block start restarts only
    // their ramps.
    void startBlock()
    {
        gain.prepareRamp();
        tone.prepareRamp();
    }
};

template <typename Reference>
std::vector<float> referenceBlock (Reference& ref, const std::vector<float>& input)
{
    std::vector<float> out (input.size());
    ref.startBlock();
    for (size_t i = 0; i < input.size(); ++i)
    {
        // The input is multiplied by factor to make up for the zero frames that follow it; only
        // the first frame's output is kept, and the zero frames run for their effect on filter
        // state, e.g. factor 4 runs 4x, 0, 0, 0.
        out[i] = (float) ref.frame ((double) input[i] * ref.factor);
        for (int j = 1; j < ref.factor; ++j)
            ref.frame (0.0);
    }
    return out;
}

std::vector<float> sine (int n, double hz, double rate, double amplitude)
{
    std::vector<float> s ((size_t) n);
    for (int i = 0; i < n; ++i)
        s[(size_t) i] = (float) (amplitude * std::sin (2.0 * pi * hz * i / rate));
    return s;
}

struct ChainCase
{
    float rate;
    int index;
    float knob;
};

// Lets gtest print a case in failure messages and in SCOPED_TRACE.
std::ostream& operator<< (std::ostream& out, const ChainCase& c)
{
    return out << c.rate << " Hz, index " << c.index << ", knobs " << c.knob;
}

class ChainMatchesStageOrder : public ::testing::TestWithParam<ChainCase> {};

TEST_P (ChainMatchesStageOrder, CleanMonoAndStereo)
{
    const ChainCase c = GetParam();
    MQXCleanAllStages mono, stereo;
    prepare (mono, c.rate, c.index, c.knob);
    prepare (stereo, c.rate, c.index, c.knob);
    CleanReference ref (c.rate, c.index, c.knob);

    const auto input = sine (600, 1000.0, c.rate, 0.5);
    const auto expected = referenceBlock (ref, input);

    auto m = input;
    mono.processBlockMono (m.data(), (int) m.size());
    auto l = input, r = input;
    stereo.processBlockStereo (l.data(), r.data(), (int) l.size());
    // The stereo chain gets the same signal on both sides, so mono, left and right must each equal
    // the one reference bit for bit.
    for (size_t i = 0; i < input.size(); ++i)
    {
        ASSERT_EQ (m[i], expected[i]) << "sample " << i;
        ASSERT_EQ (l[i], expected[i]) << "sample " << i;
        ASSERT_EQ (r[i], expected[i]) << "sample " << i;
    }
}

TEST_P (ChainMatchesStageOrder, DriveMonoAndStereo)
{
    const ChainCase c = GetParam();
    MQXAllStages mono, stereo;
    prepare (mono, c.rate, c.index, c.knob);
    prepare (stereo, c.rate, c.index, c.knob);
    DriveReference ref (c.rate, c.index, c.knob);

    const auto input = sine (600, 1000.0, c.rate, 0.5);
    const auto expected = referenceBlock (ref, input);

    auto m = input;
    mono.processBlockMono (m.data(), (int) m.size());
    auto l = input, r = input;
    stereo.processBlockStereo (l.data(), r.data(), (int) l.size());
    for (size_t i = 0; i < input.size(); ++i)
    {
        ASSERT_EQ (m[i], expected[i]) << "sample " << i;
        ASSERT_EQ (l[i], expected[i]) << "sample " << i;
        ASSERT_EQ (r[i], expected[i]) << "sample " << i;
    }
}

// The 96000 Hz case asks for index 3, which the clamp lowers; the reference clamps the same way,
// so both still agree.
INSTANTIATE_TEST_SUITE_P (Rates, ChainMatchesStageOrder,
                          ::testing::Values (ChainCase { 44100.0f, 0, 0.5f }, ChainCase { 44100.0f, 1, 0.7f },
                                             ChainCase { 48000.0f, 2, 0.3f }, ChainCase { 44100.0f, 3, 0.5f },
                                             ChainCase { 96000.0f, 3, 1.0f }));

TEST (Chains, AreBlockModules)
{
    MQXCleanAllStages clean;
    MQXAllStages drive;
    EXPECT_STREQ (clean.getName(), "FxModuleBase");
    EXPECT_STREQ (drive.getName(), "FxModuleBase");
}

TEST (Chains, RequestedIndexIsLimitedByHostRate)
{
    MQXAllStages drive;
    prepare (drive, 96000.0f, 3, 0.5f);
    // 96000 Hz at index 3 becomes index 2 (96000 x 4 = 384000), and 192000 Hz becomes index 1
    // (192000 x 2 = 384000).
    EXPECT_EQ (drive.getActiveIndex(), 2);
    EXPECT_EQ (drive.getOversampledRate(), 384000.0f);

    MQXCleanAllStages clean;
    prepare (clean, 192000.0f, 3, 0.5f);
    EXPECT_EQ (clean.getActiveIndex(), 1);
}

TEST (Chains, SetFactorAloneChangesNothing)
{
    MQXCleanAllStages clean, twin;
    prepare (clean, 44100.0f, 0, 0.5f);
    prepare (twin, 44100.0f, 0, 0.5f);
    // setFactor only records the request; the active index and the output stay as before.
    clean.setFactor (3);
    EXPECT_EQ (clean.getActiveIndex(), 0);

    auto a = sine (256, 440.0, 44100.0, 0.3), b = a;
    clean.processBlockMono (a.data(), (int) a.size());
    twin.processBlockMono (b.data(), (int) b.size());
    EXPECT_EQ (a, b);

    clean.onOversamplingChanged();
    EXPECT_EQ (clean.getActiveIndex(), 3);
    // After onOversamplingChanged the request applies: 44100 x 2^3 = 352800.
    EXPECT_EQ (clean.getOversampledRate(), 352800.0f);
}

TEST (Chains, IndexOutsideRangeLeavesBlockUntouched)
{
    MQXAllStages drive;
    // An index of 5 lies outside the range, and the chain then leaves the block exactly as it was.
    prepare (drive, 44100.0f, 5, 0.5f);
    const auto input = sine (128, 440.0, 44100.0, 0.3);
    auto block = input;
    drive.processBlockMono (block.data(), (int) block.size());
    EXPECT_EQ (block, input);
}

TEST (Chains, WarmUpFrameRunsTheFramesOfOneSampleWithoutGliding)
{
    // A warm-up frame at index 2 is four frames on (4 x, 0, 0, 0).
    MQXCleanAllStages clean;
    prepare (clean, 48000.0f, 2, 0.5f);
    CleanReference ref (48000.0f, 2, 0.5f);
    for (int i = 0; i < 50; ++i)
    {
        const double x = 0.25 * std::sin (0.1 * i);
        double l = x, r = x;
        clean.processWarmUpFrame (&l, &r);
        // The reference frame runs without startBlock, so the level network has no glide, as in a
        // warm-up frame.
        const double expected = ref.frame (4.0 * x);
        for (int j = 1; j < 4; ++j)
            ref.frame (0.0);
        ASSERT_EQ (l, expected) << i;
        ASSERT_EQ (r, expected) << i;
    }

    // A committed knob waits for the next block start: warm-up frames do not start its glide.
    MQXAllStages committed, untouched;
    prepare (committed, 44100.0f, 0, 0.5f);
    prepare (untouched, 44100.0f, 0, 0.5f);
    committed.setDriveGain (1.0f);
    // Committed but followed only by warm-up frames, so the gain target must stay pending and
    // outputs stay equal.
    committed.commitDriveGain();
    for (int i = 0; i < 2000; ++i)
    {
        double a = 0.3 * std::sin (0.05 * i), b = a, c = a, d = a;
        committed.processWarmUpFrame (&a, &b);
        untouched.processWarmUpFrame (&c, &d);
        ASSERT_EQ (a, c) << i;
    }
    auto x = sine (4096, 300.0, 44100.0, 0.3), y = x;
    committed.processBlockMono (x.data(), (int) x.size());
    untouched.processBlockMono (y.data(), (int) y.size());
    // The first real block starts the pending glide, so the outputs now diverge.
    EXPECT_NE (x, y);
}

// The batched warm-up leaves a chain in the state that as many single warm-up frames on
// zeros leave it in: the blocks that follow come out the same to the bit, in both channels,
// whether the channels' memories matched before (the warm-up then runs one lane and copies
// it) or not.
template <class Chain>
void checkBatchedWarmUp (int index, int numSamples, bool channelsDiffer)
{
    Chain batched, single;
    prepare (batched, 48000.0f, index, 0.7f);
    prepare (single, 48000.0f, index, 0.7f);
    if (channelsDiffer)
    {
        // Different memories in the two channels before the warm-up.
        for (auto* chain : { &batched, &single })
        {
            auto l = sine (300, 440.0, 48000.0, 0.5), r = sine (300, 90.0, 48000.0, 0.1);
            chain->processBlockStereo (l.data(), r.data(), (int) l.size());
        }
    }
    // One batched call must leave the same state as numSamples single warm-up frames on zeros.
    batched.processWarmUp (numSamples);
    for (int i = 0; i < numSamples; ++i)
    {
        double l = 0.0, r = 0.0;
        single.processWarmUpFrame (&l, &r);
    }
    auto l1 = sine (700, 300.0, 48000.0, 0.4), r1 = sine (700, 170.0, 48000.0, 0.2);
    auto l2 = l1, r2 = r1;
    batched.processBlockStereo (l1.data(), r1.data(), (int) l1.size());
    single.processBlockStereo (l2.data(), r2.data(), (int) l2.size());
    EXPECT_EQ (l1, l2) << "index " << index << ", " << numSamples << " samples, channels differ " << channelsDiffer;
    EXPECT_EQ (r1, r2) << "index " << index << ", " << numSamples << " samples, channels differ " << channelsDiffer;
}

TEST (Chains, BatchedWarmUpEqualsSingleWarmUpFrames)
{
    // Covers indices 0 to 3, a single sample, an odd count and a long run, each with matching and
    // differing channel memories.
    for (int index = 0; index < 4; ++index)
        for (int n : { 1, 63, 1000 })
            for (bool channelsDiffer : { false, true })
            {
                checkBatchedWarmUp<MQXCleanAllStages> (index, n, channelsDiffer);
                checkBatchedWarmUp<MQXAllStages> (index, n, channelsDiffer);
            }
}

TEST (Chains, KnobTakesEffectOnlyAfterCommitAndThenGradually)
{
    MQXCleanAllStages clean, twin;
    prepare (clean, 44100.0f, 0, 0.5f);
    prepare (twin, 44100.0f, 0, 0.5f);

    // Set without commit: the next block must be identical to the twin's.
    clean.setCleanLevel (1.0f);
    auto a = sine (1024, 1000.0, 44100.0, 0.3), b = a;
    clean.processBlockMono (a.data(), (int) a.size());
    twin.processBlockMono (b.data(), (int) b.size());
    EXPECT_EQ (a, b);

    clean.commitCleanLevel();
    auto c = sine (4096, 1000.0, 44100.0, 0.3), d = c;
    clean.processBlockMono (c.data(), (int) c.size());
    twin.processBlockMono (d.data(), (int) d.size());

    // The level network glides over 2048 samples at 44.1 kHz: the first samples hardly
    // differ, the samples after the glide differ by the full change of level.
    double early = 0.0, late = 0.0;
    // The first 32 samples fall early in the 2048-sample glide; samples 3000 to 4095 come after it
    // has finished.
    for (int i = 0; i < 32; ++i)
        early = std::max (early, (double) std::fabs (c[(size_t) i] - d[(size_t) i]));
    for (int i = 3000; i < 4096; ++i)
        late = std::max (late, (double) std::fabs (c[(size_t) i] - d[(size_t) i]));
    EXPECT_GT (late, 0.0);
    // Early differences must stay below 2% of the final difference, showing the change arrives
    // gradually.
    EXPECT_LT (early, 0.02 * late);
}

TEST (Chains, OversamplingChangeStartsFromClearedState)
{
    // Two chains with different histories give the same output after an oversampling change.
    MQXAllStages a, b;
    prepare (a, 44100.0f, 0, 0.5f);
    prepare (b, 44100.0f, 0, 0.5f);
    auto noise = sine (2000, 3000.0, 44100.0, 0.9);
    // Only a gets history; b stays fresh.
    a.processBlockMono (noise.data(), (int) noise.size());

    for (MQXAllStages* chain : { &a, &b })
    {
        chain->setFactor (1);
        // After a change of oversampling the state must be cleared, so a's earlier history leaves
        // no trace and both outputs are equal.
        chain->onOversamplingChanged();
    }
    auto x = sine (512, 500.0, 44100.0, 0.2), y = x;
    a.processBlockMono (x.data(), (int) x.size());
    b.processBlockMono (y.data(), (int) y.size());
    EXPECT_EQ (x, y);
}
} // namespace

namespace
{
// Left and right differ, blocks have uneven lengths (some far longer than 512 oversampled
// samples) and knobs glide across them: each channel of the stereo chain must match a
// frame-by-frame reference of its own, bit for bit.
TEST (Chains, StereoChannelsMatchTheirReferencesAcrossBlocksAndGlides)
{
    // At index 3 the 1000-sample block is 8000 oversampled samples, well beyond 512; the
    // single-sample block tests the shortest case.
    const int blockLengths[] = { 1000, 1, 37, 512, 700, 64 };
    for (const ChainCase c : { ChainCase { 44100.0f, 0, 0.2f }, ChainCase { 48000.0f, 1, 0.6f },
                               ChainCase { 96000.0f, 2, 0.4f }, ChainCase { 44100.0f, 3, 0.8f } })
    {
        SCOPED_TRACE (::testing::PrintToString (c));
        MQXAllStages drive;
        prepare (drive, c.rate, c.index, c.knob);
        // The references are mono, so each channel gets its own reference to keep its own history.
        DriveReference refLeft (c.rate, c.index, c.knob), refRight (c.rate, c.index, c.knob);
        MQXCleanAllStages clean;
        prepare (clean, c.rate, c.index, c.knob);
        CleanReference cleanLeft (c.rate, c.index, c.knob), cleanRight (c.rate, c.index, c.knob);

        const auto loud = sine (2400, 220.0, c.rate, 3.0);
        const auto quiet = sine (2400, 3100.0, c.rate, 0.05);
        size_t start = 0;
        for (int b = 0; b < 6; ++b)
        {
            const size_t n = (size_t) blockLengths[b];
            std::vector<float> inLeft (loud.begin() + (long) start, loud.begin() + (long) (start + n));
            std::vector<float> inRight (quiet.begin() + (long) start, quiet.begin() + (long) (start + n));
            start += n;

            // Each referenceBlock call starts with startBlock, matching the block start of the
            // chain's next stereo call.
            const auto expectLeft = referenceBlock (refLeft, inLeft);
            const auto expectRight = referenceBlock (refRight, inRight);
            const auto expectCleanLeft = referenceBlock (cleanLeft, inLeft);
            const auto expectCleanRight = referenceBlock (cleanRight, inRight);
            auto l = inLeft, r = inRight;
            drive.processBlockStereo (l.data(), r.data(), (int) n);
            auto cl = inLeft, cr = inRight;
            clean.processBlockStereo (cl.data(), cr.data(), (int) n);
            for (size_t i = 0; i < n; ++i)
            {
                ASSERT_EQ (l[i], expectLeft[i]) << "block " << b << " sample " << i;
                ASSERT_EQ (r[i], expectRight[i]) << "block " << b << " sample " << i;
                ASSERT_EQ (cl[i], expectCleanLeft[i]) << "block " << b << " sample " << i;
                ASSERT_EQ (cr[i], expectCleanRight[i]) << "block " << b << " sample " << i;
            }

            // A knob move between blocks: it glides from the next block on.
            const float knob = 0.1f + 0.15f * (float) b;
            drive.setDriveGain (knob);
            drive.commitDriveGain();
            drive.setDriveHigh (1.0f - knob);
            // Only the high knob moved among the tone controls, so only tone.setHigh is mirrored
            // in the references.
            drive.commitTone();
            clean.setCleanLevel (knob);
            clean.commitCleanLevel();
            for (DriveReference* ref : { &refLeft, &refRight })
            {
                ref->gain.setGain (knob);
                // update gives the reference new targets, which its startBlock in the next
                // referenceBlock turns into a glide, the same timing the chain follows after
                // commit.
                ref->gain.update();
                ref->tone.setHigh (1.0f - knob);
                ref->tone.update();
            }
            for (CleanReference* ref : { &cleanLeft, &cleanRight })
            {
                ref->level.setLevel (knob);
                ref->level.update();
            }
        }
    }
}
}
