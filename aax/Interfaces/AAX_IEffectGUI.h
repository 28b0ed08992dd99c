#pragma once

#include "AAX_IACFEffectGUI.h"
#include "CACFUnknown.h"

// The GUI interface joined with the component base: the interface's QueryInterface,
// AddRef and Release go to the object's controlling interface.
class AAX_IEffectGUI : public AAX_IACFEffectGUI, public CACFUnknown
{
public:
    ACFRESULT QueryInterface (const acfIID& iid, void** ppOut) override { return GetOuterIUnknown()->QueryInterface (iid, ppOut); }
    acfUInt32 AddRef() override { return GetOuterIUnknown()->AddRef(); }
    acfUInt32 Release() override { return GetOuterIUnknown()->Release(); }
};
