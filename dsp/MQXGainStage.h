#pragma once

#include "ModSZBase1y.h"

#include <atomic>

// Drive gain pot between the first and second tube stages: a 7.2 Hz highpass whose
// pass-band gain follows the pot.
class MQXGainStage : public ModSZBase1y
{
public:
    MQXGainStage();
    ~MQXGainStage() override;

    void update() override;

    // Stored only; takes effect at the next update.
    void setGain (float value);

private:
    std::atomic<float> gain { 0.0f };
};
