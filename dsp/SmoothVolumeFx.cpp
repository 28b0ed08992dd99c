#include "SmoothVolumeFx.h"

#include "FloatRange.h"
#include "TransitionLength.h"

#include <cmath>

SmoothVolumeFx::SmoothVolumeFx()
{
    clearState();
    initCoefficients();
}

void SmoothVolumeFx::setSampleRate (float rate)
{
    sampleRate = rate;
    rampLength = transitionLength (rate);
}

void SmoothVolumeFx::reset()
{
    clearState();
    initCoefficients();
}

void SmoothVolumeFx::clearState() {}

void SmoothVolumeFx::initCoefficients()
{
    firstUse = true;
    stepCount = 0;
    currentGain = 0.0f;
    increment = 0.0f;
}

void SmoothVolumeFx::update() { startRamp (targetGain.load (std::memory_order_relaxed)); }

void SmoothVolumeFx::setTargetGain (float gain) { targetGain.store (gain, std::memory_order_relaxed); }

void SmoothVolumeFx::jumpToTarget()
{
    const float target = targetGain.load (std::memory_order_relaxed);
    appliedTarget = target;
    currentGain = target;
    stepCount = (int16_t) rampLength;
    increment = 0.0f;
}

void SmoothVolumeFx::startRamp (float target)
{
    if (firstUse)
    {
        currentGain = target;
        firstUse = false;
    }
    increment = (target - currentGain) / (float) rampLength;
    stepCount = 0;
}

void SmoothVolumeFx::startRampIfTargetChanged()
{
    const float target = targetGain.load (std::memory_order_relaxed);
    // Written as a negated equality so that a NaN on either side counts as a change.
    if (! (appliedTarget == target))
    {
        startRamp (target);
        appliedTarget = target;
    }
}

float SmoothVolumeFx::nextGain()
{
    if (stepCount < rampLength)
    {
        ++stepCount;
        currentGain += increment;
        if (stepCount == rampLength)
            currentGain = appliedTarget;
    }
    return currentGain;
}

// One ramp step per sample, applied to every channel of it alike. A gain above 1 on an input
// near full float range overflows to an infinity, which the filters behind would turn into
// NaNs for good: such a product is held at the largest float, in a pass that vectorises. A
// steady gain of at most 1 cannot overflow a finite sample, so that pass is left out then.
template <int NumChannels>
void SmoothVolumeFx::processChannels (float* left, float* right, int numSamples)
{
    startRampIfTargetChanged();
    const bool steady = stepCount >= rampLength;
    for (int i = 0; i < numSamples; ++i)
    {
        const float gain = nextGain();
        left[i] *= gain;
        if constexpr (NumChannels == 2)
            right[i] *= gain;
    }

    if (steady && std::fabs (currentGain) <= 1.0f)
        return;
    limitToFloatRange (left, numSamples);
    if constexpr (NumChannels == 2)
        limitToFloatRange (right, numSamples);
}

void SmoothVolumeFx::processBlockStereo (float* left, float* right, int numSamples)
{
    processChannels<2> (left, right, numSamples);
}

void SmoothVolumeFx::processBlockMono (float* samples, int numSamples) { processChannels<1> (samples, nullptr, numSamples); }
