// Samples a faulty plug-in upstream may send, met by the amp model in every state in which it
// runs its chains: steady, fading from or to the dry input, fading to silence and crossfading
// between the chains. A NaN or an infinity enters as 0, on the dry copies too; huge finite
// samples of either sign, which the dry path's lowpasses overshoot, give no infinity.

#include "MQXPreamp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace
{
constexpr float rate = 48000.0f;
constexpr int blockSize = 64;
// Shorter than every transition: the on/off fades last 215 samples at this rate.
constexpr int length = 192;
// Past the end of the on/off fades, whose gains may overshoot there.
constexpr int longLength = 320;

enum class Transition
{
    None,
    FadeInFromDry,
    FadeOutToDry,
    FadeOutToSilence,
    ChannelCrossfade
};

struct Case
{
    Transition transition;
    int factor; // oversampling index 0..3
};

std::string caseName (const Case& c)
{
    const char* names[] = { "Steady", "FadeInFromDry", "FadeOutToDry", "FadeOutToSilence", "ChannelCrossfade" };
    return std::string (names[(int) c.transition]) + "_" + std::to_string (1 << c.factor) + "x";
}

void PrintTo (const Case& c, std::ostream* os) { *os << caseName (c); }

struct Stereo
{
    std::vector<float> left, right;
};

// At full input volume (gain 2) and the given share of the wet signal; the transition is
// committed, and the first block adopts it.
std::unique_ptr<MQXPreamp> start (const Case& c, float dryWet)
{
    auto p = std::make_unique<MQXPreamp>();
    p->setOffline (true);
    p->setSampleRate (rate);
    p->setBlockSize (blockSize, true);
    p->reset();
    const std::array<float, MQXPreamp::numParams> values {
        c.transition == Transition::FadeInFromDry ? 0.0f : 1.0f, 1.0f, 0.0f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, dryWet,
        (float) c.factor / 3.0f
    };
    for (int i = 0; i < MQXPreamp::numParams; ++i)
        p->setParameter (i, values[(size_t) i]);
    p->applyAllParameters();

    const auto commit = [&p] (int index, float value)
    {
        p->setParameter (index, value);
        p->commitParameter (index);
    };
    switch (c.transition)
    {
        case Transition::None: break;
        case Transition::FadeInFromDry: commit (0, 1.0f); break;
        case Transition::FadeOutToDry: commit (0, 0.0f); break;
        case Transition::FadeOutToSilence: commit (9, (float) ((c.factor + 1) % 4) / 3.0f); break;
        case Transition::ChannelCrossfade: commit (2, 1.0f); break;
    }
    return p;
}

Stereo signal (int n = length)
{
    Stereo s { std::vector<float> ((size_t) n), std::vector<float> ((size_t) n) };
    for (int i = 0; i < n; ++i)
    {
        s.left[(size_t) i] = 0.4f * (float) std::sin (0.05 * i);
        s.right[(size_t) i] = 0.3f * (float) std::sin (0.031 * i + 1.0);
    }
    return s;
}

Stereo process (MQXPreamp& p, Stereo s)
{
    for (int at = 0; at < (int) s.left.size(); at += blockSize)
        p.processBlockStereo (s.left.data() + at, s.right.data() + at, blockSize);
    return s;
}

bool sameBits (const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp (a.data(), b.data(), sizeof (float) * a.size()) == 0;
}

class MQXPreampNonFinite : public ::testing::TestWithParam<Case>
{
};

std::vector<Case> everyStateAndFactor()
{
    std::vector<Case> cases;
    for (Transition t : { Transition::None, Transition::FadeInFromDry, Transition::FadeOutToDry,
                          Transition::FadeOutToSilence, Transition::ChannelCrossfade })
        for (int factor = 0; factor < 4; ++factor)
            cases.push_back ({ t, factor });
    return cases;
}
}

TEST_P (MQXPreampNonFinite, EntersAsZeroOnEveryPath)
{
    // NaNs and infinities single and in runs, in one channel and in both, across block starts.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const auto plant = [&] (Stereo s, bool zeros)
    {
        const auto put = [zeros] (std::vector<float>& x, int i, float v) { x[(size_t) i] = zeros ? 0.0f : v; };
        put (s.left, 5, nan);
        put (s.right, 17, inf);
        for (int i = 60; i < 70; ++i)
        {
            put (s.left, i, -inf);
            put (s.right, i, nan);
        }
        put (s.left, 128, inf);
        put (s.right, 128, -inf);
        return s;
    };

    // Half dry: both paths are heard.
    auto bad = start (GetParam(), 0.5f);
    auto zeroed = start (GetParam(), 0.5f);
    const auto expected = process (*zeroed, plant (signal(), true));
    const auto output = process (*bad, plant (signal(), false));

    // The transition is under way.
    const Transition t = GetParam().transition;
    const FadeState state = t == Transition::FadeInFromDry      ? FadeState::FadeInFromDry
                          : t == Transition::FadeOutToDry       ? FadeState::FadeOutToDry
                          : t == Transition::FadeOutToSilence   ? FadeState::FadeOutToSilence
                                                                : FadeState::On;
    EXPECT_EQ (bad->getFadeState(), state);
    EXPECT_EQ (bad->isCrossfadeRunning(), t == Transition::ChannelCrossfade);

    EXPECT_TRUE (sameBits (output.left, expected.left));
    EXPECT_TRUE (sameBits (output.right, expected.right));
    float peak = 0.0f;
    for (float x : expected.left)
        peak = std::max (peak, std::fabs (x));
    EXPECT_GT (peak, 0.01f);
}

TEST_P (MQXPreampNonFinite, HugeSamplesGiveNoInfinity)
{
    // The largest float and 3e38 with random signs, which drive the dry path's lowpasses
    // further than a constant run does. Fully dry: the fades then meet the largest float
    // twice, as the input and as the mix.
    std::mt19937 random (7);
    Stereo s = signal (longLength);
    for (int i = 0; i < longLength; ++i)
    {
        const float size = i % 128 < 64 ? FLT_MAX : 3e38f;
        s.left[(size_t) i] = (random() & 1) ? size : -size;
        s.right[(size_t) i] = (random() & 1) ? size : -size;
    }

    auto p = start (GetParam(), 0.0f);
    const auto output = process (*p, s);
    for (int i = 0; i < longLength; ++i)
    {
        ASSERT_TRUE (std::isfinite (output.left[(size_t) i])) << "left, sample " << i;
        ASSERT_TRUE (std::isfinite (output.right[(size_t) i])) << "right, sample " << i;
    }
}

INSTANTIATE_TEST_SUITE_P (States, MQXPreampNonFinite, ::testing::ValuesIn (everyStateAndFactor()),
                          [] (const ::testing::TestParamInfo<Case>& info) { return caseName (info.param); });
