/*
 * A one-pole, one-zero section. setAnalogCoefficients maps a first-order analog ratio through the
 * bilinear transform at the stored rate and divides it by a0. It then hands the three results to a
 * coefficient ramp, whose glide length follows the rate. Processing runs through Run on one or two
 * lanes, each with one-sample histories.
 */
#include "ModSZBase1y.h"

#include "BilinearTransform.h"
#include "TransitionLength.h"

namespace
{
// Slots of the targets array, in the order the coefficient ramp receives them.
enum { A1, B0, B1 };
}

ModSZBase1y::ModSZBase1y()
{
    ModSZBase1y::initCoefficients();
    ModSZBase1y::clearState();
}

void ModSZBase1y::setSampleRate (float rate)
{
    sampleRate = rate;
    coefficients.setLength (transitionLength (rate));
}

void ModSZBase1y::reset()
{
    initCoefficients();
    clearState();
}

void ModSZBase1y::clearState()
{
    // Clears only the histories of both lanes; the coefficients and their ramp stay as they are.
    x1[0] = x1[1] = 0.0;
    y1[0] = y1[1] = 0.0;
}

void ModSZBase1y::initCoefficients()
{
    a0 = 1.0;
    coefficients.initialise();
}

void ModSZBase1y::processStereo (double* left, double* right)
{
    Run<StereoLanes> (*this) (StereoLanes::fromSamples (left, right, 0)).toSamples (left, right, 0);
}

void ModSZBase1y::processMono (double* sample) { *sample = Run<MonoLanes> (*this) ({ *sample }).v; }

void ModSZBase1y::restartSmoothing() {}

void ModSZBase1y::setAnalogCoefficients (const double* den, const double* num)
{
    const double rate = (double) sampleRate;
    a0 = bilinearCoefficient (den, 1, 0, rate);
    double targets[3];
    targets[A1] = bilinearCoefficient (den, 1, 1, rate) / a0;
    targets[B0] = bilinearCoefficient (num, 1, 0, rate) / a0;
    targets[B1] = bilinearCoefficient (num, 1, 1, rate) / a0;
    coefficients.setTargets (targets);
}

void ModSZBase1y::prepareRamp() { coefficients.prepare(); }
