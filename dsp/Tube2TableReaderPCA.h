#pragma once

#include "ModuleBase.h"

// A triode stage read from tables of two inputs (the stage input and its one state
// variable) with two outputs (the stage output and the next state). The tables of the eight
// sample-rate classes are rebuilt per lookup from two shared planes, a weight per plane and
// a constant per class. The arrays are borrowed and never freed here.
class Tube2TableReaderPCA : public ModuleBase
{
public:
    Tube2TableReaderPCA();
    ~Tube2TableReaderPCA() override;

    void clearState() override;
    void update() override;
    void processStereo (double* left, double* right) override;
    void processMono (double* sample) override;

    void setTableRange2D (float inputMin, float inputMax, int inputPoints,
                          float stateMin, float stateMax, int statePoints);
    void setTablePointers2D (const float* outputPlanes, const float* outputWeights,
                             const float* outputConstants, const float* statePlanes,
                             const float* stateWeights, const float* stateConstants);
    void setOversamplingIndex (int index);

private:
    void evaluateTubeTables (double* sample, double* state) const;

    int numInputPoints = 0;
    int numStatePoints = 0;
    int planeSize = 0;
    int lastInputIndex = 0;
    int lastStateIndex = 0;

    float inputMin = 0.0f, inputMax = 0.0f;
    float stateMin = 0.0f, stateMax = 0.0f;

    float inputSpan = 0.0f, inputOffset = 0.0f, inputScale = 0.0f;
    float stateSpan = 0.0f, stateOffset = 0.0f, stateScale = 0.0f;

    int oversamplingIndex = 0;
    int sampleRateClass = 0;

    const float* outputPlanes = nullptr;
    const float* outputWeights = nullptr;
    const float* outputConstants = nullptr;
    const float* statePlanes = nullptr;
    const float* stateWeights = nullptr;
    const float* stateConstants = nullptr;

    double stateLeft = 0.0;
    double stateRight = 0.0;
};
