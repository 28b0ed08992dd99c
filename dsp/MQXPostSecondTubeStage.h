#pragma once

#include "SZBase1s.h"

// Fixed network after the second tube stage.
class MQXPostSecondTubeStage : public SZBase1s
{
public:
    MQXPostSecondTubeStage();
    ~MQXPostSecondTubeStage() override;

    void update() override;
};
