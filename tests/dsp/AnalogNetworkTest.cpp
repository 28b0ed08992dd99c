/*
 * Tests the analog networks of the MQX stages by capturing the s-domain polynomials each stage
 * computes. These are compared with expected magnitudes, with their expansion in the knob value
 * and with the output of the digital section. Capturing wraps a stage and copies what it passes to
 * setAnalogCoefficients. make then configures a stage in a fixed order (sample rate, knob setters,
 * update) and returns a type-erased NetworkUnderTest whose polynomial pointers stay valid while
 * the shared stage lives. Later tests check silence at knob zero, that knob changes wait for
 * update, and that tails and tiny inputs never produce subnormals.
 */
#include "MQXCleanVolumeStage.h"
#include "MQXGainStage.h"
#include "MQXPostFirstTubeStage.h"
#include "MQXPostSecondTubeStage.h"
#include "MQXPostThirdTubeStage.h"
#include "MQXToneStackStage.h"
#include "ToneMeasure.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
// Records the polynomials a network hands to its section.
template <class Network, int Order>
struct Capturing : Network
{
    // Lets make record the polynomial order; den and num each hold Order + 1 coefficients.
    static constexpr int order = Order;
    double den[Order + 1] {};
    double num[Order + 1] {};

    // Copies Order + 1 values from each array, then forwards to the stage so its own processing is
    // unchanged.
    void setAnalogCoefficients (const double* d, const double* n) override
    {
        for (int i = 0; i <= Order; ++i)
        {
            den[i] = d[i];
            num[i] = n[i];
        }
        Network::setAnalogCoefficients (d, n);
    }
};

using PostFirst = Capturing<MQXPostFirstTubeStage, 1>;
using PostSecond = Capturing<MQXPostSecondTubeStage, 1>;
using PostThird = Capturing<MQXPostThirdTubeStage, 1>;
using Gain = Capturing<MQXGainStage, 1>;
using CleanLevel = Capturing<MQXCleanVolumeStage, 3>;

struct ToneStack : Capturing<MQXToneStackStage, 3>
{
    // Gives the tests read access to the stage's digital coefficient array.
    const double* current() const { return coefficients.current; }
};

// Type-erased view of one configured network for table-driven tests.
struct NetworkUnderTest
{
    std::string label;
    std::shared_ptr<ModuleBase> module;
    // den and num point into the object that module holds, so copies of this struct keep them
    // valid.
    const double* den;
    const double* num;
    int order;
};

// update must come after the knob setters, since KnobValueWaitsForUpdate shows that coefficients
// are only recomputed there.
template <class N>
NetworkUnderTest make (const std::string& label, float rate, const std::function<void (N&)>& knobs)
{
    auto n = std::make_shared<N>();
    n->setSampleRate (rate);
    knobs (*n);
    n->update();
    return { label, n, n->den, n->num, N::order };
}

std::vector<NetworkUnderTest> allNetworks (float rate)
{
    return {
        make<PostFirst> ("post first", rate, [] (PostFirst&) {}),
        make<PostSecond> ("post second", rate, [] (PostSecond&) {}),
        make<PostThird> ("post third", rate, [] (PostThird&) {}),
        make<Gain> ("gain 0.5", rate, [] (Gain& g) { g.setGain (0.5f); }),
        make<Gain> ("gain 1", rate, [] (Gain& g) { g.setGain (1.0f); }),
        make<CleanLevel> ("clean 0.5", rate, [] (CleanLevel& c) { c.setLevel (0.5f); }),
        make<CleanLevel> ("clean 1", rate, [] (CleanLevel& c) { c.setLevel (1.0f); }),
        make<ToneStack> ("tone 0.5", rate,
                         [] (ToneStack& t) {
                             t.setLow (0.5f);
                             t.setHigh (0.5f);
                             t.setLevel (0.5f);
                         }),
        make<ToneStack> ("tone 1", rate,
                         [] (ToneStack& t) {
                             t.setLow (1.0f);
                             t.setHigh (1.0f);
                             t.setLevel (1.0f);
                         }),
        make<ToneStack> ("tone low 0", rate,
                         [] (ToneStack& t) {
                             t.setLow (0.0f);
                             t.setHigh (0.7f);
                             t.setLevel (0.8f);
                         }),
    };
}

// Magnitude of the captured analog transfer function at hz, in decibels.
double analogDb (const NetworkUnderTest& n, double hz) { return toDecibels (analogMagnitude (n.den, n.num, n.order, hz)); }

