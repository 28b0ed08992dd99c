#pragma once

#include "DspBase.h"

// A module that processes float blocks in place.
class FxModuleBase : public DspBase
{
public:
    FxModuleBase() { name = "FxModuleBase"; }

    virtual void processBlockStereo (float* left, float* right, int numSamples) = 0;
    virtual void processBlockMono (float* samples, int numSamples) = 0;
};
