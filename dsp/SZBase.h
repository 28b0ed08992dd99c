#pragma once

#include "ModuleBase.h"

// A filter section that brings an analog transfer function into the digital domain by the
// bilinear transform at the section's own rate.
class SZBase : public ModuleBase
{
public:
    virtual void restartSmoothing() = 0;
    // Both polynomials lowest power of s first, of the section's order.
    virtual void setAnalogCoefficients (const double* den, const double* num) = 0;
};
