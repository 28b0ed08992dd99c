/*
 * Asks the host for a feature's properties and wraps the returned object in a new AAX_VFeatureInfo
 * for the caller. A missing host interface, an error code or a null object yields null.
 */
#include "AAX_VDescriptionHost.h"

#include "AAX_Errors.h"
#include "AAX_IACFDescriptionHost.h"
#include "AAX_VFeatureInfo.h"

const AAX_IFeatureInfo* AAX_VDescriptionHost::AcquireFeatureProperties (const AAX_Feature_UID& inFeatureID, uint32_t inFlags) const
{
    if (mDescriptionHost == nullptr)
        return nullptr;

    IACFUnknown* featureObject = nullptr;

    if (mDescriptionHost->AcquireFeatureProperties (inFeatureID, &featureObject, inFlags) != AAX_SUCCESS
        || featureObject == nullptr)
        return nullptr;

    return new AAX_VFeatureInfo (featureObject, inFeatureID);
}
