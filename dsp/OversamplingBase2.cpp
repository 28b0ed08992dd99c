/*
 * Keeps the oversampling state the chains share. setFactor and setSampleRate only store values;
 * clampFactor then limits the index and derives the oversampled rate, and loadCoefficients
 * installs that index's lowpass, publishes it as active and clears the memories.
 */
#include "OversamplingBase2.h"

OversamplingBase2::OversamplingBase2()
{
    OversamplingBase2::clearState();
    OversamplingBase2::initCoefficients();
}

OversamplingBase2::~OversamplingBase2() = default;

void OversamplingBase2::reset()
{
    OversamplingBase2::clearState();
    OversamplingBase2::initCoefficients();
}

void OversamplingBase2::clearState()
{
    imaging = {};
    aliasing = {};
}

void OversamplingBase2::initCoefficients() {}

void OversamplingBase2::setFactor (int index) { oversamplingIndex.store (index, std::memory_order_relaxed); }

void OversamplingBase2::clampFactor()
{
    const int index = limitOversamplingIndex (oversamplingIndex.load (std::memory_order_relaxed), hostSampleRate);
    oversamplingIndex.store (index, std::memory_order_relaxed);
    // Index 2 at a 48000 Hz host gives factor 4 and 192000 Hz; an index outside 0..3 counts as
    // factor 1.
    const int factor = (index >= 0 && index <= 3) ? (1 << index) : 1;
    oversampledRate = (float) factor * hostSampleRate;
}

void OversamplingBase2::loadCoefficients()
{
    const int index = oversamplingIndex.load (std::memory_order_relaxed);
    loadOversamplingCoefficients (index, b, a);
    activeIndex.store (index, std::memory_order_relaxed);
    // With index 0 the per-sample lowpass calls return at once and leave samples untouched.
    filtersActive = index != 0;
    // Clearing after the swap keeps the new coefficients from running on memories built by the old
    // ones.
    OversamplingBase2::clearState();
}

void OversamplingBase2::setSampleRate (float hostRate) { hostSampleRate = hostRate; }
