/*
 * Checks the bilinear-transform helpers and the audio taper. It covers exact factorials, the
 * z-domain coefficients each power of s produces, a third-order filter whose digital response must
 * match the analog one at the prewarped frequency, and a taper that is computed in single
 * precision.
 */
#include "AudioTaper.h"
#include "BilinearTransform.h"

#include <cmath>
#include <complex>
#include <gtest/gtest.h>
#include <vector>

TEST (Factorial, SmallValuesAreExact)
{
    // Stored as doubles so EXPECT_EQ compares exactly; every value up to 10! = 3628800 is an
    // integer a double holds without rounding.
    const double expected[] = { 1, 1, 2, 6, 24, 120, 720, 5040, 40320, 362880, 3628800 };
    for (int n = 0; n <= 10; ++n)
        EXPECT_EQ (factorial (n), expected[n]) << n;
}

TEST (BilinearCoefficient, PowersOfSBecomeBinomialProducts)
{
    // With K = 1 (rate 0.5), s^i turns into (1 - z^-1)^i (1 + z^-1)^(N - i).
    struct Case
    {
        int order;
        std::vector<double> poly;
        std::vector<double> expected;
    };
    // Worked case: order 3 with poly s^1 gives (1 - z^-1)(1 + z^-1)^2 = 1 + z^-1 - z^-2 - z^-3,
    // hence {1, 1, -1, -1}; order 1 with s alone gives {1, -1}.
    const Case cases[] = {
        { 1, { 1, 0 }, { 1, 1 } },
        { 1, { 0, 1 }, { 1, -1 } },
        { 3, { 1, 0, 0, 0 }, { 1, 3, 3, 1 } },
        { 3, { 0, 1, 0, 0 }, { 1, 1, -1, -1 } },
        { 3, { 0, 0, 1, 0 }, { 1, -1, -1, 1 } },
        { 3, { 0, 0, 0, 1 }, { 1, -3, 3, -1 } },
    };
    for (const auto& c : cases)
        for (int n = 0; n <= c.order; ++n)
            EXPECT_EQ (bilinearCoefficient (c.poly.data(), c.order, n, 0.5), c.expected[(size_t) n])
                << "order " << c.order << " n " << n;
}

TEST (BilinearCoefficient, DigitalResponseEqualsAnalogAtWarpedFrequency)
{
    const double pi = 3.14159265358979323846;
    const double rate = 96000.0;
    // The substitution is s = K (1 - z^-1)/(1 + z^-1), so on the unit circle z = e^{jw} maps to s
    // = jK tan(w/2), the point the analog side is evaluated at below.
    const double k = 2.0 * rate;
    const double den[4] = { 1.0, 3.0e-3, 2.0e-6, 4.0e-10 };
    const double num[4] = { 0.5, 1.0e-3, 5.0e-7, 1.0e-10 };

    double a[4], b[4];
    for (int n = 0; n <= 3; ++n)
    {
        a[n] = bilinearCoefficient (den, 3, n, rate);
        b[n] = bilinearCoefficient (num, 3, n, rate);
    }
    for (double hz : { 20.0, 200.0, 2000.0, 10000.0, 30000.0 })
    {
        const double w = 2.0 * pi * hz / rate;
        // zInv = e^{-jw}; p steps through its powers so dz and nz are the digital polynomials
        // evaluated at this frequency.
        const std::complex<double> zInv = std::polar (1.0, -w);
        std::complex<double> dz = 0.0, nz = 0.0, p = 1.0;
        for (int n = 0; n <= 3; ++n)
        {
            dz += a[n] * p;
            nz += b[n] * p;
            p *= zInv;
        }
        const std::complex<double> s (0.0, k * std::tan (w / 2.0));
        std::complex<double> ds = 0.0, ns = 0.0, q = 1.0;
        for (int i = 0; i <= 3; ++i)
        {
            ds += den[i] * q;
            ns += num[i] * q;
            q *= s;
        }
        const auto digital = nz / dz;
        const auto analog = ns / ds;
        // Only the ratio nz/dz is compared, so a common scale in a and b cancels; the bound is
        // relative to |analog|, holding 30 kHz near Nyquist to the same accuracy as 20 Hz.
        EXPECT_NEAR (std::abs (digital - analog), 0.0, 1e-9 * std::abs (analog)) << hz;
    }
}

TEST (AudioTaper, EndsAndMidpoint)
{
    EXPECT_EQ (audioTaper (0.0f), 0.0);
    // By the reference formula below, 0.5 gives (81^0.5 - 1) * 0.0125 = (9 - 1) * 0.0125 = 0.1,
    // and 1.0 gives 80 * 0.0125 = 1.
    EXPECT_NEAR (audioTaper (0.5f), 0.1, 1e-7);
    EXPECT_NEAR (audioTaper (1.0f), 1.0, 1e-7);
}

TEST (AudioTaper, ComputedInSinglePrecision)
{
    bool differsFromDouble = false;
    for (float v : { 0.1f, 0.25f, 0.5f, 0.77f, 0.9f })
    {
        const double t = audioTaper (v);
        // A double that survives a round trip through float already had float precision, so this
        // holds only if the result came from single-precision arithmetic.
        EXPECT_EQ (t, (double) (float) t) << v;
        const double exact = (std::pow (81.0, (double) v) - 1.0) * 0.0125;
        EXPECT_NEAR (t, exact, 1e-6) << v;
        differsFromDouble = differsFromDouble || t != exact;
    }
    // Keeps the test from passing trivially: at least one result must differ from the
    // double-precision formula.
    EXPECT_TRUE (differsFromDouble);
}
