#pragma once

#include "ModuleBase.h"
#include "SampleLanes.h"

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
        Run<StereoLanes> (*this) (StereoLanes::fromSamples (left, right, 0)).toSamples (left, right, 0);
    }
    void processMono (double* sample) override { *sample = Run<MonoLanes> (*this) ({ *sample }).v; }

    void setTableRange1D (float minimum, float maximum, int points);
    void setTablePointer1D (const float* curve);
    void setOversamplingIndex (int index);

    // Reads the curve on the lanes V; the reader has no memory, so a run only holds the
    // axis in registers.
    template <class V>
    class Run
    {
    public:
        explicit Run (const Tube1TableReader& r)
            : reader (r), offset (V::broadcast ((double) r.offset)), scale (V::broadcast ((double) r.scale))
        {
        }

        // Linear between the two points around the input; at and beyond the ends, and for a
        // value that is not a number, the fraction is 0 and the end point comes out exactly.
        V operator() (V x) const
        {
            const auto p = V::locateBothInsideFirst ((offset + x) * scale, reader.lastIndex);
            const V low = V::gather (reader.values, p.lower);
            const V high = V::gather (reader.values, p.upper);
            return low * (one - p.fraction) + high * p.fraction;
        }

    private:
        const Tube1TableReader& reader;
        const V offset, scale;
        const V one = V::broadcast (1.0);
    };

private:
    int numPoints = 0;
    int lastIndex = 0;
    float axisMin = 0.0f, axisMax = 0.0f;
    float span = 0.0f, offset = 0.0f, scale = 0.0f;
    int oversamplingIndex = 0;
    const float* values = nullptr;
};

