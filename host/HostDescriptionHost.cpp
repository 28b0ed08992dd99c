/*
 * Implements the description host, which answers only the stem-format feature. It creates one
 * HostFeatureInfo, holds a reference on it from construction to destruction, and lends that object
 * to each caller.
 */
#include "HostDescriptionHost.h"

#include "AAX_Errors.h"
#include "AAX_UIDs.h"
#include "HostFeatureInfo.h"

HostDescriptionHost::HostDescriptionHost() : stemFormats (new HostFeatureInfo())
{
    // new leaves the count at 0, so this reference is what keeps the info alive while it is lent
    // out, until the destructor's Release.
    stemFormats->AddRef();
}

HostDescriptionHost::~HostDescriptionHost()
{
    stemFormats->Release();
}

ACFRESULT HostDescriptionHost::QueryInterface (const acfIID& iid, void** out)
{
    if (out == nullptr)
        return ACF_E_POINTER;

    if (iid == IID_IACFUnknown || iid == IID_IAAXDescriptionHostV1)
        return answer (static_cast<AAX_IACFDescriptionHost*> (this), out);

    return refuse (out);
}

AAX_Result HostDescriptionHost::AcquireFeatureProperties (const AAX_Feature_UID& featureId, IACFUnknown** featureInfo,
                                                          uint32_t)
{
    if (featureInfo == nullptr)
        return AAX_ERROR_NULL_ARGUMENT;

    // Any other feature ID gets a null pointer along with the error, so the caller never reads a
    // stale value.
    if (featureId != AAXATTR_ClientFeature_StemFormat)
    {
        *featureInfo = nullptr;
        return AAX_ERROR_UNKNOWN_ID;
    }

    // Lent, as the feature's properties are: the caller queries it for what it needs.
    *featureInfo = stemFormats;
    return AAX_SUCCESS;
}
