// The host's component factory: creates host objects by class ID.
#pragma once

#include "IACFUnknown.h"

class IACFComponentFactory : public IACFUnknown
{
public:
    // Operation 1: class ID, outer object (always none here), interface ID, out pointer.
    virtual ACFRESULT CreateInstance (const acfCLSID& clsid, IACFUnknown* pUnkOuter,
                                      const acfIID& iid, void** ppOut) = 0;

protected:
    ~IACFComponentFactory() = default;
};
