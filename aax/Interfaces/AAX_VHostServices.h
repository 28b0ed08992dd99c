// Proxy of the host's services interface (versions 1 to 3).
#pragma once

#include "AAX_IHostServices.h"

class IACFUnknown;
class AAX_IACFHostServices;
class AAX_IACFHostServices_V2;
class AAX_IACFHostServices_V3;

class AAX_VHostServices : public AAX_IHostServices
{
public:
    // Throws the integer ACF_E_POINTER when the host's factory query succeeds without an object.
    explicit AAX_VHostServices (IACFUnknown* pUnkHost);
    ~AAX_VHostServices() override;

    AAX_Result HandleAssertFailure (const char* iFile, int32_t iLine, const char* iNote, int32_t iFlags) const override;
    AAX_Result Trace (int32_t iPriority, const char* iMessage) const override;
    AAX_Result StackTrace (int32_t iTracePriority, int32_t iStackTracePriority, const char* iMessage) const override;

private:
    AAX_IACFHostServices* mIACFHostServices = nullptr;
    AAX_IACFHostServices_V2* mIACFHostServicesV2 = nullptr;
    AAX_IACFHostServices_V3* mIACFHostServicesV3 = nullptr;

    AAX_VHostServices (const AAX_VHostServices&) = delete;
    AAX_VHostServices& operator= (const AAX_VHostServices&) = delete;
};
