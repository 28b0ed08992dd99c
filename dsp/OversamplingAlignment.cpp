#include "OversamplingAlignment.h"

void OversamplingAlignment::clearState()
{
    imaging = {};
    aliasing = {};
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
// the anti-imaging step it takes its input from. On the lanes V: the left channel alone, or
// left and right side by side.
template <int L, class V>
void OversamplingAlignment::processGroups (float* left, float* right, int numSamples)
{
    OversamplingLowpass<V> imagingLowpass (b, a, imaging);
    OversamplingLowpass<V> aliasingLowpass (b, a, aliasing);
    for (int n = 0; n < numSamples; ++n)
    {
        V kept = V::broadcast (0.0);
        imagingLowpass.template imagingGroup<L> (V::fromSamples (left, right, n) * V::broadcast ((double) L),
                                                 [&] (int position, V x)
                                                 {
                                                     const V y = aliasingLowpass.step (x);
                                                     if (position == 0)
                                                         kept = y;
                                                 });
        // The lowpass overshoots: a dry signal near full float range would overflow as a float.
        kept.limitedToFloatRange().toSamples (left, right, n);
    }
}

void OversamplingAlignment::processBlockStereo (float* left, float* right, int numSamples)
{
    switch (effectiveIndex)
    {
        case 1: processGroups<2, StereoLanes> (left, right, numSamples); break;
        case 2: processGroups<4, StereoLanes> (left, right, numSamples); break;
        case 3: processGroups<8, StereoLanes> (left, right, numSamples); break;
        default: break; // index 0: the dry path stays as it is
    }
}

void OversamplingAlignment::processBlockMono (float* samples, int numSamples)
{
    switch (effectiveIndex)
    {
        case 1: processGroups<2, MonoLanes> (samples, nullptr, numSamples); break;
        case 2: processGroups<4, MonoLanes> (samples, nullptr, numSamples); break;
        case 3: processGroups<8, MonoLanes> (samples, nullptr, numSamples); break;
        default: break;
    }
}
