#include "ModSZBase1y.h"

#include "BilinearTransform.h"
#include "TransitionLength.h"

namespace
{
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
    leftX1 = leftY1 = 0.0;
    rightX1 = rightY1 = 0.0;
}

void ModSZBase1y::initCoefficients()
{
    a0 = 1.0;
    coefficients.initialise();
}

double ModSZBase1y::filter (double x, double& x1, double& y1) const
{
    const double* c = coefficients.current;
    double y = (c[B0] * x + c[B1] * x1) - c[A1] * y1;
    y = (y - 1e-20) + 1e-20;
    x1 = x;
    y1 = y;
    return (double) (float) y;
}

void ModSZBase1y::processStereo (double* left, double* right)
{
    coefficients.step();
    *left = filter (*left, leftX1, leftY1);
    *right = filter (*right, rightX1, rightY1);
}

void ModSZBase1y::processMono (double* sample)
{
    coefficients.step();
    *sample = filter (*sample, leftX1, leftY1);
}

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
