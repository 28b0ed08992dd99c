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
    // On the lanes V: left (or only) from left, right from right when V has two lanes.
    template <int L, class V> void processGroups (float* left, float* right, int numSamples);

    std::atomic<int> requestedIndex { 0 };
    int effectiveIndex = 0;
    double b[oversamplingFilterTaps] {};
    double a[oversamplingFilterTaps] {};
    // The anti-imaging and the anti-aliasing lowpass, each for the left and the right channel.
    OversamplingHistory imaging, aliasing;
};
