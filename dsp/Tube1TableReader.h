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
    void processStereo (double* left, double* right) override;
    void processMono (double* sample) override;

    void setTableRange1D (float minimum, float maximum, int points);
    void setTablePointer1D (const float* curve);
    void setOversamplingIndex (int index);

private:
    double evaluateTubeCurve (double x) const;

    int numPoints = 0;
    int lastIndex = 0;
    float axisMin = 0.0f, axisMax = 0.0f;
    float span = 0.0f, offset = 0.0f, scale = 0.0f;
    int oversamplingIndex = 0;
    const float* values = nullptr;
};
