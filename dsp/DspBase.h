#pragma once

// Root of every signal-processing module. The order of the virtual operations is shared by
// the whole family; subclasses append their own after these.
class DspBase
{
public:
    DspBase() = default;
    virtual ~DspBase() = default;

    virtual void setSampleRate (float rate);
    virtual float getSampleRate() const;
    virtual const char* getName() const;
    virtual void reset();
    virtual void clearState();
    virtual void softReset();
    virtual void initCoefficients();
    virtual void update();

protected:
    float sampleRate = 44100.0f;
    const char* name = nullptr;
};
