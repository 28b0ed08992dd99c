/*
 * A fixed first-order shelf: its gain is 3.3M / 6.36M, about 0.52, at DC, rising to 1 where the s
 * terms dominate.
 */
#include "MQXPostThirdTubeStage.h"

MQXPostThirdTubeStage::MQXPostThirdTubeStage()
{
    MQXPostThirdTubeStage::clearState();
    MQXPostThirdTubeStage::initCoefficients();
}

MQXPostThirdTubeStage::~MQXPostThirdTubeStage() = default;

void MQXPostThirdTubeStage::update()
{
    const double den[2] = { 6360000.0, 494.802 };
    const double num[2] = { 3300000.0, 494.802 };
    setAnalogCoefficients (den, num);
}
