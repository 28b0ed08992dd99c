#include "SZBase1s.h"

#include "BilinearTransform.h"

SZBase1s::SZBase1s()
{
    SZBase1s::clearState();
    SZBase1s::initCoefficients();
}

void SZBase1s::clearState()
{
    leftX1 = leftY1 = 0.0;
    rightX1 = rightY1 = 0.0;
}

void SZBase1s::initCoefficients()
{
    a0 = 1.0;
    a1 = b0 = b1 = 0.0;
}

namespace
{
inline double firstOrderStep (double x, double& x1, double& y1, double b0, double b1, double a1)
{
    double y = (b0 * x + b1 * x1) - a1 * y1;
    y = (y - 1e-20) + 1e-20;
    x1 = x;
    y1 = y;
    return y;
}
} // namespace

void SZBase1s::processStereo (double* left, double* right)
{
    *left = firstOrderStep (*left, leftX1, leftY1, b0, b1, a1);
    *right = firstOrderStep (*right, rightX1, rightY1, b0, b1, a1);
}

void SZBase1s::processMono (double* sample)
{
    *sample = firstOrderStep (*sample, leftX1, leftY1, b0, b1, a1);
}

void SZBase1s::restartSmoothing() {}

void SZBase1s::setAnalogCoefficients (const double* den, const double* num)
{
    const double rate = (double) sampleRate;
    a0 = bilinearCoefficient (den, 1, 0, rate);
    a1 = bilinearCoefficient (den, 1, 1, rate) / a0;
    b0 = bilinearCoefficient (num, 1, 0, rate) / a0;
    b1 = bilinearCoefficient (num, 1, 1, rate) / a0;
}
