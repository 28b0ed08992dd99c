// Proxy of the host's automation service.
#pragma once

#include "AAX_IAutomationDelegate.h"

class IACFUnknown;
class AAX_IACFAutomationDelegate;

// Maps each AAX_IAutomationDelegate call onto the host interface held in mIAutomationDelegate;
// every call names its parameter by an AAX_CParamID.
class AAX_VAutomationDelegate : public AAX_IAutomationDelegate
{
public:
    // Without a host object the proxy stays empty and answers AAX_ERROR_NULL_OBJECT.
    explicit AAX_VAutomationDelegate (IACFUnknown* pUnknown);
    ~AAX_VAutomationDelegate() override;

    AAX_Result RegisterParameter (AAX_CParamID iParameterID) override;
    AAX_Result UnregisterParameter (AAX_CParamID iParameterID) override;
    AAX_Result PostSetValueRequest (AAX_CParamID iParameterID, double normalizedValue) const override;
    AAX_Result PostCurrentValue (AAX_CParamID iParameterID, double normalizedValue) const override;
    AAX_Result PostTouchRequest (AAX_CParamID iParameterID) override;
    AAX_Result PostReleaseRequest (AAX_CParamID iParameterID) override;
    // The answer comes back through outTouched, and the returned AAX_Result only tells whether the
    // query worked.
    AAX_Result GetTouchState (AAX_CParamID iParameterID, AAX_CBoolean* outTouched) override;

private:
    // The host's automation interface that the calls go through; it stays null while the proxy is
    // empty.
    AAX_IACFAutomationDelegate* mIAutomationDelegate = nullptr;

    // Copying is deleted, so no two proxies share one interface pointer.
    AAX_VAutomationDelegate (const AAX_VAutomationDelegate&) = delete;
    AAX_VAutomationDelegate& operator= (const AAX_VAutomationDelegate&) = delete;
};
