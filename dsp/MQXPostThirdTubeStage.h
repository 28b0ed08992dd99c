#pragma once

#include "SZBase1s.h"

// Fixed network after the third tube stage.
class MQXPostThirdTubeStage : public SZBase1s
{
public:
    MQXPostThirdTubeStage();
    ~MQXPostThirdTubeStage() override;

    void update() override;
};
