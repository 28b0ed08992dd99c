/*
 * Default behaviour for the module root: reset clears state, then reinitialises coefficients, and
 * softReset only clears state.
 */
#include "DspBase.h"

void DspBase::setSampleRate (float rate) { sampleRate = rate; }
float DspBase::getSampleRate() const { return sampleRate; }
const char* DspBase::getName() const { return name != nullptr ? name : ""; }

void DspBase::reset()
{
    clearState();
    initCoefficients();
}

void DspBase::clearState() {}
void DspBase::softReset() { clearState(); }
void DspBase::initCoefficients() {}
void DspBase::update() {}
