/*
 * Implements the per-instance context. It holds a reference on the controller, transport,
 * automation delegate and factory for its whole life and routes each query to the object that owns
 * the requested interface. It answers IACFUnknown itself. Effect-parameter interfaces are routed
 * only after setEffect has supplied an effect.
 */
#include "HostInstanceContext.h"

#include "AAX_UIDs.h"
#include "HostAutomationDelegate.h"
#include "HostComponentFactory.h"
#include "HostController.h"
#include "HostTransport.h"

HostInstanceContext::HostInstanceContext (HostController& c, HostTransport& t, HostAutomationDelegate& a,
                                          HostComponentFactory& f)
    : controller (c), transport (t), automation (a), factory (f)
{
    // The members are plain references, so these counts are what keep the four objects alive while
    // queries are routed to them.
    controller.AddRef();
    transport.AddRef();
    automation.AddRef();
    factory.AddRef();
}

HostInstanceContext::~HostInstanceContext()
{
    // Released in the reverse order of acquisition.
    factory.Release();
    automation.Release();
    transport.Release();
    controller.Release();
}

ACFRESULT HostInstanceContext::QueryInterface (const acfIID& iid, void** out)
{
    if (out == nullptr)
        return ACF_E_POINTER;

    if (iid == IID_IACFUnknown)
        return answer (static_cast<IACFUnknown*> (this), out);

    if (iid == IID_IAAXControllerV1 || iid == IID_IAAXControllerV2 || iid == IID_IAAXControllerV3)
        return controller.QueryInterface (iid, out);

    if (iid == IID_IAAXTransportV1 || iid == IID_IAAXTransportV2 || iid == IID_IAAXTransportV3)
        return transport.QueryInterface (iid, out);

    if (iid == IID_IAAXAutomationDelegateV1)
        return automation.QueryInterface (iid, out);

    if (iid == IID_IACFComponentFactory)
        return factory.QueryInterface (iid, out);

    // Until setEffect supplies an effect, these IDs fall through and are refused. The effect holds
    // no reference from here, so it must outlive the queries sent to it.
    if (effect != nullptr
        && (iid == IID_IAAXEffectParametersV1 || iid == IID_IAAXEffectParametersV2
            || iid == IID_IAAXEffectParametersV3 || iid == IID_IAAXEffectParametersV4))
        return effect->QueryInterface (iid, out);

    return refuse (out);
}
