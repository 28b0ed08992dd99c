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

// Each lowpass sees the group (L x, 0, ..., 0) in order; each anti-aliasing step follows
// the anti-imaging step it takes its input from.
template <int L>
void OversamplingAlignment::processGroupsStereo (float* left, float* right, int numSamples)
{
    for (int n = 0; n < numSamples; ++n)
    {
        double keptLeft = 0.0, keptRight = 0.0;
        runImagingGroupStereo<L> (b, a, imagingLeft, imagingRight, (double) L * (double) left[n],
                                  (double) L * (double) right[n],
                                  [&] (int position, double l, double r)
                                  {
                                      runOversamplingLowpassStereo (b, a, aliasingLeft, aliasingRight, &l, &r);
                                      if (position == 0)
                                      {
                                          keptLeft = l;
                                          keptRight = r;
                                      }
                                  });
        left[n] = (float) keptLeft;
        right[n] = (float) keptRight;
    }
}

template <int L>
void OversamplingAlignment::processGroupsMono (float* samples, int numSamples)
{
    for (int n = 0; n < numSamples; ++n)
    {
        double kept = 0.0;
        runImagingGroup<L> (b, a, imagingLeft, (double) L * (double) samples[n],
                            [&] (int position, double x)
                            {
                                const double y = runOversamplingLowpass (b, a, aliasingLeft, x);
                                if (position == 0)
                                    kept = y;
                            });
        samples[n] = (float) kept;
    }
}

void OversamplingAlignment::processBlockStereo (float* left, float* right, int numSamples)
{
    switch (effectiveIndex)
    {
        case 1: processGroupsStereo<2> (left, right, numSamples); break;
        case 2: processGroupsStereo<4> (left, right, numSamples); break;
        case 3: processGroupsStereo<8> (left, right, numSamples); break;
        default: break; // index 0: the dry path stays as it is
    }
}

void OversamplingAlignment::processBlockMono (float* samples, int numSamples)
{
    switch (effectiveIndex)
    {
        case 1: processGroupsMono<2> (samples, numSamples); break;
        case 2: processGroupsMono<4> (samples, numSamples); break;
        case 3: processGroupsMono<8> (samples, numSamples); break;
        default: break;
    }
}
