#pragma once

#include "FxModuleBase.h"
#include "OversamplingFilter.h"

#include <atomic>

// Runs the dry signal through the same oversampling lowpasses as the wet signal, without
// stages, so that both keep the same delay and phase when they are mixed.
class OversamplingAlignment : public FxModuleBase
{
public:
    void clearState() override;
    void initCoefficients() override;
    // Loads the lowpass of the requested index as limited by the host rate.
    void update() override;
    void processBlockStereo (float* left, float* right, int numSamples) override;
    void processBlockMono (float* samples, int numSamples) override;

    // 0..3; takes effect at the next update.
    void setRequestedFactor (int index);

    int getEffectiveIndex() const { return effectiveIndex; }

private:
    template <int L> void processGroupsStereo (float* left, float* right, int numSamples);
    template <int L> void processGroupsMono (float* samples, int numSamples);

    std::atomic<int> requestedIndex { 0 };
    int effectiveIndex = 0;
    double b[oversamplingFilterTaps] {};
    double a[oversamplingFilterTaps] {};
    OversamplingHistory imagingLeft, aliasingLeft, imagingRight, aliasingRight;
};
