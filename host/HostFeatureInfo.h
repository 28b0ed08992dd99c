#pragma once

#include "AAX_IACFFeatureInfo.h"
#include "HostObject.h"

class HostPropertyMap;

// The host's answer about its stem-format support: decided per format, and every format
// asked about is supported.
class HostFeatureInfo final : public HostObject<AAX_IACFFeatureInfo>
{
public:
    HostFeatureInfo();
    ~HostFeatureInfo() override;

    ACFRESULT QueryInterface (const acfIID& iid, void** out) override;

    AAX_Result SupportLevel (AAX_ESupportLevel* level) override;
    AAX_Result AcquireProperties (IACFUnknown** properties, uint32_t flags, uint32_t reserved) override;

private:
    HostPropertyMap* formats;
};
