#pragma once

// The 14th-order IIR lowpass shared by the chains' oversampling and the dry-path alignment.

constexpr int oversamplingFilterTaps = 15;

// Input and output histories of one lowpass on one channel: x[0] / y[0] the newest.
struct OversamplingHistory
{
    double x[oversamplingFilterTaps] {};
    double y[oversamplingFilterTaps] {};
};

// The oversampling index (0..3) the host rate allows for a requested one.
int limitOversamplingIndex (int requestedIndex, float hostRate);

// Loads b0..b14 and a0..a14 (lowest power of z^-1 first) of the lowpass for an index;
// index 0, or any index without a filter, loads zeros.
void loadOversamplingCoefficients (int index, double* b, double* a);

// One lowpass step in double precision; returns the output.
double runOversamplingLowpass (const double* b, const double* a, OversamplingHistory& history, double input);
