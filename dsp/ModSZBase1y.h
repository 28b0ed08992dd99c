#pragma once

#include "CoefficientGlide.h"
#include "SZBase.h"
#include "SampleLanes.h"

// Order-1 section whose coefficients glide to new values over a rate-dependent number of
// samples. Its outputs are rounded to float; the history keeps the unrounded values.
class ModSZBase1y : public SZBase
{
public:
    ModSZBase1y();

    void setSampleRate (float rate) override;
    void reset() override;
    void clearState() override;
    void initCoefficients() override;
    void processStereo (double* left, double* right) override;
    void processMono (double* sample) override;
    void restartSmoothing() override;
    void setAnalogCoefficients (const double* den, const double* num) override;

    // Audio thread, before the first sample of every block: adopt new targets and glide.
    void prepareRamp();

    // Whether the left and the right channel's memories hold the same bits; and the right
    // made a copy of the left.
    bool channelsMatch() const { return leftMatchesRight (x1) && leftMatchesRight (y1); }
    void copyLeftToRight()
    {
        copyLeftIntoRight (x1);
        copyLeftIntoRight (y1);
    }

    // Runs the section on the lanes V for a stretch of samples, its history held in
    // registers and written back when the run ends. Each sample takes one glide step, so
    // the lanes of a sample share its coefficients.
    template <class V>
    class Run
    {
    public:
        explicit Run (ModSZBase1y& s) : section (s), x1 (V::load (s.x1)), y1 (V::load (s.y1)) { loadCoefficients(); }
        ~Run()
        {
            x1.store (section.x1);
            y1.store (section.y1);
        }
        Run (const Run&) = delete;
        Run& operator= (const Run&) = delete;

        V operator() (V x)
        {
            if (section.coefficients.step())
                loadCoefficients();
            V y = (b0 * x + b1 * x1) - a1 * y1;
            y = (y - flush) + flush;
            x1 = x;
            y1 = y;
            return y.roundedToFloat();
        }

    private:
        void loadCoefficients()
        {
            const double* c = section.coefficients.current;
            a1 = V::broadcast (c[0]);
            b0 = V::broadcast (c[1]);
            b1 = V::broadcast (c[2]);
        }

        ModSZBase1y& section;
        V x1, y1;
        V a1, b0, b1;
        const V flush = V::broadcast (1e-20);
    };

protected:
    double a0 = 1.0;
    CoefficientGlide<3> coefficients; // a1, b0, b1
    // Previous input and output, left (or only) and right.
    alignas (16) double x1[2] {};
    alignas (16) double y1[2] {};
};
