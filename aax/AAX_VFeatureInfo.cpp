/*
 * Wraps a host feature object to report its support level and properties. It holds the version 1
 * feature interface queried at construction and releases it on destruction. Without that
 * interface, both queries fail.
 */
#include "AAX_VFeatureInfo.h"

#include "ACFQuery.h"
#include "AAX_Errors.h"
#include "AAX_IACFFeatureInfo.h"
#include "AAX_UIDs.h"
#include "AAX_VPropertyMap.h"

AAX_VFeatureInfo::AAX_VFeatureInfo (IACFUnknown* inFeatureObject, const AAX_Feature_UID& inFeatureID)
    : mFeatureID (inFeatureID)
{
    QueryInto (inFeatureObject, IID_IAAXFeatureInfoV1, mIFeature);
}

AAX_VFeatureInfo::~AAX_VFeatureInfo()
{
    ReleaseAndClear (mIFeature);
}

AAX_Result AAX_VFeatureInfo::SupportLevel (AAX_ESupportLevel& oSupportLevel) const
{
    if (mIFeature == nullptr)
        return AAX_ERROR_NULL_OBJECT;

    // The address of the caller's variable is passed straight to the host, which writes the level
    // there.
    return mIFeature->SupportLevel (&oSupportLevel);
}

const AAX_IPropertyMap* AAX_VFeatureInfo::AcquireProperties (uint32_t inFlags, uint32_t inReserved) const
{
    if (mIFeature == nullptr)
        return nullptr;

    IACFUnknown* properties = nullptr;

    if (mIFeature->AcquireProperties (&properties, inFlags, inReserved) != AAX_SUCCESS || properties == nullptr)
        return nullptr;

    // AAX_VPropertyMap::Acquire wraps the host's property object. Any earlier failure returns null
    // instead.
    return AAX_VPropertyMap::Acquire (properties);
}

const AAX_Feature_UID& AAX_VFeatureInfo::ID() const
{
    return mFeatureID;
}
