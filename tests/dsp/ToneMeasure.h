#pragma once

#include <cmath>
#include <complex>
#include <vector>

// Amplitude of the component at `cyclesPerSample` in a signal that holds a whole number of
// its cycles (a single DFT bin, so other whole-cycle components do not leak into it).
inline double toneAmplitude (const std::vector<double>& signal, double cyclesPerSample)
{
    const double pi = 3.14159265358979323846;
    std::complex<double> sum = 0.0;
    for (size_t n = 0; n < signal.size(); ++n)
        sum += signal[n] * std::polar (1.0, -2.0 * pi * cyclesPerSample * (double) n);
    const double scale = (cyclesPerSample == 0.0 || cyclesPerSample == 0.5) ? 1.0 : 2.0;
    return scale * std::abs (sum) / (double) signal.size();
}

inline double toDecibels (double gain) { return 20.0 * std::log10 (gain); }

// |H(j 2 pi f)| of an analog transfer function given lowest power of s first.
inline double analogMagnitude (const double* den, const double* num, int order, double hz)
{
    const double pi = 3.14159265358979323846;
    const std::complex<double> s (0.0, 2.0 * pi * hz);
    std::complex<double> d = 0.0, n = 0.0, power = 1.0;
    for (int i = 0; i <= order; ++i)
    {
        d += den[i] * power;
        n += num[i] * power;
        power *= s;
    }
    return std::abs (n / d);
}

inline bool isSubnormal (double x) { return x != 0.0 && std::fpclassify (x) == FP_SUBNORMAL; }
