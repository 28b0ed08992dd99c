#include "MQXPreamp.h"
#include "OversamplingAlignment.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <array>
#include <chrono>
#include <cmath>
#include <memory>
#include <ostream>
#include <thread>
#include <vector>

namespace
{
const double pi = 3.14159265358979323846;

using Values = std::array<float, MQXPreamp::numParams>;

Values defaults()
{
    // On, input 0.5, Clean, knobs 0.5, fully wet, 1x.
    return { 1.0f, 0.5f, 0.0f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 1.0f, 0.0f };
}

// The processor's full push.
void push (MQXPreamp& p, float rate, int blockSize, const Values& v)
{
    p.setSampleRate (rate);
    p.setBlockSize (blockSize, true);
    p.reset();
    for (int i = 0; i < MQXPreamp::numParams; ++i)
        p.setParameter (i, v[(size_t) i]);
    p.applyAllParameters();
}

std::unique_ptr<MQXPreamp> makePreamp (float rate, int blockSize, const Values& v)
{
    auto p = std::make_unique<MQXPreamp>();
    push (*p, rate, blockSize, v);
    return p;
}

std::vector<float> sine (int n, double hz, double rate, double amplitude, int offset = 0)
{
    std::vector<float> s ((size_t) n);
    for (int i = 0; i < n; ++i)
        s[(size_t) i] = (float) (amplitude * std::sin (2.0 * pi * hz * (i + offset) / rate));
    return s;
}

void run (MQXPreamp& p, std::vector<float>& block) { p.processBlockMono (block.data(), (int) block.size()); }

// Runs one-sample blocks of a sine until the state leaves `state`; returns how many it took.
int samplesWhile (MQXPreamp& p, FadeState state, int limit)
{
    int n = 0;
    while (p.getFadeState() == state && n < limit)
    {
        float x = 0.25f * (float) std::sin (0.01 * n);
        p.processBlockMono (&x, 1);
        ++n;
    }
    return n;
}

// Real time: what is heavy waits for the worker. Runs it until done() holds (at most 5 s),
// then stops it again, so a test decides when the worker comes round.
template <typename Done>
bool letWorkerRun (MQXPreamp& p, Done&& done)
{
    p.startWorker();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (5);
    while (! done() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    p.stopWorker();
    return done();
}

//==============================================================================
TEST (MQXPreamp, NameAndParameterTable)
{
    MQXPreamp p;
    EXPECT_STREQ (p.getName(), "MQXPreamp");
    EXPECT_EQ (p.getNumParameters(), 10);

    const char* names[] = { "OnBypass", "InputVolume", "ChannelType", "CleanLevel", "DriveGain",
                            "DriveLow", "DriveHigh", "DriveLevel", "DryWet", "Oversampling" };
    const Values d = defaults();
    for (int i = 0; i < 10; ++i)
    {
        EXPECT_STREQ (p.getParameterName (i), names[i]);
        EXPECT_EQ (p.getDefaultParameter (i), d[(size_t) i]);
        EXPECT_EQ (p.getParameter (i), d[(size_t) i]);
    }
    EXPECT_STREQ (p.getParameterName (10), "");
    EXPECT_STREQ (p.getParameterName (-1), "");
    EXPECT_EQ (p.getDefaultParameter (10), 0.0f);

    p.setParameter (10, 0.3f);
    p.setParameter (-1, 0.3f);
    p.commitParameter (10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ (p.getParameter (i), d[(size_t) i]);
}

struct RateLengths
{
    float rate;
    int onOff, silence, warmUp, crossfade;
};

std::ostream& operator<< (std::ostream& out, const RateLengths& c) { return out << c.rate << " Hz"; }

class MQXPreampLengths : public ::testing::TestWithParam<RateLengths> {};

TEST_P (MQXPreampLengths, AreCountedInHostSamples)
{
    const RateLengths c = GetParam();
    EXPECT_EQ (MQXPreamp::onOffFadeLength (c.rate), c.onOff);
    EXPECT_EQ (MQXPreamp::silenceFadeLength (c.rate), c.silence);
    EXPECT_EQ (MQXPreamp::warmUpLength (c.rate), c.warmUp);
    EXPECT_EQ (MQXPreamp::crossfadeLength (c.rate), c.crossfade);
}

TEST_P (MQXPreampLengths, FadesLastTheirLength)
{
    const RateLengths c = GetParam();
    Values v = defaults();
    v[0] = 0.0f;
    auto p = makePreamp (c.rate, 64, v);
    ASSERT_EQ (p->getFadeState(), FadeState::Off);

    // Switching on: the wet gain climbs by 1/length per sample, then the state is On.
    p->setParameter (0, 1.0f);
    p->commitParameter (0);
    const int fadeIn = samplesWhile (*p, FadeState::Off, 10);
    EXPECT_EQ (fadeIn, 1);
    EXPECT_EQ (p->getFadeLength(), c.onOff);
    const int rest = samplesWhile (*p, FadeState::FadeInFromDry, 100000);
    EXPECT_NEAR (rest + 1, c.onOff + 1, 2);
    EXPECT_EQ (p->getFadeState(), FadeState::On);

    // An oversampling change fades to silence over a quarter second.
    p->setParameter (9, 1.0f);
    p->commitParameter (9);
    samplesWhile (*p, FadeState::On, 10);
    EXPECT_EQ (p->getFadeState(), FadeState::FadeOutToSilence);
    EXPECT_EQ (p->getFadeLength(), c.silence);
    const int toSilence = samplesWhile (*p, FadeState::FadeOutToSilence, 1000000);
    EXPECT_NEAR (toSilence, c.silence + 1, 3);
    EXPECT_EQ (p->getFadeState(), FadeState::Silent);
}

TEST_P (MQXPreampLengths, ChannelCrossfadeLength)
{
    const RateLengths c = GetParam();
    auto p = makePreamp (c.rate, 64, defaults());
    p->setParameter (2, 1.0f);
    p->commitParameter (2);

    int n = 0;
    float x = 0.1f;
    p->processBlockMono (&x, 1);
    ++n;
    EXPECT_TRUE (p->isCrossfadeRunning());
    EXPECT_EQ (p->getFadeLength(), c.crossfade);
    while (p->isCrossfadeRunning() && n < 100000)
    {
        x = 0.1f;
        p->processBlockMono (&x, 1);
        ++n;
    }
    // Sample 0 is the old chain alone, sample `length` the new one alone.
    EXPECT_EQ (n, c.crossfade + 1);
    EXPECT_EQ (p->getPlayingChannel(), 1);
}

INSTANTIATE_TEST_SUITE_P (Rates, MQXPreampLengths,
                          ::testing::Values (RateLengths { 44100.0f, 198, 11025, 15435, 2048 },
                                             RateLengths { 48000.0f, 215, 12000, 16800, 2048 },
                                             RateLengths { 96000.0f, 431, 24000, 33600, 4096 }));

TEST (MQXPreamp, CrossfadeGainsAreSampleExactAt48k)
{
    // p switches from Clean to Drive; clean keeps playing Clean on the same input; drive
    // plays Drive from a fresh preparation and warm-up, which is the state p's Drive chain
    // is switched in with.
    const Values v = defaults();
    Values driveValues = v;
    driveValues[2] = 1.0f;
    auto p = makePreamp (48000.0f, 4096, v);
    auto clean = makePreamp (48000.0f, 4096, v);
    auto drive = makePreamp (48000.0f, 4096, driveValues);

    auto before = sine (1000, 220.0, 48000.0, 0.5);
    auto b2 = before;
    run (*p, before);
    run (*clean, b2);

    p->setParameter (2, 1.0f);
    p->commitParameter (2);
    EXPECT_EQ (p->getPlayingChannel(), 0);

    const auto input = sine (4096, 220.0, 48000.0, 0.5, 1000);
    auto out = input, oldChain = input, newChain = input;
    run (*p, out);
    run (*clean, oldChain);
    run (*drive, newChain);

    for (int k = 0; k <= 2048; ++k)
    {
        const float g = (float) k / 2048.0f;
        const float expected = g * newChain[(size_t) k] + (1.0f - g) * oldChain[(size_t) k];
        ASSERT_EQ (out[(size_t) k], expected) << "sample " << k;
    }
    EXPECT_EQ (out[0], oldChain[0]);
    EXPECT_EQ (out[2048], newChain[2048]);
    for (size_t k = 2049; k < out.size(); ++k)
        ASSERT_EQ (out[k], newChain[k]) << "sample " << k;
    EXPECT_FALSE (p->isCrossfadeRunning());
    EXPECT_EQ (p->getPlayingChannel(), 1);

    // From now on only Drive is heard.
    auto next = sine (512, 220.0, 48000.0, 0.5, 5096), nextDrive = next;
    run (*p, next);
    run (*drive, nextDrive);
    EXPECT_EQ (next, nextDrive);
}

TEST (MQXPreamp, SwitchBackDuringCrossfadeTurnsItRoundWhereItStands)
{
    // As in CrossfadeGainsAreSampleExactAt48k: clean and drive are what p's two chains play.
    const Values v = defaults();
    Values driveValues = v;
    driveValues[2] = 1.0f;
    auto p = makePreamp (48000.0f, 512, v);
    auto clean = makePreamp (48000.0f, 512, v);
    auto drive = makePreamp (48000.0f, 512, driveValues);

    p->setParameter (2, 1.0f);
    p->commitParameter (2);
    auto a = sine (512, 330.0, 48000.0, 0.4), a2 = a, a3 = a;
    run (*p, a);
    run (*clean, a2);
    run (*drive, a3);
    ASSERT_TRUE (p->isCrossfadeRunning());

    // Back to Clean a quarter of the way: Drive leaves from a quarter, Clean comes back from
    // three quarters, sample by sample; neither chain is re-prepared.
    p->setParameter (2, 0.0f);
    p->commitParameter (2);
    auto b = sine (1024, 330.0, 48000.0, 0.4, 512), cleanOut = b, driveOut = b;
    run (*p, b);
    run (*clean, cleanOut);
    run (*drive, driveOut);

    const float step = 1.0f / 2048.0f;
    float back = 0.75f, away = 0.25f;
    for (size_t k = 0; k < b.size(); ++k)
    {
        ASSERT_EQ (b[k], back * cleanOut[k] + away * driveOut[k]) << "sample " << k;
        if (away > 0.0f)
        {
            back += step;
            away -= step;
        }
        else
        {
            back = 1.0f;
            away = 0.0f;
        }
    }
    EXPECT_EQ (b[512], cleanOut[512]);
    EXPECT_FALSE (p->isCrossfadeRunning());
    EXPECT_EQ (p->getPlayingChannel(), 0);
}

struct Rounding
{
    int index;
    float value;
    int expected;
};

std::ostream& operator<< (std::ostream& out, const Rounding& c)
{
    return out << "parameter " << c.index << " at " << c.value;
}

class MQXPreampRounding : public ::testing::TestWithParam<Rounding> {};

TEST_P (MQXPreampRounding, HalvesGoToEven)
{
    const Rounding c = GetParam();
    Values v = defaults();
    v[(size_t) c.index] = c.value;
    auto p = makePreamp (44100.0f, 256, v);
    if (c.index == 2)
    {
        EXPECT_EQ (MQXPreamp::channelFromValue (c.value), c.expected);
        EXPECT_EQ (p->getPlayingChannel(), c.expected);
    }
    else
    {
        EXPECT_EQ (MQXPreamp::oversamplingFromValue (c.value), c.expected);
        EXPECT_EQ (p->getActiveOversamplingIndex (p->getPlayingChannel()), c.expected);
    }
}

INSTANTIATE_TEST_SUITE_P (Values, MQXPreampRounding,
                          ::testing::Values (Rounding { 2, 0.5f, 0 }, Rounding { 2, 1.0f / (1.0f + 0.000001f), 1 },
                                             Rounding { 2, 0.51f, 1 }, Rounding { 9, 1.0f / 3.0f, 1 },
                                             Rounding { 9, 0.5f, 2 }, Rounding { 9, 2.0f / 3.0f, 2 },
                                             Rounding { 9, 1.0f, 3 }, Rounding { 9, 0.16f, 0 }));

TEST (MQXPreamp, OnAtExactlyHalfIsOffAndOffPassesInputBitForBit)
{
    Values v = defaults();
    v[0] = 0.5f;
    v[2] = 1.0f;
    auto p = makePreamp (44100.0f, 512, v);
    EXPECT_EQ (p->getFadeState(), FadeState::Off);

    const auto check = [&p] (int offset)
    {
        const auto input = sine (512, 997.0, 44100.0, 0.9, offset);
        auto l = input, r = input;
        p->processBlockStereo (l.data(), r.data(), 512);
        EXPECT_EQ (l, input);
        EXPECT_EQ (r, input);
    };
    check (0);

    // Across an oversampling commit and the re-preparation at the next block start.
    p->setParameter (9, 1.0f);
    p->commitParameter (9);
    check (512);
    EXPECT_TRUE (p->isSilenceReached());
    EXPECT_EQ (p->getActiveOversamplingIndex (1), 0);
    check (1024);
    EXPECT_EQ (p->getActiveOversamplingIndex (1), 3);
    EXPECT_EQ (p->getFadeState(), FadeState::Off);
    check (1536);
}

TEST (MQXPreamp, RepreparingWaitsForTheFadeToDryToEnd)
{
    auto p = makePreamp (44100.0f, 256, defaults());
    p->setParameter (9, 1.0f);
    p->commitParameter (9);
    samplesWhile (*p, FadeState::On, 10);
    ASSERT_EQ (p->getFadeState(), FadeState::FadeOutToSilence);

    // Switched off half way to silence: the block starts during the fade to the dry input
    // leave the chain alone.
    p->setParameter (0, 0.0f);
    p->commitParameter (0);
    samplesWhile (*p, FadeState::FadeOutToSilence, 10);
    ASSERT_EQ (p->getFadeState(), FadeState::FadeOutToDry);
    samplesWhile (*p, FadeState::FadeOutToDry, 1000);
    ASSERT_EQ (p->getFadeState(), FadeState::Off);
    EXPECT_EQ (p->getActiveOversamplingIndex (0), 0);

    // The first block start in Off re-prepares.
    float x = 0.1f;
    p->processBlockMono (&x, 1);
    EXPECT_EQ (p->getActiveOversamplingIndex (0), 3);
    EXPECT_EQ (p->getFadeState(), FadeState::Off);
    EXPECT_EQ (x, 0.1f);
}

TEST (MQXPreamp, SwitchedOnBeforeTheWorkerFadesToSilenceFirst)
{
    Values v = defaults();
    v[0] = 0.0f;
    auto p = makePreamp (44100.0f, 256, v);
    p->setOffline (false);
    p->setParameter (9, 2.0f / 3.0f);
    p->commitParameter (9);
    float x = 0.1f;
    p->processBlockMono (&x, 1);
    EXPECT_TRUE (p->isSilenceReached());
    p->setParameter (0, 1.0f);
    p->commitParameter (0);
    samplesWhile (*p, FadeState::Off, 10);
    ASSERT_EQ (p->getFadeState(), FadeState::FadeInFromDry);

    // The factor is not changed under a playing chain: once faded in, the block start fades
    // to silence for it.
    samplesWhile (*p, FadeState::FadeInFromDry, 1000);
    EXPECT_EQ (p->getFadeState(), FadeState::On);
    EXPECT_EQ (p->getActiveOversamplingIndex (0), 0);
    samplesWhile (*p, FadeState::On, 10);
    EXPECT_EQ (p->getFadeState(), FadeState::FadeOutToSilence);
    EXPECT_EQ (p->getActiveOversamplingIndex (0), 0);
    samplesWhile (*p, FadeState::FadeOutToSilence, 20000);
    ASSERT_EQ (p->getFadeState(), FadeState::Silent);

    EXPECT_TRUE (letWorkerRun (*p, [&] { return p->getFadeState() == FadeState::FadeInFromSilence; }));
    EXPECT_EQ (p->getActiveOversamplingIndex (0), 2);
}

TEST (MQXPreamp, RecommittingThePushedFactorFadesOnlyOnceBlocksHaveRun)
{
    Values v = defaults();
    v[9] = 1.0f;
    auto p = makePreamp (44100.0f, 256, v);
    ASSERT_EQ (p->getActiveOversamplingIndex (0), 3);

    // Before the first block the push is where the effect starts: the host handing back the
    // factor it was given changes nothing, and the first block is heard in full.
    p->setParameter (9, 1.0f);
    p->commitParameter (9);
    samplesWhile (*p, FadeState::On, 300);
    EXPECT_EQ (p->getFadeState(), FadeState::On);
    EXPECT_EQ (p->getActiveOversamplingIndex (0), 3);
    EXPECT_FALSE (p->hasPendingWork());

    // A change of factor still fades to silence.
    p->setParameter (9, 1.0f / 3.0f);
    p->commitParameter (9);
    samplesWhile (*p, FadeState::On, 10);
    EXPECT_EQ (p->getFadeState(), FadeState::FadeOutToSilence);

    // Once blocks have run, a push (a preparation, or a program change's) records the factor
    // it prepared: the host sending that value again changes nothing.
    push (*p, 44100.0f, 256, v);
    ASSERT_EQ (p->getFadeState(), FadeState::On);
    p->setParameter (9, 1.0f);
    p->commitParameter (9);
    samplesWhile (*p, FadeState::On, 300);
    EXPECT_EQ (p->getFadeState(), FadeState::On);

    p->requestPush();
    for (int i = 0; i < 40 && p->hasPendingWork(); ++i)
        samplesWhile (*p, p->getFadeState(), 1000);
    samplesWhile (*p, FadeState::FadeInFromSilence, 1000);
    ASSERT_EQ (p->getFadeState(), FadeState::On);
    ASSERT_FALSE (p->hasPendingWork());
    p->setParameter (9, 1.0f);
    p->commitParameter (9);
    samplesWhile (*p, FadeState::On, 300);
    EXPECT_EQ (p->getFadeState(), FadeState::On);
    EXPECT_EQ (p->getActiveOversamplingIndex (0), 3);
}

TEST (MQXPreamp, SilentBlocksAreZeros)
{
    auto p = makePreamp (44100.0f, 512, defaults());
    p->setOffline (false);
    p->setParameter (9, 1.0f / 3.0f);
    p->commitParameter (9);
    for (int i = 0; i < 30 && p->getFadeState() != FadeState::Silent; ++i)
    {
        auto block = sine (512, 440.0, 44100.0, 0.5, i * 512);
        run (*p, block);
    }
    ASSERT_EQ (p->getFadeState(), FadeState::Silent);

    // A block longer than the block size is silenced as it is.
    std::vector<float> l (5000, 0.7f), r (5000, -0.7f);
    p->processBlockStereo (l.data(), r.data(), 5000);
    EXPECT_EQ (l, std::vector<float> (5000, 0.0f));
    EXPECT_EQ (r, std::vector<float> (5000, 0.0f));
    EXPECT_EQ (p->getBlockSize(), 512);
    EXPECT_TRUE (p->isSilenceReached());

    // The worker re-prepares at the new factor and fades in from silence.
    EXPECT_TRUE (letWorkerRun (*p, [&] { return p->getFadeState() == FadeState::FadeInFromSilence; }));
    EXPECT_EQ (p->getActiveOversamplingIndex (0), 1);
}

class MQXPreampDryPath : public ::testing::TestWithParam<int> {};

TEST_P (MQXPreampDryPath, DryWetZeroGivesTheAlignedInput)
{
    const int index = GetParam();
    Values v = defaults();
    v[8] = 0.0f;
    v[1] = 1.0f;
    v[9] = (float) index / 3.0f;
    auto p = makePreamp (44100.0f, 1024, v);

    OversamplingAlignment reference;
    reference.setSampleRate (44100.0f);
    reference.setRequestedFactor (index);
    reference.clearState();
    reference.initCoefficients();
    reference.update();

    const auto input = sine (1024, 1234.0, 44100.0, 0.25);
    auto l = input, r = input, refL = input, refR = input;
    p->processBlockStereo (l.data(), r.data(), 1024);
    reference.processBlockStereo (refL.data(), refR.data(), 1024);
    EXPECT_EQ (l, refL);
    EXPECT_EQ (r, refR);
    if (index == 0)
    {
        EXPECT_EQ (l, input);
    }

    // The meter still follows the input after the input gain (volume 1: gain 2).
    std::vector<float> peak { 0.1f, 0.2f, 0.3f };
    run (*p, peak);
    EXPECT_EQ (p->inputPeakLevel.load(), 0.6f);
}

INSTANTIATE_TEST_SUITE_P (Factors, MQXPreampDryPath, ::testing::Values (0, 1, 2, 3));

TEST (MQXPreamp, MeterJumpsDecaysAndFloors)
{
    const float rate = 48000.0f;
    auto p = makePreamp (rate, 4096, defaults());
    const float release = std::exp (-1000.0f / (rate * 200.0f));
    EXPECT_NEAR (release, std::exp (-5.0 / 48000.0), 1e-7);

    std::vector<float> block (100, 0.0f);
    block[0] = 0.5f;
    run (*p, block);
    float expected = 0.5f;
    for (int i = 1; i < 100; ++i)
        expected *= release;
    EXPECT_EQ (p->inputPeakLevel.load(), expected);

    // A louder sample takes over at once; full scale and above read 1.
    std::vector<float> louder { 0.75f };
    run (*p, louder);
    EXPECT_EQ (p->inputPeakLevel.load(), 0.75f);
    std::vector<float> over { -3.0f };
    run (*p, over);
    EXPECT_EQ (p->inputPeakLevel.load(), 1.0f);

    // About 0.2 s time constant: after 1 s of silence e^-5 of the level remains...
    std::vector<float> silence (48000, 0.0f);
    run (*p, silence);
    EXPECT_NEAR (p->inputPeakLevel.load(), std::exp (-5.0), 1e-4);
    // ...and once it would fall below 2e-8 it is 0: after 3 s it would be e^-15 (3e-7),
    // after 4 s e^-20 (2e-9).
    for (int i = 0; i < 2; ++i)
    {
        silence.assign (48000, 0.0f);
        run (*p, silence);
    }
    EXPECT_GT (p->inputPeakLevel.load(), 0.0f);
    silence.assign (48000, 0.0f);
    run (*p, silence);
    EXPECT_EQ (p->inputPeakLevel.load(), 0.0f);
}

TEST (MQXPreamp, InputVolumeDoublesAtFullScale)
{
    for (auto [volume, gain] : { std::pair<float, float> { 0.5f, 1.0f }, { 1.0f, 2.0f }, { 0.25f, 0.5f } })
    {
        Values v = defaults();
        v[1] = volume;
        auto p = makePreamp (44100.0f, 256, v);
        std::vector<float> block { 0.0625f, 0.125f, 0.25f };
        run (*p, block);
        EXPECT_EQ (p->inputPeakLevel.load(), 0.25f * gain) << volume;
    }

    // A new value ramps over 2048 samples at 44.1 kHz.
    auto p = makePreamp (44100.0f, 256, defaults());
    p->setParameter (1, 1.0f);
    std::vector<float> first (1, 0.25f);
    run (*p, first);
    EXPECT_FLOAT_EQ (p->inputPeakLevel.load(), 0.25f * (1.0f + 1.0f / 2048.0f));
    // Rising input keeps the meter on the present sample: gain 1 + k/2048 at sample k.
    std::vector<float> rest (2047);
    for (size_t i = 0; i < rest.size(); ++i)
        rest[i] = 0.25f + 1e-6f * (float) i;
    const float last = rest.back();
    run (*p, rest);
    EXPECT_EQ (p->inputPeakLevel.load(), 2.0f * last);
}

TEST (MQXPreamp, LongBlockAfterShortPreparationIsProcessedInFull)
{
    Values v = defaults();
    v[2] = 1.0f;
    v[8] = 0.7f;
    v[9] = 1.0f / 3.0f;
    auto small = makePreamp (44100.0f, 512, v);
    auto large = makePreamp (44100.0f, 4096, v);

    const auto input = sine (4096, 440.0, 44100.0, 0.5);
    auto a = input, b = input, c = input, d = input;
    small->processBlockStereo (a.data(), b.data(), 4096);
    large->processBlockStereo (c.data(), d.data(), 4096);
    // Processed 512 samples at a time, with the same result: nothing grew.
    EXPECT_EQ (small->getBlockSize(), 512);
    EXPECT_EQ (a, c);
    EXPECT_EQ (b, d);
    EXPECT_NE (a, input);
}

TEST (MQXPreamp, MonoMatchesEachStereoChannel)
{
    Values v = defaults();
    v[2] = 1.0f;
    v[9] = 2.0f / 3.0f;
    auto mono = makePreamp (48000.0f, 512, v);
    auto stereo = makePreamp (48000.0f, 512, v);
    const auto input = sine (512, 660.0, 48000.0, 0.6);
    auto m = input, l = input, r = input;
    run (*mono, m);
    stereo->processBlockStereo (l.data(), r.data(), 512);
    EXPECT_EQ (m, l);
    EXPECT_EQ (m, r);
}

//==============================================================================
// Real time: the worker does the heavy work while blocks go on.
class MQXPreampWorker : public ::testing::Test
{
protected:
    static std::unique_ptr<MQXPreamp> makeRealTime (const Values& v)
    {
        auto p = makePreamp (44100.0f, 256, v);
        p->setOffline (false);
        p->startWorker();
        return p;
    }

    static float processUntil (MQXPreamp& p, FadeState wanted, int maxBlocks, int& offset)
    {
        float peak = 0.0f;
        for (int i = 0; i < maxBlocks && p.getFadeState() != wanted; ++i)
        {
            auto block = sine (256, 440.0, 44100.0, 0.5, offset);
            offset += 256;
            run (p, block);
            for (float x : block)
                peak = std::max (peak, std::fabs (x));
        }
        return peak;
    }

    template <typename Done>
    static bool waitFor (Done&& done)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (5);
        while (! done() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        return done();
    }
};

TEST_F (MQXPreampWorker, OversamplingChangeFadesOutRepreparesAndFadesIn)
{
    Values v = defaults();
    v[2] = 1.0f;
    auto p = makeRealTime (v);
    int offset = 0;

    p->setParameter (9, 2.0f / 3.0f);
    p->commitParameter (9);

    // While the fade to silence runs the worker leaves the chain alone.
    auto block = sine (256, 440.0, 44100.0, 0.5);
    run (*p, block);
    EXPECT_EQ (p->getFadeState(), FadeState::FadeOutToSilence);
    std::this_thread::sleep_for (std::chrono::milliseconds (50));
    EXPECT_EQ (p->getFadeState(), FadeState::FadeOutToSilence);
    EXPECT_EQ (p->getActiveOversamplingIndex (1), 0);

    processUntil (*p, FadeState::Silent, 100, offset);
    ASSERT_EQ (p->getFadeState(), FadeState::Silent);

    // Blocks stay silent until the worker has re-prepared; it needs no message loop.
    ASSERT_TRUE (waitFor ([&]
    {
        auto silent = sine (256, 440.0, 44100.0, 0.5);
        const bool wasSilent = p->getFadeState() == FadeState::Silent;
        run (*p, silent);
        EXPECT_TRUE (! wasSilent || silent == std::vector<float> (256, 0.0f));
        return p->getFadeState() != FadeState::Silent;
    }));
    EXPECT_EQ (p->getActiveOversamplingIndex (1), 2);
    EXPECT_FALSE (p->hasPendingWork());

    const float peak = processUntil (*p, FadeState::On, 100, offset);
    EXPECT_EQ (p->getFadeState(), FadeState::On);
    EXPECT_GT (peak, 0.001f);
}

TEST_F (MQXPreampWorker, SwitchOffDuringFadeToSilenceStillAppliesTheFactor)
{
    auto p = makeRealTime (defaults());
    p->setParameter (9, 1.0f);
    p->commitParameter (9);
    int offset = 0;
    auto block = sine (256, 440.0, 44100.0, 0.5);
    run (*p, block);
    ASSERT_EQ (p->getFadeState(), FadeState::FadeOutToSilence);

    p->setParameter (0, 0.0f);
    p->commitParameter (0);
    processUntil (*p, FadeState::Off, 100, offset);
    ASSERT_EQ (p->getFadeState(), FadeState::Off);

    EXPECT_TRUE (waitFor ([&] { return ! p->hasPendingWork(); }));
    EXPECT_EQ (p->getActiveOversamplingIndex (0), 3);
    EXPECT_EQ (p->getFadeState(), FadeState::Off);

    const auto input = sine (256, 440.0, 44100.0, 0.5, offset);
    auto out = input;
    run (*p, out);
    EXPECT_EQ (out, input);
}

TEST_F (MQXPreampWorker, SwitchOffWarmsTheChainUp)
{
    // After the fade to Off the modules are cleared; the worker warms the chain up on
    // silence. It then holds the same state as a chain prepared by a push while off.
    auto p = makeRealTime (defaults());
    Values offValues = defaults();
    offValues[0] = 0.0f;
    auto pushedOff = makePreamp (44100.0f, 256, offValues);

    int offset = 0;
    p->setParameter (0, 0.0f);
    p->commitParameter (0);
    processUntil (*p, FadeState::Off, 10, offset);
    ASSERT_EQ (p->getFadeState(), FadeState::Off);
    EXPECT_TRUE (waitFor ([&] { return ! p->hasPendingWork(); }));

    for (MQXPreamp* preamp : { p.get(), pushedOff.get() })
    {
        preamp->setParameter (0, 1.0f);
        preamp->commitParameter (0);
    }
    const auto input = sine (1024, 440.0, 44100.0, 0.5);
    auto a = input, b = input;
    run (*p, a);
    run (*pushedOff, b);
    EXPECT_EQ (p->getFadeState(), FadeState::On);
    EXPECT_EQ (a, b);
}

// The old chain plays on, untouched, until the worker hands the new one back; the crossfade
// then starts at a block start and is the one a bounce makes when switched at that block.
TEST_F (MQXPreampWorker, ChannelSwitchPlaysTheOldChainUntilTheNewOneIsReady)
{
    const Values v = defaults();
    auto p = makePreamp (48000.0f, 256, v);
    p->setOffline (false);
    auto clean = makePreamp (48000.0f, 256, v);

    p->setParameter (2, 1.0f);
    p->commitParameter (2);

    // Without the worker nothing heavy happens: the blocks are Clean's, bit for bit.
    int block = 0;
    for (; block < 8; ++block)
    {
        auto x = sine (256, 220.0, 48000.0, 0.5, block * 256), y = x;
        run (*p, x);
        run (*clean, y);
        ASSERT_EQ (x, y) << "block " << block;
    }
    EXPECT_EQ (p->getPlayingChannel(), 0);
    EXPECT_TRUE (p->hasPendingWork());

    // With it, blocks stay Clean's until the one whose start takes the prepared chain back.
    p->startWorker();
    std::vector<std::vector<float>> heard;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (5);
    for (; heard.empty() && std::chrono::steady_clock::now() < end; ++block)
    {
        auto x = sine (256, 220.0, 48000.0, 0.5, block * 256), y = x;
        run (*p, x);
        run (*clean, y);
        if (x != y)
            heard.push_back (x);
        else
            std::this_thread::sleep_for (std::chrono::microseconds (200));
    }
    ASSERT_FALSE (heard.empty());
    const int switchedAt = block - 1;
    EXPECT_TRUE (p->isCrossfadeRunning());
    for (int b = 0; b < 12; ++b, ++block)
    {
        auto x = sine (256, 220.0, 48000.0, 0.5, block * 256);
        run (*p, x);
        heard.push_back (x);
    }
    EXPECT_EQ (p->getPlayingChannel(), 1);
    EXPECT_FALSE (p->hasPendingWork());

    auto bounce = makePreamp (48000.0f, 256, v);
    for (int b = 0; b < switchedAt; ++b)
    {
        auto x = sine (256, 220.0, 48000.0, 0.5, b * 256);
        run (*bounce, x);
    }
    bounce->setParameter (2, 1.0f);
    bounce->commitParameter (2);
    for (size_t b = 0; b < heard.size(); ++b)
    {
        auto x = sine (256, 220.0, 48000.0, 0.5, (switchedAt + (int) b) * 256);
        run (*bounce, x);
        ASSERT_EQ (x, heard[b]) << "block " << switchedAt + (int) b;
    }
}

// A program change's full push once blocks have run: the effect fades out (an on/off fade),
// the worker pushes while the blocks are zeros, and the effect fades in with the new values.
// Before the first block, offline, the first block does it and is heard at full level.
TEST_F (MQXPreampWorker, RequestedPushFadesOutWaitsAndFadesIn)
{
    Values v = defaults();
    v[2] = 1.0f;
    v[9] = 1.0f / 3.0f;
    auto reference = makePreamp (44100.0f, 256, v);

    for (const bool offline : { true, false })
    {
        auto p = makePreamp (44100.0f, 256, defaults());
        p->setOffline (offline);
        for (int i = 0; i < MQXPreamp::numParams; ++i)
            p->setParameter (i, v[(size_t) i]);
        p->requestPush();

        auto x = sine (256, 330.0, 44100.0, 0.5);
        const auto input = x;
        run (*p, x);
        if (offline)
        {
            auto y = input;
            run (*reference, y);
            EXPECT_EQ (x, y);
        }
        else
        {
            // The fade out lasts an on/off fade (198 samples at 44.1 kHz, a step more as the
            // gains add up in floats), then zeros.
            const int fade = MQXPreamp::onOffFadeLength (44100.0f);
            EXPECT_GT (std::fabs (x[10]), 0.01f);
            for (size_t k = (size_t) fade + 2; k < x.size(); ++k)
                ASSERT_EQ (x[k], 0.0f) << "sample " << k;
            EXPECT_EQ (p->getFadeState(), FadeState::Silent);
            EXPECT_TRUE (p->hasPendingWork());
            EXPECT_TRUE (letWorkerRun (*p, [&] { return ! p->hasPendingWork(); }));
            EXPECT_EQ (p->getFadeState(), FadeState::FadeInFromSilence);
            x = input;
            run (*p, x);
            EXPECT_NE (x, input);
            EXPECT_LT (std::fabs (x[0]), 0.01f);
            EXPECT_EQ (p->getPlayingChannel(), 1);
            EXPECT_EQ (p->getActiveOversamplingIndex (1), 1);
            EXPECT_EQ (p->getFadeState(), FadeState::On);
        }
    }
}
} // namespace
