/*
 * Sets up and runs the order-3 section: construction and reset zero its history and reinitialise
 * the coefficient glide, and setAnalogCoefficients turns analog polynomials into digital targets
 * divided by a0. Each process call builds a Run for a single sample, which takes one glide step
 * and writes the history back when destroyed.
 */
#include "ModSZBase3y.h"

#include "BilinearTransform.h"
#include "TransitionLength.h"

namespace
{
enum { A1, A2, A3, B0, B1, B2, B3 };
}

ModSZBase3y::ModSZBase3y()
{
    // Qualified so this class's own versions run without virtual dispatch.
    ModSZBase3y::initCoefficients();
    ModSZBase3y::clearState();
}

void ModSZBase3y::setSampleRate (float rate)
{
    sampleRate = rate;
    coefficients.setLength (transitionLength (rate));
}

void ModSZBase3y::reset()
{
    initCoefficients();
    clearState();
}

void ModSZBase3y::clearState()
{
    for (int k = 0; k < 3; ++k)
        x[k][0] = x[k][1] = y[k][0] = y[k][1] = 0.0;
}

void ModSZBase3y::initCoefficients()
{
    a0 = 1.0;
    coefficients.initialise();
}

void ModSZBase3y::processStereo (double* left, double* right)
{
    Run<StereoLanes> (*this) (StereoLanes::fromSamples (left, right, 0)).toSamples (left, right, 0);
}

void ModSZBase3y::processMono (double* sample) { *sample = Run<MonoLanes> (*this) ({ *sample }).v; }

void ModSZBase3y::restartSmoothing() {}

void ModSZBase3y::setAnalogCoefficients (const double* den, const double* num)
{
    const double rate = (double) sampleRate;
    a0 = bilinearCoefficient (den, 3, 0, rate);
    // Slots follow the enum, which is the order Run reads from current: denominator terms 1..3 go
    // to slots 0..2 and numerator terms 0..3 to slots 3..6.
    double targets[7];
    for (int k = 1; k <= 3; ++k)
        targets[A1 + k - 1] = bilinearCoefficient (den, 3, k, rate) / a0;
    for (int k = 0; k <= 3; ++k)
        targets[B0 + k] = bilinearCoefficient (num, 3, k, rate) / a0;
    coefficients.setTargets (targets);
}

void ModSZBase3y::prepareRamp() { coefficients.prepare(); }
