#pragma once

#include "ModuleBase.h"

// A memoryless transfer curve of one input, linearly interpolated between equally spaced
// points and held at its ends. The curve is borrowed and never freed here.
class Tube1TableReader : public ModuleBase
{
public:
    Tube1TableReader();
    ~Tube1TableReader() override;

    void update() override;
    void processStereo (double* left, double* right) override
    {
        *left = evaluateTubeCurve (*left);
        *right = evaluateTubeCurve (*right);
    }
    void processMono (double* sample) override { *sample = evaluateTubeCurve (*sample); }

    void setTableRange1D (float minimum, float maximum, int points);
    void setTablePointer1D (const float* curve);
    void setOversamplingIndex (int index);

private:
    inline double evaluateTubeCurve (double x) const;

    int numPoints = 0;
    int lastIndex = 0;
    float axisMin = 0.0f, axisMax = 0.0f;
    float span = 0.0f, offset = 0.0f, scale = 0.0f;
    int oversamplingIndex = 0;
    const float* values = nullptr;
};

inline double Tube1TableReader::evaluateTubeCurve (double x) const
{
    const double a = (static_cast<double> (offset) + x) * static_cast<double> (scale);

    // Tests on the position equal those on its floor (the last index is a whole number), and
    // inside the axis truncation is the floor.
    if (a >= static_cast<double> (lastIndex))
        return values[lastIndex];
    if (! (a >= 0.0)) // below the axis, or not a number
        return values[0];

    const int i = static_cast<int> (a);
    const double f = a - static_cast<double> (i);
    return static_cast<double> (values[i]) * (1.0 - f) + static_cast<double> (values[i + 1]) * f;
}
