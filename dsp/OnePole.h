#pragma once

#include "ModuleBase.h"

// First-order lowpass; its highpass form outputs the input minus the lowpass.
class OnePole : public ModuleBase
{
public:
    OnePole();

    void clearState() override;
    void initCoefficients() override;
    void update() override;
    void processStereo (double* left, double* right) override;
    void processMono (double* sample) override;

    void setCutoff (float hz);
    void processHighpassMono (double* sample);
    void processHighpassStereo (double* left, double* right);

protected:
    float cutoff = 0.0f;
    double b0 = 0.0;
    double a1 = 0.0;
    double leftY1 = 0.0;
    double rightY1 = 0.0;
};
