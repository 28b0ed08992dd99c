#pragma once

#include "SZBase.h"
#include "SampleLanes.h"

// First-order section whose coefficients take effect at once.
class SZBase1s : public SZBase
{
public:
    SZBase1s();

    void clearState() override;
    void initCoefficients() override;
    void processStereo (double* left, double* right) override;
    void processMono (double* sample) override;
    void restartSmoothing() override;
    void setAnalogCoefficients (const double* den, const double* num) override;

    // Whether the left and the right channel's memories hold the same bits; and the right
    // made a copy of the left.
    bool channelsMatch() const { return leftMatchesRight (x1) && leftMatchesRight (y1); }
    void copyLeftToRight()
    {
        copyLeftIntoRight (x1);
        copyLeftIntoRight (y1);
    }

    // Runs the section on the lanes V for a stretch of samples, its history held in
    // registers and written back when the run ends.
    template <class V>
    class Run
    {
    public:
        explicit Run (SZBase1s& s)
            : section (s), x1 (V::load (s.x1)), y1 (V::load (s.y1)), b0 (V::broadcast (s.b0)),
              b1 (V::broadcast (s.b1)), a1 (V::broadcast (s.a1))
        {
        }
        ~Run()
        {
            x1.store (section.x1);
            y1.store (section.y1);
        }
        Run (const Run&) = delete;
        Run& operator= (const Run&) = delete;

        V operator() (V x)
        {
            V y = (b0 * x + b1 * x1) - a1 * y1;
            y = (y - flush) + flush;
            x1 = x;
            y1 = y;
            return y;
        }

    private:
        SZBase1s& section;
        V x1, y1;
        const V b0, b1, a1;
        const V flush = V::broadcast (1e-20);
    };

protected:
    double a0 = 1.0;
    double a1 = 0.0, b0 = 0.0, b1 = 0.0;
    // Previous input and output, left (or only) and right.
    alignas (16) double x1[2] {};
    alignas (16) double y1[2] {};
};
