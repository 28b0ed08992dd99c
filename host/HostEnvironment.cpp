/*
 * Implements the root object. It creates the services, the component factory and the description
 * host, holds one reference on each, and forwards queries for the factory and description
 * interfaces to them.
 */
#include "HostEnvironment.h"

#include "AAX_UIDs.h"
#include "HostComponentFactory.h"
#include "HostDescriptionHost.h"
#include "HostServices.h"

// Members initialise in declaration order, services first, and the factory needs that because it
// is built from *services.
HostEnvironment::HostEnvironment (std::shared_ptr<HostState> state)
    : services (new HostServices (state)),
      componentFactory (new HostComponentFactory (state, *services)),
      descriptionHost (new HostDescriptionHost())
{
    services->AddRef();
    componentFactory->AddRef();
    descriptionHost->AddRef();
}

HostEnvironment::~HostEnvironment()
{
    // Released in the reverse order of creation, so services goes last, after the factory that was
    // built from it.
    descriptionHost->Release();
    componentFactory->Release();
    services->Release();
}

ACFRESULT HostEnvironment::QueryInterface (const acfIID& iid, void** out)
{
    if (out == nullptr)
        return ACF_E_POINTER;

    if (iid == IID_IACFUnknown)
        return answer (static_cast<IACFUnknown*> (this), out);

    // Forwarded queries hand out the sub-object rather than this root, and the new reference is
    // taken on that sub-object.
    if (iid == IID_IACFComponentFactory)
        return componentFactory->QueryInterface (iid, out);

    if (iid == IID_IAAXDescriptionHostV1)
        return descriptionHost->QueryInterface (iid, out);

    return refuse (out);
}
