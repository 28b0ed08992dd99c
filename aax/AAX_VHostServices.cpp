/*
 * Wraps the host's services object for the plug-in side. The constructor asks the host's component
 * factory for three versions of it, each held and released separately, and each forwarding method
 * checks only the version it needs. Callers need no version tests of their own, because a missing
 * version turns into an error code.
 */
#include "AAX_VHostServices.h"

#include "AAX_Errors.h"
#include "AAX_IACFHostServices.h"
#include "AAX_UIDs.h"
#include "IACFComponentFactory.h"

AAX_VHostServices::AAX_VHostServices (IACFUnknown* pUnkHost)
{
    if (pUnkHost == nullptr)
        return;

    IACFComponentFactory* factory = nullptr;

    // A host that refuses the factory yields a proxy with no interfaces, and every call then
    // answers its missing-version code.
    if (pUnkHost->QueryInterface (IID_IACFComponentFactory, reinterpret_cast<void**> (&factory)) != ACF_OK)
        return;

    // A successful query that returns no object is thrown rather than returned, since a
    // constructor has no result to carry it.
    if (factory == nullptr)
        throw ACF_E_POINTER;

    // Results are not examined: a version the host does not make stays null.
    factory->CreateInstance (AAXCompID_HostServices, nullptr, IID_IAAXHostServicesV1,
                             reinterpret_cast<void**> (&mIACFHostServices));
    factory->CreateInstance (AAXCompID_HostServices, nullptr, IID_IAAXHostServicesV2,
                             reinterpret_cast<void**> (&mIACFHostServicesV2));
    factory->CreateInstance (AAXCompID_HostServices, nullptr, IID_IAAXHostServicesV3,
                             reinterpret_cast<void**> (&mIACFHostServicesV3));
    factory->Release();
}

AAX_VHostServices::~AAX_VHostServices()
{
    if (mIACFHostServicesV3 != nullptr)
        mIACFHostServicesV3->Release();
    if (mIACFHostServicesV2 != nullptr)
        mIACFHostServicesV2->Release();
    if (mIACFHostServices != nullptr)
        mIACFHostServices->Release();
}

AAX_Result AAX_VHostServices::HandleAssertFailure (const char* iFile, int32_t iLine, const char* iNote, int32_t iFlags) const
{
    // Assert reports need version 3. Trace answers AAX_ERROR_NULL_OBJECT without version 1, while
    // StackTrace answers AAX_ERROR_UNIMPLEMENTED without version 2.
    if (mIACFHostServicesV3 == nullptr)
        return AAX_ERROR_NULL_OBJECT;

    return mIACFHostServicesV3->HandleAssertFailure (iFile, iLine, iNote, iFlags);
}

AAX_Result AAX_VHostServices::Trace (int32_t iPriority, const char* iMessage) const
{
    if (mIACFHostServices == nullptr)
        return AAX_ERROR_NULL_OBJECT;

    return mIACFHostServices->Trace (iPriority, iMessage);
}

AAX_Result AAX_VHostServices::StackTrace (int32_t iTracePriority, int32_t iStackTracePriority, const char* iMessage) const
{
    if (mIACFHostServicesV2 == nullptr)
        return AAX_ERROR_UNIMPLEMENTED;

    return mIACFHostServicesV2->StackTrace (iTracePriority, iStackTracePriority, iMessage);
}
