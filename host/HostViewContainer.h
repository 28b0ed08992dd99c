#pragma once

#include "AAX_IACFViewContainer.h"

#include <atomic>
#include <functional>

// The host's window for an effect's view: a native window handle (an X11 window ID, offered as
// the HWND type, the kind the framework attaches its editor to outside the Mac) and the size
// requests the view makes. Requests may come from any thread of the plug-in.
// A plug-in's view-container proxy keeps the references it queried without giving them back,
// so the host owns this object outright and destroys it once the view has let go of it; the
// reference count is kept but never deletes.
class HostViewContainer final : public AAX_IACFViewContainer_V2
{
public:
    using SizeRequest = std::function<void (int width, int height)>;

    HostViewContainer (unsigned long nativeWindow, SizeRequest onSizeRequest);
    virtual ~HostViewContainer() = default;

    HostViewContainer (const HostViewContainer&) = delete;
    HostViewContainer& operator= (const HostViewContainer&) = delete;

    ACFRESULT QueryInterface (const acfIID& iid, void** out) override;
    acfUInt32 AddRef() override { return ++references; }
    acfUInt32 Release() override { return --references; }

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
    std::atomic<acfUInt32> references { 0 };
};
