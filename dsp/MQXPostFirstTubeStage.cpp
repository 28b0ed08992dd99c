/*
 * A fixed first-order shelf: its gain is 3.3M / 5.8M, about 0.57, at DC, rising to 1 where the s
 * terms dominate.
 */
#include "MQXPostFirstTubeStage.h"

MQXPostFirstTubeStage::MQXPostFirstTubeStage()
{
    MQXPostFirstTubeStage::clearState();
    MQXPostFirstTubeStage::initCoefficients();
}

MQXPostFirstTubeStage::~MQXPostFirstTubeStage() = default;

void MQXPostFirstTubeStage::update()
{
    const double den[2] = { 5800000.0, 1608.75 };
    const double num[2] = { 3300000.0, 1608.75 };
    setAnalogCoefficients (den, num);
}
