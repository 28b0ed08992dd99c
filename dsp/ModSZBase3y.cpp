#include "ModSZBase3y.h"

#include "BilinearTransform.h"
#include "TransitionLength.h"

namespace
{
enum { A1, A2, A3, B0, B1, B2, B3 };
}

ModSZBase3y::ModSZBase3y()
{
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
    for (int i = 0; i < 3; ++i)
        leftX[i] = leftY[i] = rightX[i] = rightY[i] = 0.0;
}

void ModSZBase3y::initCoefficients()
{
    a0 = 1.0;
    coefficients.initialise();
}

double ModSZBase3y::filter (double x, double* xh, double* yh) const
{
    const double* c = coefficients.current;
    double y = (((((c[B2] * xh[1] + c[B3] * xh[2]) + c[B1] * xh[0]) + c[B0] * x) - c[A3] * yh[2]) - c[A2] * yh[1])
               - c[A1] * yh[0];
    y = (y - 1e-20) + 1e-20;
    xh[2] = xh[1];
    xh[1] = xh[0];
    xh[0] = x;
    yh[2] = yh[1];
    yh[1] = yh[0];
    yh[0] = y;
    return (double) (float) y;
}

void ModSZBase3y::processStereo (double* left, double* right)
{
    coefficients.step();
    *left = filter (*left, leftX, leftY);
    *right = filter (*right, rightX, rightY);
}

void ModSZBase3y::processMono (double* sample)
{
    coefficients.step();
    *sample = filter (*sample, leftX, leftY);
}

void ModSZBase3y::restartSmoothing() {}

void ModSZBase3y::setAnalogCoefficients (const double* den, const double* num)
{
    const double rate = (double) sampleRate;
    a0 = bilinearCoefficient (den, 3, 0, rate);
    double targets[7];
    for (int k = 1; k <= 3; ++k)
        targets[A1 + k - 1] = bilinearCoefficient (den, 3, k, rate) / a0;
    for (int k = 0; k <= 3; ++k)
        targets[B0 + k] = bilinearCoefficient (num, 3, k, rate) / a0;
    coefficients.setTargets (targets);
}

void ModSZBase3y::prepareRamp() { coefficients.prepare(); }
