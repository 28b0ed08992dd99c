#pragma once

#include "AAX_IACFViewContainer.h"
#include "HostObject.h"

#include <functional>

// The host's window for an effect's view: a native window handle (an X11 window ID, offered as
// the HWND type, the kind the framework attaches its editor to outside the Mac) and the size
// requests the view makes. Requests may come from any thread of the plug-in.
class HostViewContainer final : public HostObject<AAX_IACFViewContainer_V2>
{
public:
    using SizeRequest = std::function<void (int width, int height)>;

    HostViewContainer (unsigned long nativeWindow, SizeRequest onSizeRequest);

    ACFRESULT QueryInterface (const acfIID& iid, void** out) override;

    int32_t GetType() override;
    void* GetPtr() override;
    AAX_Result GetModifiers (uint32_t* outModifiers) override;
    AAX_Result SetViewSize (AAX_Point& inSize) override;
    AAX_Result HandleParameterMouseDown (AAX_CParamID, uint32_t) override;
    AAX_Result HandleParameterMouseDrag (AAX_CParamID, uint32_t) override;
    AAX_Result HandleParameterMouseUp (AAX_CParamID, uint32_t) override;
    AAX_Result HandleMultipleParametersMouseDown (const AAX_CParamID*, uint32_t, uint32_t) override;
    AAX_Result HandleMultipleParametersMouseDrag (const AAX_CParamID*, uint32_t, uint32_t) override;
    AAX_Result HandleMultipleParametersMouseUp (const AAX_CParamID*, uint32_t, uint32_t) override;

private:
    unsigned long window;
    SizeRequest sizeRequest;
};
