/*
 * Plain accessors for FxBase's fields; getParameter returns 0 while no parameter array is set.
 */
#include "FxBase.h"

float FxBase::getParameter (int index) const { return parameters != nullptr ? parameters[index] : 0.0f; }
float* FxBase::getParameters() { return parameters; }
int FxBase::getNumParameters() const { return numParameters; }
int FxBase::getBlockSize() const { return blockSize; }