const NetworkUnderTest& find (const std::vector<NetworkUnderTest>& all, const std::string& label)
{
    for (const auto& n : all)
        if (n.label == label)
            return n;
    // An unknown label throws, so a mistyped case fails instead of reading some other network.
    throw std::runtime_error ("no network " + label);
}
} // namespace

TEST (AnalogNetworks, MagnitudesOfTheBuiltPolynomials)
{
    struct Case
    {
        const char* network;
        double hz;
        double db;
        double tolerance;
    };
    // The post tube stages have fixed responses and are held to 0.01 dB; the knob networks are
    // held to 0.1 dB.
    const Case cases[] = {
        { "gain 0.5", 1000.0, -20.0, 0.1 },     { "clean 0.5", 100.0, -29.4, 0.1 },
        { "clean 0.5", 1000.0, -28.8, 0.1 },    { "clean 0.5", 10000.0, -20.6, 0.1 },
        { "tone 0.5", 100.0, -24.7, 0.1 },      { "tone 0.5", 1000.0, -32.8, 0.1 },
        { "tone 0.5", 10000.0, -28.7, 0.1 },    { "tone 1", 100.0, -27.3, 0.1 },
        { "tone 1", 1000.0, -32.7, 0.1 },       { "tone 1", 10000.0, -12.0, 0.1 },
        { "post second", 1000.0, -6.02, 0.01 }, { "post first", 1000.0, -0.80, 0.01 },
        { "post third", 1000.0, -3.87, 0.01 },
    };
    const auto all = allNetworks (44100.0f);
    for (const auto& c : cases)
        EXPECT_NEAR (analogDb (find (all, c.network), c.hz), c.db, c.tolerance) << c.network << " at " << c.hz << " Hz";
}

TEST (AnalogNetworks, CleanLevelPolynomialsMatchTheirExpansionInT)
{
    CleanLevel clean;
    clean.setLevel (0.5f);
    clean.update();
    // Level 0.5 appears as t = 0.1 in the expected polynomials; for example, den[1] is 10.005545 +
    // 18.2499955 = 28.2555405.
    const double t = 0.1;
    EXPECT_NEAR (clean.den[0], 1.0, 1e-12);
    EXPECT_NEAR (clean.den[1], 10.005545 + 182.499955 * t, 1e-6);
    EXPECT_NEAR (clean.den[2], 0.05545 + 1.0115127475 * t - 0.0219627475 * t * t, 1e-8);
    EXPECT_NEAR (clean.den[3], 2.475e-6 * t + 4.2075e-5 * t * t - 4.455e-5 * t * t * t, 1e-12);
    EXPECT_EQ (clean.num[0], 0.0);
    EXPECT_EQ (clean.num[1], 0.0);
    EXPECT_NEAR (clean.num[2], 0.055 * t, 1e-9);
    EXPECT_NEAR (clean.num[3], 2.475e-6 * (t - t * t), 1e-13);
}

TEST (AnalogNetworks, DigitalSectionsFollowAnalogResponseAt352k8)
{
    const double rate = 352800.0;
    const int settle = 105840; // 0.3 s
    const int measure = 35280; // 0.1 s: whole cycles of every test frequency
    for (const auto& n : allNetworks ((float) rate))
    {
        for (double hz : { 100.0, 1000.0, 5000.0 })
        {
            // State is cleared for each frequency so the previous tone cannot leak into the
            // measurement.
            n.module->clearState();
            std::vector<double> out;
            out.reserve ((size_t) measure);
            for (int i = 0; i < settle + measure; ++i)
            {
                // processMono filters the sample in place, so s holds the output afterwards.
                double s = std::sin (2.0 * 3.14159265358979323846 * hz * (double) i / rate);
                n.module->processMono (&s);
                if (i >= settle)
                    out.push_back (s);
            }
            // toneAmplitude takes the frequency as a fraction of the rate, for example 1000 /
            // 352800, and the result must lie within 0.1 dB of the analog response.
            const double digitalDb = toDecibels (toneAmplitude (out, hz / rate));
            EXPECT_NEAR (digitalDb, analogDb (n, hz), 0.1) << n.label << " at " << hz << " Hz";
        }
    }
}

