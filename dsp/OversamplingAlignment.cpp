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

void OversamplingAlignment::processBlockStereo (float* left, float* right, int numSamples)
{
    if (effectiveIndex <= 0 || effectiveIndex > 3)
        return;
    const int factor = 1 << effectiveIndex;
    for (int n = 0; n < numSamples; ++n)
    {
        // Both channels go through each lowpass side by side; each keeps its own memories.
        double l = (double) factor * (double) left[n];
        double r = (double) factor * (double) right[n];
        runOversamplingLowpassStereo (b, a, imagingLeft, imagingRight, &l, &r);
        runOversamplingLowpassStereo (b, a, aliasingLeft, aliasingRight, &l, &r);
        left[n] = (float) l;
        right[n] = (float) r;
        for (int i = 1; i < factor; ++i)
        {
            double zl = 0.0, zr = 0.0;
            runOversamplingLowpassStereo (b, a, imagingLeft, imagingRight, &zl, &zr);
            runOversamplingLowpassStereo (b, a, aliasingLeft, aliasingRight, &zl, &zr);
        }
    }
}

void OversamplingAlignment::processBlockMono (float* samples, int numSamples)
{
    if (effectiveIndex <= 0 || effectiveIndex > 3)
        return;
    const int factor = 1 << effectiveIndex;
    for (int n = 0; n < numSamples; ++n)
    {
        const double up = runOversamplingLowpass (b, a, imagingLeft, (double) factor * (double) samples[n]);
        samples[n] = (float) runOversamplingLowpass (b, a, aliasingLeft, up);
        for (int i = 1; i < factor; ++i)
            runOversamplingLowpass (b, a, aliasingLeft, runOversamplingLowpass (b, a, imagingLeft, 0.0));
    }
}
