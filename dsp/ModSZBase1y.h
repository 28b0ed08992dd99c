#pragma once

#include "CoefficientGlide.h"
#include "SZBase.h"

// Order-1 section whose coefficients glide to new values over a rate-dependent number of
// samples. Its outputs are rounded to float; the history keeps the unrounded values.
class ModSZBase1y : public SZBase
{
public:
    ModSZBase1y();

    void setSampleRate (float rate) override;
    void reset() override;
    void clearState() override;
    void initCoefficients() override;
    void processStereo (double* left, double* right) override;
    void processMono (double* sample) override;
    void restartSmoothing() override;
    void setAnalogCoefficients (const double* den, const double* num) override;

    // Audio thread, before the first sample of every block: adopt new targets and glide.
    void prepareRamp();

protected:
    double a0 = 1.0;
    CoefficientGlide<3> coefficients;
    double leftX1 = 0.0, leftY1 = 0.0;
    double rightX1 = 0.0, rightY1 = 0.0;

private:
    double filter (double x, double& x1, double& y1) const;
};
