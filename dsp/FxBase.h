#pragma once

#include "FxModuleBase.h"

// A block module with a normalised parameter array and a block size. The owner calls
// setBlockSize for every preparation and asks for reallocation only when the size exceeds
// every earlier one; a module handed a longer block grows itself before processing it.
class FxBase : public FxModuleBase
{
public:
    virtual void setParameter (int index, float value) = 0;
    virtual void commitParameter (int index) = 0;
    virtual float getDefaultParameter (int index) = 0;
    virtual float getParameter (int index) const;
    virtual float* getParameters();
    virtual const char* getParameterName (int index) = 0;
    virtual int getNumParameters() const;
    virtual void setBlockSize (int numSamples, bool reallocate) = 0;
    virtual int getBlockSize() const;
    virtual void allocateBuffers (int numSamples, bool reallocate) = 0;
    virtual void applyAllParameters() = 0;

protected:
    float* parameters = nullptr;
    int numParameters = 0;
    int blockSize = 0;
};
