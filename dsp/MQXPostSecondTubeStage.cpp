/*
 * A fixed first-order highpass with a pass-band gain of 0.5 and a corner near 7.7 Hz, from the
 * time constant 0.02068.
 */
#include "MQXPostSecondTubeStage.h"

MQXPostSecondTubeStage::MQXPostSecondTubeStage()
{
    MQXPostSecondTubeStage::clearState();
    MQXPostSecondTubeStage::initCoefficients();
}

MQXPostSecondTubeStage::~MQXPostSecondTubeStage() = default;

void MQXPostSecondTubeStage::update()
{
    const double den[2] = { 1.0, 0.02068 };
    const double num[2] = { 0.0, 0.01034 };
    setAnalogCoefficients (den, num);
}
