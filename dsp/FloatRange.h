#pragma once

#include <algorithm>
#include <cfloat>

// Holds every sample inside the finite float range: a result that overflowed to an infinity
// becomes the largest float of its sign. NaNs stay as they are. The pass vectorises.
inline void limitToFloatRange (float* samples, int numSamples)
{
    for (int i = 0; i < numSamples; ++i)
        samples[i] = std::min (std::max (samples[i], -FLT_MAX), FLT_MAX);
}
