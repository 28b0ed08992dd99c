#pragma once

#include "ModuleBase.h"
#include "SampleLanes.h"

// First-order lowpass; its highpass form outputs the input minus the lowpass.
class OnePole : public ModuleBase
{
public:
    OnePole();

    void clearState() override;
    void initCoefficients() override;
    void update() override;
    void processStereo (double* left, double* right) override;
    void processMono (double* sample) override;

    void setCutoff (float hz);
    void processHighpassMono (double* sample);
    void processHighpassStereo (double* left, double* right);

    // Whether the left and the right channel's memories hold the same bits; and the right
    // made a copy of the left.
    bool channelsMatch() const { return leftMatchesRight (y1); }
    void copyLeftToRight() { copyLeftIntoRight (y1); }

    // Runs the filter on the lanes V for a stretch of samples, its memory held in registers
    // and written back when the run ends.
    template <class V>
    class Run
    {
    public:
        explicit Run (OnePole& f)
            : filter (f), y1 (V::load (f.y1)), b0 (V::broadcast (f.b0)), a1 (V::broadcast (f.a1))
        {
        }
        ~Run() { y1.store (filter.y1); }
        Run (const Run&) = delete;
        Run& operator= (const Run&) = delete;

        // Tiny outputs end as exact zeros rather than subnormal tails.
        V lowpass (V in)
        {
            const V y = b0 * in - a1 * y1;
            y1 = (y + flush) - flush;
            return y1;
        }
        V highpass (V in) { return in - lowpass (in); }

    private:
        OnePole& filter;
        V y1;
        const V b0, a1;
        const V flush = V::broadcast (1e-20);
    };

protected:
    float cutoff = 0.0f;
    double b0 = 0.0;
    double a1 = 0.0;
    alignas (16) double y1[2] {}; // previous output, left (or only) and right
};
