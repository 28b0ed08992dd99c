/*
 * A first-order section: setAnalogCoefficients turns the analog polynomials into digital
 * coefficients through bilinearCoefficient at the section's rate, and Run applies the resulting
 * difference equation to one sample per call, on mono or stereo lanes.
 */
#include "SZBase1s.h"

#include "BilinearTransform.h"

SZBase1s::SZBase1s()
{
    SZBase1s::clearState();
    SZBase1s::initCoefficients();
}

void SZBase1s::clearState()
{
    x1[0] = x1[1] = 0.0;
    y1[0] = y1[1] = 0.0;
}

void SZBase1s::initCoefficients()
{
    a0 = 1.0;
    a1 = b0 = b1 = 0.0;
}

void SZBase1s::processStereo (double* left, double* right)
{
    Run<StereoLanes> (*this) (StereoLanes::fromSamples (left, right, 0)).toSamples (left, right, 0);
}

void SZBase1s::processMono (double* sample) { *sample = Run<MonoLanes> (*this) ({ *sample }).v; }

void SZBase1s::restartSmoothing() {}

void SZBase1s::setAnalogCoefficients (const double* den, const double* num)
{
    const double rate = (double) sampleRate;
    a0 = bilinearCoefficient (den, 1, 0, rate);
    // Dividing by a0 lets Run apply the equation with no leading coefficient.
    a1 = bilinearCoefficient (den, 1, 1, rate) / a0;
    b0 = bilinearCoefficient (num, 1, 0, rate) / a0;
    b1 = bilinearCoefficient (num, 1, 1, rate) / a0;
}
