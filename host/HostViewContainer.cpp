/*
 * Implements the view container the plug-in's GUI is placed into. It exposes the native window
 * handle given at construction as an HWND-type container and reports no modifier keys. Size
 * requests within range go to the callback given at construction. Parameter mouse events are
 * acknowledged without any action.
 */
#include "HostViewContainer.h"

#include "AAX_Enums.h"
#include "AAX_Errors.h"
#include "AAX_UIDs.h"

#include <cmath>
#include <cstdint>
#include <utility>

HostViewContainer::HostViewContainer (unsigned long nativeWindow, SizeRequest onSizeRequest)
    : window (nativeWindow), sizeRequest (std::move (onSizeRequest))
{
}

ACFRESULT HostViewContainer::QueryInterface (const acfIID& iid, void** out)
{
    if (out == nullptr)
        return ACF_E_POINTER;

    // Hands out a reference for the caller on success, and clears out on refusal, the same as the
    // other host objects do.
    if (iid == IID_IACFUnknown || iid == IID_IAAXViewContainerV1 || iid == IID_IAAXViewContainerV2)
    {
        *out = static_cast<AAX_IACFViewContainer_V2*> (this);
        AddRef();
        return ACF_OK;
    }

    *out = nullptr;
    return ACF_E_NOINTERFACE;
}

// The type is HWND no matter what handle was passed in.
int32_t HostViewContainer::GetType() { return AAX_eViewContainer_Type_HWND; }

// The handle is stored as unsigned long; going through uintptr_t makes the integer-to-pointer
// conversion happen at pointer width.
void* HostViewContainer::GetPtr() { return reinterpret_cast<void*> (static_cast<uintptr_t> (window)); }

AAX_Result HostViewContainer::GetModifiers (uint32_t* outModifiers)
{
    if (outModifiers == nullptr)
        return AAX_ERROR_NULL_ARGUMENT;

    *outModifiers = 0;
    return AAX_SUCCESS;
}

AAX_Result HostViewContainer::SetViewSize (AAX_Point& inSize)
{
    // Rounds to the nearest integer, so 300.4 by 199.6 becomes 300 by 200.
    const auto width = (int) std::lround (inSize.horz);
    const auto height = (int) std::lround (inSize.vert);

    // Either side outside 1 to 16384, such as 0 by 200 or 20000 by 100, is refused, and the
    // callback is not called.
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384)
        return AAX_ERROR_INVALID_ARGUMENT;

    // Forwarded unchanged; whether the window really resizes is up to the callback.
    sizeRequest (width, height);
    return AAX_SUCCESS;
}

// This host has no parameter-specific mouse handling (automation shortcuts and the like).
AAX_Result HostViewContainer::HandleParameterMouseDown (AAX_CParamID, uint32_t) { return AAX_SUCCESS; }
AAX_Result HostViewContainer::HandleParameterMouseDrag (AAX_CParamID, uint32_t) { return AAX_SUCCESS; }
AAX_Result HostViewContainer::HandleParameterMouseUp (AAX_CParamID, uint32_t) { return AAX_SUCCESS; }
AAX_Result HostViewContainer::HandleMultipleParametersMouseDown (const AAX_CParamID*, uint32_t, uint32_t) { return AAX_SUCCESS; }
AAX_Result HostViewContainer::HandleMultipleParametersMouseDrag (const AAX_CParamID*, uint32_t, uint32_t) { return AAX_SUCCESS; }
AAX_Result HostViewContainer::HandleMultipleParametersMouseUp (const AAX_CParamID*, uint32_t, uint32_t) { return AAX_SUCCESS; }
