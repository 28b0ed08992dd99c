#include "MQXGainStage.h"

#include "AudioTaper.h"

MQXGainStage::MQXGainStage()
{
    MQXGainStage::reset();
    gain.store (0.0f, std::memory_order_relaxed);
}

MQXGainStage::~MQXGainStage() = default;

void MQXGainStage::setGain (float value) { gain.store (value, std::memory_order_relaxed); }

void MQXGainStage::update()
{
    // 1 MOhm pot split into a lower leg t and an upper leg 1 - t, into 22 nF.
    const double t = audioTaper (gain.load (std::memory_order_relaxed));
    const double den[2] = { 1.0, (1.0 - t) * 1000000.0 * 2.2e-8 + t * 1000000.0 * 2.2e-8 };
    const double num[2] = { 0.0, t * 1000000.0 * 2.2e-8 };
    setAnalogCoefficients (den, num);
}
