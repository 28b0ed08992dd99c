// The host's description services: which features it supports.
#pragma once

#include "AAX.h"
#include "IACFUnknown.h"

class AAX_IACFDescriptionHost : public IACFUnknown
{
public:
    // 1: the feature object is lent to the caller, who queries it for its interface
    virtual AAX_Result AcquireFeatureProperties (const AAX_Feature_UID& inFeatureID, IACFUnknown** outFeatureInfo,
                                                 uint32_t inFlags) = 0;

protected:
    ~AAX_IACFDescriptionHost() = default;
};
