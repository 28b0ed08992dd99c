/*
 * Implements the stem-format feature info. It reports that support is decided by property and
 * lends one fixed-answer property map, created in the constructor and held until destruction,
 * which reports every format as supported.
 */
#include "HostFeatureInfo.h"

#include "AAX_Errors.h"
#include "AAX_UIDs.h"
#include "HostPropertyMap.h"

// withFixedAnswer builds a map without HostState, so it is never entered in a property-map
// registry.
HostFeatureInfo::HostFeatureInfo() : formats (HostPropertyMap::withFixedAnswer (AAX_eSupportLevel_Supported))
{
    formats->AddRef();
}

HostFeatureInfo::~HostFeatureInfo()
{
    formats->Release();
}

ACFRESULT HostFeatureInfo::QueryInterface (const acfIID& iid, void** out)
{
    if (out == nullptr)
        return ACF_E_POINTER;

    if (iid == IID_IACFUnknown || iid == IID_IAAXFeatureInfoV1)
        return answer (static_cast<AAX_IACFFeatureInfo*> (this), out);

    return refuse (out);
}

AAX_Result HostFeatureInfo::SupportLevel (AAX_ESupportLevel* level)
{
    if (level == nullptr)
        return AAX_ERROR_NULL_ARGUMENT;

    *level = AAX_eSupportLevel_ByProperty;
    return AAX_SUCCESS;
}

// The flag and reserved arguments are ignored, so every caller gets the same map.
AAX_Result HostFeatureInfo::AcquireProperties (IACFUnknown** properties, uint32_t, uint32_t)
{
    if (properties == nullptr)
        return AAX_ERROR_NULL_ARGUMENT;

    // Lent, not given: the caller queries it for the interface it wants.
    *properties = formats;
    return AAX_SUCCESS;
}
