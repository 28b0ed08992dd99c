#pragma once

#include "OversamplingFilter.h"

#include <algorithm>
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

    // Any thread may ask which factor runs, while the amp model's worker re-prepares.
    int getActiveIndex() const { return activeIndex.load (std::memory_order_relaxed); }
    float getOversampledRate() const { return oversampledRate; }

protected:
    // Calls fn with the active factor L as a compile-time constant (std::integral_constant),
    // so a chain's frame loops are built once per factor; an index outside 0..3 calls nothing.
    template <typename Fn> void withActiveFactor (Fn&& fn) const
    {
        switch (activeIndex.load (std::memory_order_relaxed))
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

    // The frame loops both chains run, through the chain's own processFrames: a block of host
    // samples on one lane (right null) or two, chunk by chunk.
    template <int chunkFrames, class Chain> void runBlock (Chain& chain, float* left, float* right, int numSamples)
    {
        withActiveFactor ([&] (auto factor) {
            constexpr int L = decltype (factor)::value;
            forEachChunk<L, chunkFrames> (numSamples, [&] (int start, int count) {
                if (right == nullptr)
                    chain.template processFrames<L, MonoLanes> (left + start, (float*) nullptr, count);
                else
                    chain.template processFrames<L, StereoLanes> (left + start, right + start, count);
            });
        });
    }

    // A warm-up on zeros in both channels: while their memories match (as after every clearing)
    // the left lane alone does the work and the right channel takes a copy.
    template <int chunkFrames, class Chain> void runWarmUp (Chain& chain, int numSamples)
    {
        const bool sameChannels = chain.channelsMatch();
        float left[chunkFrames], right[chunkFrames];
        withActiveFactor ([&] (auto factor) {
            constexpr int L = decltype (factor)::value;
            forEachChunk<L, chunkFrames> (numSamples, [&] (int, int count) {
                std::fill_n (left, count, 0.0f);
                std::fill_n (right, count, 0.0f);
                if (sameChannels)
                    chain.template processFrames<L, MonoLanes> (left, (float*) nullptr, count);
                else
                    chain.template processFrames<L, StereoLanes> (left, right, count);
            });
        });
        if (sameChannels)
            chain.copyLeftToRight();
    }

    std::atomic<int> oversamplingIndex { 0 };
    std::atomic<int> activeIndex { 0 };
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
