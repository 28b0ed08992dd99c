#include "OversamplingAlignment.h"

void OversamplingAlignment::clearState()
{
    imagingLeft = {};
    aliasingLeft = {};
    imagingRight = {};
    aliasingRight = {};
}

void OversamplingAlignment::initCoefficients()
{
    for (int k = 0; k < oversamplingFilterTaps; ++k)
        b[k] = a[k] = 0.0;
}

void OversamplingAlignment::update()
{
    // The requested index stays as set; only the effective one follows the host rate.
    effectiveIndex = limitOversamplingIndex (requestedIndex.load (std::memory_order_relaxed), sampleRate);
    loadOversamplingCoefficients (effectiveIndex, b, a);
}

void OversamplingAlignment::setRequestedFactor (int index) { requestedIndex.store (index, std::memory_order_relaxed); }

float OversamplingAlignment::processSample (float sample, OversamplingHistory& imaging, OversamplingHistory& aliasing)
{
    const int factor = 1 << effectiveIndex;
    double kept = 0.0;
    for (int i = 0; i < factor; ++i)
    {
        const double member = (i == 0) ? (double) factor * (double) sample : 0.0;
        const double out = runOversamplingLowpass (b, a, aliasing, runOversamplingLowpass (b, a, imaging, member));
        if (i == 0)
            kept = out;
    }
    return (float) kept;
}

void OversamplingAlignment::processBlockStereo (float* left, float* right, int numSamples)
{
    if (effectiveIndex <= 0 || effectiveIndex > 3)
        return;
    for (int i = 0; i < numSamples; ++i)
    {
        left[i] = processSample (left[i], imagingLeft, aliasingLeft);
        right[i] = processSample (right[i], imagingRight, aliasingRight);
    }
}

void OversamplingAlignment::processBlockMono (float* samples, int numSamples)
{
    if (effectiveIndex <= 0 || effectiveIndex > 3)
        return;
    for (int i = 0; i < numSamples; ++i)
        samples[i] = processSample (samples[i], imagingLeft, aliasingLeft);
}
