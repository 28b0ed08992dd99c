// What the host sends with a transport-state notification.
#pragma once

#include "AAX.h"

enum AAX_ETransportState : int32_t
{
    AAX_eTransportState_Unknown = 0,
    AAX_eTransportState_Stopped = 1,
    AAX_eTransportState_Playing = 2
};

struct AAX_TransportStateInfo_V1
{
    AAX_ETransportState mTransportState;
    bool mIsRecording;
};
