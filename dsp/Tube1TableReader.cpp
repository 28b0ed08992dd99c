#include "Tube1TableReader.h"

#include <cmath>

Tube1TableReader::Tube1TableReader() = default;

Tube1TableReader::~Tube1TableReader()
{
    values = nullptr;
}

void Tube1TableReader::update()
{
    // The curve is the same at every rate.
}

void Tube1TableReader::setTableRange1D (float minimum, float maximum, int points)
{
    numPoints = points;
    lastIndex = points - 1;
    axisMin = minimum;
    axisMax = maximum;
    span = axisMax - axisMin;
    offset = 0.0f - axisMin;
    scale = static_cast<float> (lastIndex) / span;
}

void Tube1TableReader::setTablePointer1D (const float* curve)
{
    values = curve;
}

void Tube1TableReader::setOversamplingIndex (int index)
{
    oversamplingIndex = index;
}

double Tube1TableReader::evaluateTubeCurve (double x) const
{
    const double a = (static_cast<double> (offset) + x) * static_cast<double> (scale);
    const double floorPos = std::floor (a);

    if (floorPos >= static_cast<double> (lastIndex))
        return values[lastIndex];
    if (! (floorPos >= 0.0)) // below the axis, or not a number
        return values[0];

    const int i = static_cast<int> (floorPos);
    const double f = a - floorPos;
    return static_cast<double> (values[i]) * (1.0 - f) + static_cast<double> (values[i + 1]) * f;
}

void Tube1TableReader::processMono (double* sample)
{
    *sample = evaluateTubeCurve (*sample);
}

void Tube1TableReader::processStereo (double* left, double* right)
{
    *left = evaluateTubeCurve (*left);
    *right = evaluateTubeCurve (*right);
}
