#include "OnePole.h"

#include <cmath>

namespace
{
// One lowpass step; tiny outputs end as exact zeros rather than subnormal tails.
inline double lowpassStep (double in, double& y1, double b0, double a1)
{
    const double y = b0 * in - a1 * y1;
    y1 = (y + 1e-20) - 1e-20;
    return y1;
}
} // namespace

OnePole::OnePole()
{
    OnePole::clearState();
    OnePole::initCoefficients();
}

void OnePole::clearState()
{
    leftY1 = 0.0;
    rightY1 = 0.0;
}

void OnePole::initCoefficients()
{
    b0 = 0.0;
    a1 = 0.0;
}

void OnePole::update()
{
    const double x = std::exp ((double) cutoff * -6.283185307179586 / (double) sampleRate);
    a1 = -x;
    b0 = a1 + 1.0;
}

void OnePole::setCutoff (float hz) { cutoff = hz; }

void OnePole::processStereo (double* left, double* right)
{
    *left = lowpassStep (*left, leftY1, b0, a1);
    *right = lowpassStep (*right, rightY1, b0, a1);
}

void OnePole::processMono (double* sample)
{
    *sample = lowpassStep (*sample, leftY1, b0, a1);
}

void OnePole::processHighpassMono (double* sample)
{
    *sample -= lowpassStep (*sample, leftY1, b0, a1);
}

void OnePole::processHighpassStereo (double* left, double* right)
{
    *left -= lowpassStep (*left, leftY1, b0, a1);
    *right -= lowpassStep (*right, rightY1, b0, a1);
}
