#pragma once

#include "ModSZBase3y.h"

#include <atomic>

// Clean channel level network.
class MQXCleanVolumeStage : public ModSZBase3y
{
public:
    MQXCleanVolumeStage();
    ~MQXCleanVolumeStage() override;

    void update() override;

    // Stored only; takes effect at the next update.
    void setLevel (float value);

private:
    std::atomic<float> level { 0.0f };
};
