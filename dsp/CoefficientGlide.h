#pragma once

#include <atomic>
#include <cstdint>

// Coefficients that glide linearly to new targets. Targets arrive from the thread that
// commits a parameter; the audio thread adopts them at its next block start (prepare) and
// steps the glide once per sample. The hand-off is a sequence lock, so the audio thread
// never waits and never sees a half-written target set: a set caught mid-write is adopted
// at a later block. Writers must take turns (the preamp commits under its control mutex).
template <int Count>
class CoefficientGlide
{
    static_assert (std::atomic<double>::is_always_lock_free && std::atomic<uint32_t>::is_always_lock_free,
                   "the audio thread must never wait on the hand-off");

public:
    CoefficientGlide() { initialise(); }

    // Neutral state: everything 0, nothing pending, the next targets apply at once.
    void initialise()
    {
        for (int i = 0; i < Count; ++i)
            targets[i] = current[i] = start[i] = increments[i] = 0.0;
        position = 0;
        firstTime = true;
        adoptedSequence = sequence.load (std::memory_order_acquire);
    }

    void setLength (int numSamples)
    {
        length = numSamples;
        inverseLength = 1.0 / (double) numSamples;
    }

    void setTargets (const double* newTargets)
    {
        if (firstTime)
        {
            // First coefficients after initialise take effect at once; the section is not
            // being heard at that moment.
            for (int i = 0; i < Count; ++i)
                targets[i] = current[i] = newTargets[i];
            position = length;
            firstTime = false;
            return;
        }

        // Release stores on the payload keep the odd sequence ahead of every target, so a
        // reader that sees a new target also sees the write in progress (no bare fences:
        // ThreadSanitizer does not model them).
        const uint32_t s = sequence.load (std::memory_order_relaxed);
        sequence.store (s + 1, std::memory_order_relaxed);
        for (int i = 0; i < Count; ++i)
            published[i].store (newTargets[i], std::memory_order_release);
        sequence.store (s + 2, std::memory_order_release);
    }

    // Audio thread, at a block start: start gliding from the present coefficients to
    // targets that arrived since the last adoption.
    void prepare()
    {
        const uint32_t s1 = sequence.load (std::memory_order_acquire);
        if (s1 == adoptedSequence || (s1 & 1u) != 0)
            return;

        double fresh[Count];
        for (int i = 0; i < Count; ++i)
            fresh[i] = published[i].load (std::memory_order_acquire);
        if (sequence.load (std::memory_order_relaxed) != s1)
            return;

        adoptedSequence = s1;
        for (int i = 0; i < Count; ++i)
        {
            targets[i] = fresh[i];
            start[i] = current[i];
            increments[i] = (targets[i] - current[i]) * inverseLength;
        }
        position = 0;
    }

    // Audio thread, once per sample; true when the current coefficients moved. New targets
    // waiting for adoption stop a running glide where it is until the next block start.
    bool step()
    {
        if (position >= length || sequence.load (std::memory_order_relaxed) != adoptedSequence)
            return false;

        const int k = ++position;
        if (k >= length)
        {
            for (int i = 0; i < Count; ++i)
                current[i] = targets[i];
            return true;
        }
        for (int i = 0; i < Count; ++i)
            current[i] = start[i] + (double) k * increments[i];
        return true;
    }

    double current[Count];

private:
    double targets[Count];
    double start[Count];
    double increments[Count];
    std::atomic<double> published[Count] {};
    std::atomic<uint32_t> sequence { 0 };
    uint32_t adoptedSequence = 0;
    bool firstTime = true;
    int position = 0;
    int length = 2048;
    double inverseLength = 1.0 / 2048.0;
};
