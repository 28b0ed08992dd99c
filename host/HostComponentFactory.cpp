/*
 * Hands out host objects by class ID. Each new collection, descriptor and property map gets the
 * same HostState, while every request for host services returns one object held by reference for
 * the factory's lifetime.
 */
#include "HostComponentFactory.h"

#include "AAX_UIDs.h"
#include "HostCollection.h"
#include "HostComponentDescriptor.h"
#include "HostEffectDescriptor.h"
#include "HostPropertyMap.h"
#include "HostServices.h"

HostComponentFactory::HostComponentFactory (std::shared_ptr<HostState> s, HostServices& hostServices)
    : state (std::move (s)), services (hostServices)
{
    // Keeps services alive while the factory can hand it out; the destructor gives this reference
    // back.
    services.AddRef();
}

HostComponentFactory::~HostComponentFactory()
{
    services.Release();
}

ACFRESULT HostComponentFactory::QueryInterface (const acfIID& iid, void** out)
{
    if (out == nullptr)
        return ACF_E_POINTER;

    if (iid == IID_IACFUnknown || iid == IID_IACFComponentFactory)
        return answer (static_cast<IACFComponentFactory*> (this), out);

    return refuse (out);
}

ACFRESULT HostComponentFactory::CreateInstance (const acfCLSID& clsid, IACFUnknown* outer, const acfIID& iid, void** out)
{
    if (out == nullptr)
        return ACF_E_POINTER;

    *out = nullptr;

    // Host objects cannot be aggregated into a plug-in's object.
    if (outer != nullptr)
        return ACF_E_NOINTERFACE;

    IACFUnknown* created = nullptr;

    if (clsid == AAXCompID_HostServices)
        created = &services;
    else if (clsid == AAXCompID_AAXCollection)
        created = new HostCollection (state);
    else if (clsid == AAXCompID_AAXEffectDescriptor)
        created = new HostEffectDescriptor (state);
    else if (clsid == AAXCompID_ComponentDescriptor)
        created = new HostComponentDescriptor (state);
    else if (clsid == AAXCompID_PropertyMap)
        created = new HostPropertyMap (state);
    else
        return ACF_E_NOINTERFACE;

    // A new object whose query fails has no reference and must go again.
    created->AddRef();
    const auto result = created->QueryInterface (iid, out);
    // Drops the reference taken to keep the object alive during the query, leaving only what the
    // query gave the caller.
    created->Release();
    return result;
}
