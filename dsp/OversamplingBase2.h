#pragma once

#include "OversamplingFilter.h"

#include <atomic>
#include <type_traits>

// Second base of the two chains: the oversampling index, the host and oversampled rates and
// the anti-imaging and anti-aliasing lowpasses for a left and a right channel.
class OversamplingBase2
{
public:
    OversamplingBase2();
    virtual ~OversamplingBase2();

    virtual void reset();
    virtual void clearState();
    virtual void initCoefficients();
    // Stores the requested index; nothing changes until the chain's oversampling change.
    virtual void setFactor (int index);
    // Limits the index by the host rate and sets the oversampled rate.
    virtual void clampFactor();
    // Loads the lowpass of the current index and clears the filter memories.
    virtual void loadCoefficients();

    void setSampleRate (float hostRate);

    // Per oversampled sample, so defined here for the chains to inline.
    void antiImagingMono (double* sample) { runLowpass (imaging, sample, nullptr); }
    void antiImagingStereo (double* left, double* right) { runLowpass (imaging, left, right); }
    void antiAliasingMono (double* sample) { runLowpass (aliasing, sample, nullptr); }
    void antiAliasingStereo (double* left, double* right) { runLowpass (aliasing, left, right); }

    int getActiveIndex() const { return activeIndex; }
    float getOversampledRate() const { return oversampledRate; }

protected:
    // Calls fn with the active factor L as a compile-time constant (std::integral_constant),
    // so a chain's frame loops are built once per factor; an index outside 0..3 calls nothing.
    template <typename Fn> void withActiveFactor (Fn&& fn) const
    {
        switch (activeIndex)
        {
            case 0: fn (std::integral_constant<int, 1>()); break;
            case 1: fn (std::integral_constant<int, 2>()); break;
            case 2: fn (std::integral_constant<int, 4>()); break;
            case 3: fn (std::integral_constant<int, 8>()); break;
            default: break;
        }
    }

    // Splits numSamples host samples into runs (start, count) whose L-times oversampled frames
    // fit a chain's chunk buffers of chunkFrames samples.
    template <int L, int chunkFrames, typename Fn> static void forEachChunk (int numSamples, Fn&& fn)
    {
        constexpr int perChunk = chunkFrames / L;
        for (int start = 0; start < numSamples; start += perChunk)
            fn (start, numSamples - start < perChunk ? numSamples - start : perChunk);
    }

    std::atomic<int> oversamplingIndex { 0 };
    int activeIndex = 0;
    bool filtersActive = false;
    float hostSampleRate = 44100.0f;
    float oversampledRate = 44100.0f;
    double b[oversamplingFilterTaps] {};
    double a[oversamplingFilterTaps] {};
    // The anti-imaging and the anti-aliasing lowpass, each for the left and the right channel.
    OversamplingHistory imaging, aliasing;

private:
    void runLowpass (OversamplingHistory& history, double* left, double* right)
    {
        if (! filtersActive)
            return;
        if (right == nullptr)
            *left = OversamplingLowpass<MonoLanes> (b, a, history).step ({ *left }).v;
        else
            OversamplingLowpass<StereoLanes> (b, a, history)
                .step (StereoLanes::fromSamples (left, right, 0))
                .toSamples (left, right, 0);
    }
};
