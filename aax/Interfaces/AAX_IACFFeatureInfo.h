// A feature as the host describes it.
#pragma once

#include "AAX.h"
#include "AAX_Enums.h"
#include "IACFUnknown.h"

class AAX_IACFFeatureInfo : public IACFUnknown
{
public:
    // 1
    virtual AAX_Result SupportLevel (AAX_ESupportLevel* oSupportLevel) = 0;
    // 2: the property object is lent to the caller
    virtual AAX_Result AcquireProperties (IACFUnknown** outProperties, uint32_t inFlags, uint32_t inReserved) = 0;

protected:
    ~AAX_IACFFeatureInfo() = default;
};
