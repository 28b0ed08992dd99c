#pragma once

#include "SZBase.h"

// First-order section whose coefficients take effect at once.
class SZBase1s : public SZBase
{
public:
    SZBase1s();

    void clearState() override;
    void initCoefficients() override;
    void processStereo (double* left, double* right) override;
    void processMono (double* sample) override;
    void restartSmoothing() override;
    void setAnalogCoefficients (const double* den, const double* num) override;

protected:
    double a0 = 1.0;
    double a1 = 0.0, b0 = 0.0, b1 = 0.0;
    double leftX1 = 0.0, leftY1 = 0.0;
    double rightX1 = 0.0, rightY1 = 0.0;
};
