/*
 * Measures the amp model's sound: how far Drive distorts beyond Clean, how much aliasing
 * oversampling removes, and whether full-scale input stays finite and bounded across channels,
 * knobs and oversampling indices. Each test builds a preamp with makePreamp and feeds it a
 * phase-continuous sine through render in 512-sample blocks. It then analyses the samples past a
 * settle time with single-bin DFTs from binPower. Both thd and the aliasing measure rely on the
 * analysed length holding a whole number of input cycles, so that every harmonic falls exactly on
 * a bin.
 */
#include "MQXPreamp.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <cstdio>
#include <memory>
#include <ostream>
#include <vector>

namespace
{
const double pi = 3.14159265358979323846;

// Switched on and fully wet; knob fills all five knob parameters, and oversampling index k becomes
// the value k/3, so index 3 gives 1.0.
std::unique_ptr<MQXPreamp> makePreamp (float rate, int channel, int oversampling, float knob = 0.5f, float volume = 0.5f)
{
    auto p = std::make_unique<MQXPreamp>();
    p->setSampleRate (rate);
    p->setBlockSize (512, true);
    p->reset();
    const float values[MQXPreamp::numParams] = { 1.0f, volume, (float) channel, knob, knob, knob, knob, knob, 1.0f,
                                                  (float) oversampling / 3.0f };
    for (int i = 0; i < MQXPreamp::numParams; ++i)
        p->setParameter (i, values[i]);
    p->applyAllParameters();
    return p;
}

// Runs `settle` samples of a sine, then returns the next `length` output samples.
std::vector<double> render (MQXPreamp& p, double hz, double rate, double amplitude, int settle, int length)
{
    std::vector<double> out;
    out.reserve ((size_t) length);
    std::vector<float> block (512);
    // n counts input samples across blocks, so the sine stays phase-continuous from one block to
    // the next.
    long n = 0;
    while ((int) out.size() < length)
    {
        for (auto& x : block)
            x = (float) (amplitude * std::sin (2.0 * pi * hz * (double) (n++) / rate));
        p.processBlockMono (block.data(), (int) block.size());
        for (size_t i = 0; i < block.size(); ++i)
        {
            // Absolute sample index of block[i]: n has already passed the whole block, so with n
            // at 1024, i = 0 is sample 512.
            const long index = n - (long) block.size() + (long) i;
            // Samples before settle are dropped, and so is whatever the last block produces beyond
            // length.
            if (index >= settle && (int) out.size() < length)
                out.push_back (block[i]);
        }
    }
    return out;
}

// Power (mean square) of the component at a whole number of cycles per signal length.
double binPower (const std::vector<double>& x, double cyclesPerSample)
{
    std::complex<double> sum = 0.0;
    for (size_t n = 0; n < x.size(); ++n)
        sum += x[n] * std::polar (1.0, -2.0 * pi * cyclesPerSample * (double) n);
    // For a sine of amplitude A over whole cycles the sum is N·A/2, so a = A/2 and 2a² = A²/2, its
    // mean square; at DC a is the level itself, hence no doubling.
    const double a = std::abs (sum) / (double) x.size();
    return (cyclesPerSample == 0.0) ? a * a : 2.0 * a * a;
}

double totalPower (const std::vector<double>& x)
{
    double s = 0.0;
    for (double v : x)
        s += v * v;
    return s / (double) x.size();
}

double thd (const std::vector<double>& x, double hz, double rate)
{
    const double fundamental = binPower (x, hz / rate);
    double harmonics = 0.0;
    // Every harmonic below Nyquist: at 1 kHz and 48 kHz, h runs from 2 to 23.
    for (int h = 2; h * hz < rate / 2.0; ++h)
        harmonics += binPower (x, h * hz / rate);
    return std::sqrt (harmonics / fundamental);
}

TEST (MQXPreampSound, DriveDistortsFarMoreThanClean)
{
    // -12 dBFS is an amplitude of about 0.251; half a second settles, then one second holds
    // exactly 1000 cycles.
    const double rate = 48000.0, hz = 1000.0, amplitude = std::pow (10.0, -12.0 / 20.0);
    auto clean = makePreamp ((float) rate, 0, 0);
    auto drive = makePreamp ((float) rate, 1, 0);
    const auto c = render (*clean, hz, rate, amplitude, 24000, 48000);
    const auto d = render (*drive, hz, rate, amplitude, 24000, 48000);
    const double thdClean = thd (c, hz, rate), thdDrive = thd (d, hz, rate);
    std::printf ("THD at 1 kHz, -12 dBFS, default knobs: Clean %.3f %%, Drive %.3f %%\n", 100.0 * thdClean, 100.0 * thdDrive);
    // A fundamental of real size keeps thd from dividing by a near-zero power.
    EXPECT_GT (binPower (c, hz / rate), 1e-8);
    EXPECT_GT (binPower (d, hz / rate), 1e-8);
    EXPECT_GE (thdDrive, 3.0 * thdClean);
}

TEST (MQXPreampSound, OversamplingSuppressesAliasing)
{
    // Everything that is neither DC nor a harmonic of 5 kHz is aliased distortion (the input
    // holds a whole number of cycles, so the bins partition the power exactly).
    const double rate = 44100.0, hz = 5000.0;
    double aliasDb[2] = {};
    // Oversampling indices 0 and 3, that is 1x and 8x.
    const int indices[2] = { 0, 3 };
    for (int i = 0; i < 2; ++i)
    {
        auto drive = makePreamp ((float) rate, 1, indices[i]);
        const auto y = render (*drive, hz, rate, 0.5, 22050, 44100);
        // DC plus h = 1 to 4 (20 kHz is the last below the 22.05 kHz Nyquist) sums all power
        // belonging to the input's harmonics.
        double harmonic = binPower (y, 0.0);
        for (int h = 1; h * hz < rate / 2.0; ++h)
            harmonic += binPower (y, h * hz / rate);
        const double total = totalPower (y);
        // The floor at 1e-30 keeps the logarithm finite if rounding leaves total at or below
        // harmonic.
        aliasDb[i] = 10.0 * std::log10 (std::max (total - harmonic, 1e-30) / total);
    }
    std::printf ("Drive, 5 kHz at 44.1 kHz: non-harmonic power %.1f dB (1x), %.1f dB (8x) relative to the output\n",
                 aliasDb[0], aliasDb[1]);
    // 8x must leave at least 20 dB less non-harmonic power than 1x.
    EXPECT_LE (aliasDb[1], aliasDb[0] - 20.0);
}

struct Setting
{
    int channel;
    float knob;
};

// Names each setting when gtest prints a failing parameter.
std::ostream& operator<< (std::ostream& out, const Setting& s)
{
    return out << (s.channel == 0 ? "Clean" : "Drive") << ", knobs " << s.knob;
}

class MQXPreampStability : public ::testing::TestWithParam<Setting> {};

TEST_P (MQXPreampStability, FullScaleInputStaysBounded)
{
    const Setting s = GetParam();
    // Every oversampling index, each with a fresh preamp at the highest input volume.
    for (int index = 0; index < 4; ++index)
    {
        auto p = makePreamp (44100.0f, s.channel, index, s.knob, 1.0f);
        // Full-scale square and sine at the highest input gain.
        std::vector<float> block (512);
        float peak = 0.0f;
        // 80 blocks of 512: the first 40 (about 0.46 s) are a full-scale 80 Hz square, the rest a
        // full-scale 3 kHz sine.
        for (int b = 0; b < 80; ++b)
        {
            for (size_t i = 0; i < block.size(); ++i)
            {
                // Time comes from the absolute sample index, so both waves stay continuous across
                // blocks.
                const double t = (double) (b * 512 + (int) i) / 44100.0;
                block[i] = b < 40 ? (std::sin (2.0 * pi * 80.0 * t) >= 0.0 ? 1.0f : -1.0f)
                                  : (float) std::sin (2.0 * pi * 3000.0 * t);
            }
            p->processBlockMono (block.data(), (int) block.size());
            for (float x : block)
            {
                ASSERT_TRUE (std::isfinite (x));
                peak = std::max (peak, std::fabs (x));
            }
        }
        EXPECT_LE (peak, 128.0f) << "index " << index;
    }
}

// Both channels, each at the lowest, middle and highest knob setting.
INSTANTIATE_TEST_SUITE_P (Knobs, MQXPreampStability,
                          ::testing::Values (Setting { 0, 0.0f }, Setting { 0, 0.5f }, Setting { 0, 1.0f },
                                             Setting { 1, 0.0f }, Setting { 1, 0.5f }, Setting { 1, 1.0f }));
} // namespace
