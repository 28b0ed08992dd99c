// What the host says about one of its features.
#pragma once

#include "AAX.h"
#include "AAX_Enums.h"

class AAX_IPropertyMap;

class AAX_IFeatureInfo
{
public:
    virtual ~AAX_IFeatureInfo() = default;
    virtual AAX_Result SupportLevel (AAX_ESupportLevel& oSupportLevel) const = 0;
    // The caller owns the map it gets.
    virtual const AAX_IPropertyMap* AcquireProperties (uint32_t inFlags = 0, uint32_t inReserved = 0) const = 0;
    virtual const AAX_Feature_UID& ID() const = 0;
};
