#pragma once

#include "HostObject.h"

class HostAutomationDelegate;
class HostComponentFactory;
class HostController;
class HostTransport;

// The host object an effect (and its GUI object) receives in Initialize: it answers for the
// instance's controller, transport, automation delegate, the host's component factory and,
// for the GUI object, the effect itself.
class HostInstanceContext final : public HostObject<IACFUnknown>
{
public:
    HostInstanceContext (HostController& controller, HostTransport& transport,
                         HostAutomationDelegate& automation, HostComponentFactory& factory);
    ~HostInstanceContext() override;

    ACFRESULT QueryInterface (const acfIID& iid, void** out) override;

    // The instance's effect, which outlives this object's use by a GUI object.
    void setEffect (IACFUnknown* effectObject) noexcept { effect = effectObject; }

private:
    HostController& controller;
    HostTransport& transport;
    HostAutomationDelegate& automation;
    HostComponentFactory& factory;
    IACFUnknown* effect = nullptr;
};
