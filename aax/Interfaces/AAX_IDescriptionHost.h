// The host's description services, as the plug-in sees them while it describes itself.
#pragma once

#include "AAX.h"

class AAX_IFeatureInfo;

class AAX_IDescriptionHost
{
public:
    virtual ~AAX_IDescriptionHost() = default;
    // The caller owns the feature info it gets.
    virtual const AAX_IFeatureInfo* AcquireFeatureProperties (const AAX_Feature_UID& inFeatureID, uint32_t inFlags = 0) const = 0;
};
