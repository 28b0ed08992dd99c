// Small helpers of the proxies for obtaining and releasing host interfaces.
#pragma once

#include "AAX_UIDs.h"
#include "IACFComponentFactory.h"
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

enum class HostFactoryCreation
{
    noFactory,      // the host refused the factory: the proxy works without interfaces
    emptyAnswer,    // the query succeeded without an object; nothing was created
    asked           // the factory was asked; out holds what it created, possibly null
};

// Creation of a proxy's first host interface through the host's component factory: query the
// factory, have it create classID as iid into out, let queryLaterVersions (out) obtain the
// later versions while the factory is still held, then release the factory.
template <typename Interface, typename LaterVersions>
HostFactoryCreation CreateThroughHostFactory (IACFUnknown* pUnkHost, const acfCLSID& classID, const acfIID& iid,
                                              Interface*& out, LaterVersions&& queryLaterVersions)
{
    out = nullptr;
    IACFComponentFactory* factory = nullptr;

    if (QueryInto (pUnkHost, IID_IACFComponentFactory, factory) != ACF_OK)
        return HostFactoryCreation::noFactory;

    if (factory == nullptr)
        return HostFactoryCreation::emptyAnswer;

    void* object = nullptr;
    factory->CreateInstance (classID, nullptr, iid, &object);
    out = static_cast<Interface*> (object);

    if (out != nullptr)
        queryLaterVersions (out);

    factory->Release();
    return HostFactoryCreation::asked;
}
