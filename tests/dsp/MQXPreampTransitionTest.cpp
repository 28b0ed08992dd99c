// What a listener hears across a program change and a return to the playing channel in the
// middle of a crossfade: no step from one sample to the next larger than the fade allows. A
// sample-to-sample step of a mix g * a + (1 - g) * b is at most the larger step of a and b plus
// the fade's gain step times |a| + |b|, so the bound is taken from what each setting plays alone
// on the same input.

#include "MQXPreamp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace
{
using Values = std::array<float, MQXPreamp::numParams>;

constexpr float rate = 48000.0f;
constexpr int blockSize = 64;

// On, input, channel, clean level, drive gain, low, high, drive level, dry/wet, factor. Smooth
// settings (small steps of their own) far apart in level, so that a jump between them stands
// out.
constexpr Values cleanLoud { 1.0f, 0.8f, 0.0f, 0.9f, 0.5f, 0.5f, 0.5f, 0.5f, 1.0f, 1.0f / 3.0f };
constexpr Values driveSmooth { 1.0f, 0.5f, 1.0f, 0.5f, 0.1f, 0.5f, 0.1f, 0.9f, 1.0f, 0.0f };
// The same knobs on the Clean channel, turned down.
constexpr Values cleanQuiet { 1.0f, 0.5f, 0.0f, 0.1f, 0.1f, 0.5f, 0.1f, 0.9f, 1.0f, 0.0f };
constexpr Values cleanOff { 0.0f, 0.5f, 0.0f, 0.2f, 0.5f, 0.5f, 0.5f, 0.5f, 1.0f, 0.0f };

std::unique_ptr<MQXPreamp> makePreamp (const Values& v)
{
    auto p = std::make_unique<MQXPreamp>();
    p->setSampleRate (rate);
    p->setBlockSize (blockSize, true);
    p->reset();
    for (int i = 0; i < MQXPreamp::numParams; ++i)
        p->setParameter (i, v[(size_t) i]);
    p->applyAllParameters();
    return p;
}

float inputSample (long n) { return 0.5f * (float) std::sin (2.0 * 3.141592653589793 * 110.0 * (double) n / rate); }

// Mono blocks of the input from sample `from` on, appended to out. In real time, while work
// is pending, each block gives the worker a moment (at most 5 s in all), as a device's pace
// would.
void render (MQXPreamp& p, long from, int samples, std::vector<float>& out)
{
    float block[blockSize];
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (5);
    for (int done = 0; done < samples; done += blockSize)
    {
        const int n = std::min (blockSize, samples - done);
        for (int i = 0; i < n; ++i)
            block[i] = inputSample (from + done + i);
        p.processBlockMono (block, n);
        out.insert (out.end(), block, block + n);
        if (! p.isOffline() && p.hasPendingWork() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
}

struct Heard
{
    float largestStep = 0.0f, peak = 0.0f;
    size_t largestStepAt = 0;
};

Heard measure (const std::vector<float>& x)
{
    Heard h;
    for (size_t k = 0; k < x.size(); ++k)
    {
        h.peak = std::max (h.peak, std::fabs (x[k]));
        if (k > 0 && std::fabs (x[k] - x[k - 1]) > h.largestStep)
        {
            h.largestStep = std::fabs (x[k] - x[k - 1]);
            h.largestStepAt = k;
        }
    }
    return h;
}

// A setting on its own, from a fresh preparation, over a second of the input.
Heard alone (const Values& v)
{
    auto p = makePreamp (v);
    std::vector<float> out;
    render (*p, 0, 48000, out);
    return measure (out);
}

struct Transition
{
    const char* name;
    Values before, after;
    // A channel commit there and back (before and after differ in the channel only), the way
    // back `returnAfter` samples into the crossfade; otherwise a push of the after values (a
    // program change).
    bool channelReturn;
    int returnAfter;
    // Pushes in real time, by the worker.
    bool realTime = false;
};

std::ostream& operator<< (std::ostream& out, const Transition& t) { return out << t.name; }

class MQXPreampTransition : public ::testing::TestWithParam<Transition>
{
};
} // namespace

TEST_P (MQXPreampTransition, NoStepLargerThanTheFadeAllows)
{
    const auto& t = GetParam();
    auto p = makePreamp (t.before);
    if (t.realTime)
    {
        p->setOffline (false);
        p->startWorker();
    }
    std::vector<float> out;
    render (*p, 0, 24000, out);
    const size_t changedAt = out.size();

    float gainStep;
    if (t.channelReturn)
    {
        gainStep = 1.0f / (float) MQXPreamp::crossfadeLength (rate);
        p->setParameter (2, t.after[2]);
        p->commitParameter (2);
        render (*p, (long) out.size(), t.returnAfter, out);
        ASSERT_TRUE (p->isCrossfadeRunning());
        p->setParameter (2, t.before[2]);
        p->commitParameter (2);
    }
    else
    {
        gainStep = 1.0f / (float) MQXPreamp::onOffFadeLength (rate);
        for (int i = 0; i < MQXPreamp::numParams; ++i)
            p->setParameter (i, t.after[(size_t) i]);
        p->requestPush();
    }
    render (*p, (long) out.size(), 24000, out);
    p->stopWorker();

    // The change took effect: nothing pending, the channel and the switch as asked.
    EXPECT_FALSE (p->hasPendingWork());
    EXPECT_FALSE (p->isCrossfadeRunning());
    const Values& last = t.channelReturn ? t.before : t.after;
    EXPECT_EQ (p->getPlayingChannel(), (int) last[2]);
    EXPECT_EQ (p->getFadeState(), last[0] > 0.5f ? FadeState::On : FadeState::Off);

    const Heard a = alone (t.before), b = alone (t.after);
    const float bound = std::max (a.largestStep, b.largestStep) + gainStep * (a.peak + b.peak) + 1e-5f;
    const Heard heard = measure (std::vector<float> (out.begin() + (long) changedAt - 1, out.end()));
    // In the test's XML report (--gtest_output=xml): what was heard against what the fade allows.
    RecordProperty ("largestStep", std::to_string (heard.largestStep));
    RecordProperty ("allowedStep", std::to_string (bound));
    EXPECT_LE (heard.largestStep, bound) << "at sample " << heard.largestStepAt << " after the change; the settings alone step "
                                         << a.largestStep << " and " << b.largestStep;
    EXPECT_GT (heard.peak, 0.05f);
}

INSTANTIATE_TEST_SUITE_P (, MQXPreampTransition,
    ::testing::Values (Transition { "programChangeOnToOn", driveSmooth, cleanLoud, false, 0 },
                       Transition { "programChangeOnToOff", driveSmooth, cleanOff, false, 0 },
                       Transition { "programChangeOffToOn", cleanOff, driveSmooth, false, 0 },
                       Transition { "programChangeOnToOnInRealTime", driveSmooth, cleanLoud, false, 0, true },
                       Transition { "programChangeOnToOffInRealTime", driveSmooth, cleanOff, false, 0, true },
                       Transition { "programChangeOffToOnInRealTime", cleanOff, driveSmooth, false, 0, true },
                       Transition { "returnAQuarterIntoTheCrossfade", cleanQuiet, driveSmooth, true, 512 },
                       Transition { "returnThreeQuartersIntoTheCrossfade", cleanQuiet, driveSmooth, true, 1536 }),
    [] (const ::testing::TestParamInfo<Transition>& info) { return std::string (info.param.name); });

// In real time, Clean -> Drive -> Clean before the worker hands Drive back: Drive is prepared,
// comes back, and is never heard; Clean plays on as if nothing had been asked.
TEST (MQXPreampRealTime, ThereAndBackBeforeTheWorkerHandsTheChainBackStaysOnTheFirst)
{
    auto p = makePreamp (cleanQuiet);
    auto clean = makePreamp (cleanQuiet);
    p->setOffline (false);
    clean->setOffline (false);
    long from = 0;

    const auto both = [&]
    {
        std::vector<float> heard, reference;
        render (*p, from, blockSize, heard);
        render (*clean, from, blockSize, reference);
        from += blockSize;
        EXPECT_EQ (heard, reference) << "at sample " << from;
        EXPECT_FALSE (p->isCrossfadeRunning()) << "at sample " << from;
        EXPECT_EQ (p->getPlayingChannel(), 0) << "at sample " << from;
    };

    // No worker yet: the switch to Drive is asked for and waits.
    p->setParameter (2, 1.0f);
    p->commitParameter (2);
    both();
    ASSERT_TRUE (p->hasPendingWork());
    p->setParameter (2, 0.0f);
    p->commitParameter (2);
    both();

    // The worker prepares Drive and hands it back; a block takes it back.
    p->startWorker();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (5);
    while (p->hasPendingWork() && std::chrono::steady_clock::now() < end)
    {
        both();
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    EXPECT_FALSE (p->hasPendingWork());

    // And nothing follows.
    for (int i = 0; i < 80; ++i)
        both();
    p->stopWorker();
}