TEST (AnalogNetworks, KnobAtZeroSilencesTheKnobNetworks)
{
    Gain gain;
    CleanLevel clean;
    ToneStack tone;
    // Low and high are set away from zero so that only the level knob can silence the tone stack;
    // gain and clean keep their default knob value, which must also give all-zero numerators.
    tone.setLow (0.6f);
    tone.setHigh (0.4f);
    tone.setLevel (0.0f);
    std::vector<ModuleBase*> modules { &gain, &clean, &tone };
    for (auto* m : modules)
    {
        m->setSampleRate (44100.0f);
        m->update();
    }
    for (double v : gain.num)
        EXPECT_EQ (v, 0.0);
    for (double v : clean.num)
        EXPECT_EQ (v, 0.0);
    for (double v : tone.num)
        EXPECT_EQ (v, 0.0);
    for (auto* m : modules)
        for (int i = 0; i < 1000; ++i)
        {
            double s = std::sin (0.01 * i);
            m->processMono (&s);
            // Zero numerators must give exactly zero output, not just small values.
            ASSERT_EQ (s, 0.0);
        }
}

TEST (AnalogNetworks, FreshKnobNetworksAreSilent)
{
    MQXGainStage gain;
    MQXCleanVolumeStage clean;
    MQXToneStackStage tone;
    for (ModuleBase* m : std::vector<ModuleBase*> { &gain, &clean, &tone })
    {
        // No sample rate is set here, yet update on a fresh stage must still give silence.
        m->update();
        double s = 1.0;
        m->processMono (&s);
        EXPECT_EQ (s, 0.0);
    }
}

TEST (AnalogNetworks, ToneStackWithLowAtZeroStillRunsThirdOrder)
{
    ToneStack tone;
    tone.setSampleRate (44100.0f);
    tone.setLow (0.0f);
    tone.setHigh (0.7f);
    tone.setLevel (0.8f);
    tone.update();
    // With low at 0 the third-order terms vanish from both captured polynomials, but the digital
    // coefficients must stay third order.
    EXPECT_EQ (tone.den[3], 0.0);
    EXPECT_EQ (tone.num[3], 0.0);
    // The transform still gives a third-order filter: a pole and a zero at z = -1.
    const double* c = tone.current(); // a1 a2 a3 b0 b1 b2 b3
    EXPECT_NE (c[2], 0.0);
    EXPECT_NE (c[6], 0.0);
    // The denominator 1 + a1 z^-1 + a2 z^-2 + a3 z^-3 evaluated at z = -1 is 1 - a1 + a2 - a3, so
    // zero here means a pole at -1; the alternating b sum below checks for the zero.
    EXPECT_NEAR (1.0 - c[0] + c[1] - c[2], 0.0, 1e-9);
    EXPECT_NEAR (c[3] - c[4] + c[5] - c[6], 0.0, 1e-12);
}

TEST (AnalogNetworks, KnobValueWaitsForUpdate)
{
    Gain gain;
    gain.setSampleRate (44100.0f);
    gain.setGain (0.5f);
    gain.update();
    const double before = gain.num[1];
    gain.setGain (1.0f);
    // Setting the knob alone leaves the captured numerator untouched; only update recomputes it,
    // giving 0.022 at gain 1.
    EXPECT_EQ (gain.num[1], before);
    gain.update();
    EXPECT_NEAR (gain.num[1], 0.022, 1e-9);
}

TEST (AnalogNetworks, ImpulseTailsNeverTurnSubnormal)
{
    // Sections with poles far from the unit circle also decay to the flush level quickly;
    // the clean level network's slowest pole and the low-0 tone stack's pole at z = -1 ring
    // on for longer, but must stay clear of subnormals as well.
    for (const auto& n : allNetworks (44100.0f))
    {
        n.module->clearState();
        // The clean networks and the low-0 tone stack are only checked for subnormals, not for how
        // far their tail has fallen.
        const bool fast = n.label.rfind ("clean", 0) != 0 && n.label != "tone low 0";
        double s = 1.0, tail = 0.0;
        const int length = 400000;
        for (int i = 0; i < length; ++i)
        {
            n.module->processMono (&s);
            ASSERT_FALSE (isSubnormal (s)) << n.label << " sample " << i;
            // Peak over the last 1000 samples of a 400000-sample impulse response.
            if (i >= length - 1000)
                tail = std::max (tail, std::abs (s));
            s = 0.0;
        }
        if (fast)
        {
            EXPECT_LT (tail, 1e-30) << n.label;
        }
    }
}

TEST (AnalogNetworks, InputsFarBelowFlushLevelGiveExactZeros)
{
    for (const auto& n : allNetworks (44100.0f))
        for (double tiny : { 1e-300, 1e-200, 1e-60 })
        {
            n.module->clearState();
            // Inputs of 1e-60 and below must be flushed at once, and every one of the 100 outputs
            // must be exactly zero.
            double s = tiny;
            for (int i = 0; i < 100; ++i)
            {
                n.module->processMono (&s);
                ASSERT_EQ (s, 0.0) << n.label << " input " << tiny << " sample " << i;
            }
        }
}
