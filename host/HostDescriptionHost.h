/*
 * Declares the description host, which owns one HostFeatureInfo and lends it to callers of
 * AcquireFeatureProperties.
 */
#pragma once

#include "AAX_IACFDescriptionHost.h"
#include "HostObject.h"

class HostFeatureInfo;

// The host's description services: it answers for the stem-format feature.
class HostDescriptionHost final : public HostObject<AAX_IACFDescriptionHost>
{
public:
    HostDescriptionHost();
    ~HostDescriptionHost() override;

    ACFRESULT QueryInterface (const acfIID& iid, void** out) override;

    AAX_Result AcquireFeatureProperties (const AAX_Feature_UID& featureId, IACFUnknown** featureInfo,
                                         uint32_t flags) override;

private:
    // Referenced in the constructor and released in the destructor; lending it adds no reference.
    HostFeatureInfo* stemFormats;
};
