#pragma once

#include "CoefficientGlide.h"
#include "SZBase.h"
#include "SampleLanes.h"

// Order-3 section whose coefficients glide to new values over a rate-dependent number of
// samples. Its outputs are rounded to float; the history keeps the unrounded values.
class ModSZBase3y : public SZBase
{
public:
    ModSZBase3y();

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
    bool channelsMatch() const
    {
        for (int k = 0; k < 3; ++k)
            if (! leftMatchesRight (x[k]) || ! leftMatchesRight (y[k]))
                return false;
        return true;
    }
    void copyLeftToRight()
    {
        for (int k = 0; k < 3; ++k)
        {
            copyLeftIntoRight (x[k]);
            copyLeftIntoRight (y[k]);
        }
    }

    // Runs the section on the lanes V for a stretch of samples, its history held in
    // registers and written back when the run ends. Each sample takes one glide step, so
    // the lanes of a sample share its coefficients.
    template <class V>
    class Run
    {
    public:
        explicit Run (ModSZBase3y& s)
            : section (s), x1 (V::load (s.x[0])), x2 (V::load (s.x[1])), x3 (V::load (s.x[2])),
              y1 (V::load (s.y[0])), y2 (V::load (s.y[1])), y3 (V::load (s.y[2]))
        {
            loadCoefficients();
        }
        ~Run()
        {
            x1.store (section.x[0]);
            x2.store (section.x[1]);
            x3.store (section.x[2]);
            y1.store (section.y[0]);
            y2.store (section.y[1]);
            y3.store (section.y[2]);
        }
        Run (const Run&) = delete;
        Run& operator= (const Run&) = delete;

        V operator() (V x)
        {
            if (section.coefficients.step())
                loadCoefficients();
            V y = (((((b2 * x2 + b3 * x3) + b1 * x1) + b0 * x) - a3 * y3) - a2 * y2) - a1 * y1;
            y = (y - flush) + flush;
            x3 = x2;
            x2 = x1;
            x1 = x;
            y3 = y2;
            y2 = y1;
            y1 = y;
            return y.roundedToFloat();
        }

    private:
        void loadCoefficients()
        {
            const double* c = section.coefficients.current;
            a1 = V::broadcast (c[0]);
            a2 = V::broadcast (c[1]);
            a3 = V::broadcast (c[2]);
            b0 = V::broadcast (c[3]);
            b1 = V::broadcast (c[4]);
            b2 = V::broadcast (c[5]);
            b3 = V::broadcast (c[6]);
        }

        ModSZBase3y& section;
        V x1, x2, x3, y1, y2, y3;
        V a1, a2, a3, b0, b1, b2, b3;
        const V flush = V::broadcast (1e-20);
    };

protected:
    double a0 = 1.0;
    CoefficientGlide<7> coefficients; // a1, a2, a3, b0, b1, b2, b3
    // Inputs and outputs one, two and three samples back, each left (or only) and right.
    alignas (16) double x[3][2] {};
    alignas (16) double y[3][2] {};
};
