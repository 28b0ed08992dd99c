/*
 * Sets up the curve reader's axis. setTableRange1D turns the range into an offset and scale that
 * Run applies as (x + offset) · scale to get a table position. The curve pointer is only stored.
 */
#include "Tube1TableReader.h"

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
