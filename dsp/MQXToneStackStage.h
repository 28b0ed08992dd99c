#pragma once

#include "ModSZBase3y.h"

#include <atomic>

// Drive channel tone stack: low and high audio-taper pots and a linear level.
class MQXToneStackStage : public ModSZBase3y
{
public:
    MQXToneStackStage();
    ~MQXToneStackStage() override;

    void update() override;

    // Stored only; take effect at the next update.
    void setLow (float value);
    void setHigh (float value);
    void setLevel (float value);

private:
    std::atomic<float> low { 0.0f };
    std::atomic<float> high { 0.0f };
    std::atomic<float> level { 0.0f };
};
