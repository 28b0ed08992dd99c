/*
 * Derives the one-pole coefficients in update from cutoff and rate, and runs each sample through a
 * temporary Run, lowpass or highpass. setCutoff only stores the value, so update must follow
 * before it takes effect.
 */
#include "OnePole.h"

#include <cmath>

OnePole::OnePole()
{
    OnePole::clearState();
    OnePole::initCoefficients();
}

void OnePole::clearState()
{
    y1[0] = 0.0;
    y1[1] = 0.0;
}

void OnePole::initCoefficients()
{
    b0 = 0.0;
    a1 = 0.0;
}

void OnePole::update()
{
    // x = exp(-2π·fc/fs); for 1000 Hz at 44100 Hz, x ≈ 0.867, so a1 ≈ -0.867 and b0 ≈ 0.133,
    // summing to unity gain at DC.
    const double x = std::exp ((double) cutoff * -6.283185307179586 / (double) sampleRate);
    a1 = -x;
    b0 = a1 + 1.0;
}

void OnePole::setCutoff (float hz) { cutoff = hz; }

void OnePole::processStereo (double* left, double* right)
{
    Run<StereoLanes> (*this).lowpass (StereoLanes::fromSamples (left, right, 0)).toSamples (left, right, 0);
}

void OnePole::processMono (double* sample)
{
    *sample = Run<MonoLanes> (*this).lowpass ({ *sample }).v;
}

void OnePole::processHighpassMono (double* sample)
{
    *sample = Run<MonoLanes> (*this).highpass ({ *sample }).v;
}

void OnePole::processHighpassStereo (double* left, double* right)
{
    Run<StereoLanes> (*this).highpass (StereoLanes::fromSamples (left, right, 0)).toSamples (left, right, 0);
}
