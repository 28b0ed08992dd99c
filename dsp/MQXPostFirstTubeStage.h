#pragma once

#include "SZBase1s.h"

// Fixed network after the first tube stage.
class MQXPostFirstTubeStage : public SZBase1s
{
public:
    MQXPostFirstTubeStage();
    ~MQXPostFirstTubeStage() override;

    void update() override;
};
