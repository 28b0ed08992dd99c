// Small helpers of the proxies for obtaining and releasing host interfaces.
#pragma once

#include "IACFUnknown.h"

// Queries pUnknown for iid into out; a refused query leaves out null.
template <typename Interface>
ACFRESULT QueryInto (IACFUnknown* pUnknown, const acfIID& iid, Interface*& out)
{
    out = nullptr;

    if (pUnknown == nullptr)
        return ACF_E_NOINTERFACE;

    void* object = nullptr;
    const ACFRESULT result = pUnknown->QueryInterface (iid, &object);
    out = static_cast<Interface*> (object);
    return result;
}

// Releases the interface held in p, if any, and clears p.
template <typename Interface>
void ReleaseAndClear (Interface*& p)
{
    if (p != nullptr)
    {
        Interface* const held = p;
        p = nullptr;
        held->Release();
    }
}
