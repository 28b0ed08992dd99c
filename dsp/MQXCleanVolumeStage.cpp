/*
 * Computes the Clean level network's third-order analog coefficients from the level knob:
 * audioTaper maps it to t, which splits a 250 kΩ pot into ra and rb and scales rc.
 */
#include "MQXCleanVolumeStage.h"

#include "AudioTaper.h"

MQXCleanVolumeStage::MQXCleanVolumeStage()
{
    MQXCleanVolumeStage::reset();
    level.store (0.0f, std::memory_order_relaxed);
}

MQXCleanVolumeStage::~MQXCleanVolumeStage() = default;

void MQXCleanVolumeStage::setLevel (float value) { level.store (value, std::memory_order_relaxed); }

void MQXCleanVolumeStage::update()
{
    const double t = audioTaper (level.load (std::memory_order_relaxed));
    const double r1 = 1000000.0;
    const double ra = 250000.0 * t;
    const double rb = 250000.0 * (1.0 - t);
    const double rc = 18000000.0 * t;
    const double c1 = 2.2e-8;
    const double c2 = 1.0e-5;
    const double c3 = 1.8e-10;

    const double den[4] = {
        1.0,
        c2 * (r1 + rc + ra) + c1 * (ra + rb) + c3 * rb,
        c1 * c2 * ((r1 + rc) * (ra + rb) + ra * rb) + c1 * c3 * ra * rb + c2 * c3 * rb * (r1 + rc + ra),
        c1 * c2 * c3 * ra * rb * (r1 + rc),
    };
    // At t = 0, ra is 0, so both nonzero numerator terms vanish and the channel is silent.
    const double num[4] = {
        0.0,
        0.0,
        c1 * c2 * r1 * ra,
        c1 * c2 * c3 * r1 * ra * rb,
    };
    setAnalogCoefficients (den, num);
}
