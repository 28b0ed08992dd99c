#pragma once

#include "FxModuleBase.h"

#include <atomic>
#include <cstdint>

// Input gain with a linear ramp. The target is set from the parameter thread; the audio
// thread starts a ramp at the next block that sees a new target.
class SmoothVolumeFx : public FxModuleBase
{
public:
    SmoothVolumeFx();

    void setSampleRate (float rate) override;
    void reset() override;
    void clearState() override;
    void initCoefficients() override;
    void update() override;
    void processBlockStereo (float* left, float* right, int numSamples) override;
    void processBlockMono (float* samples, int numSamples) override;

    void setTargetGain (float gain);
    void jumpToTarget();

private:
    void startRamp (float target);
    void startRampIfTargetChanged();
    float nextGain();
    template <int NumChannels> void processChannels (float* left, float* right, int numSamples);

    float currentGain = 0.0f;
    std::atomic<float> targetGain { 0.0f };
    float appliedTarget = -1.0f;
    float increment = 0.0f;
    int16_t stepCount = 0;
    bool firstUse = true;
    int rampLength = 2048;
};
