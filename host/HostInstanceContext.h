#pragma once

#include "HostObject.h"

class HostAutomationDelegate;
class HostComponentFactory;
class HostController;
class HostTransport;

// The host object an effect receives in Initialize: it answers for the instance's
// controller, transport, automation delegate and the host's component factory.
class HostInstanceContext final : public HostObject<IACFUnknown>
{
public:
    HostInstanceContext (HostController& controller, HostTransport& transport,
                         HostAutomationDelegate& automation, HostComponentFactory& factory);
    ~HostInstanceContext() override;

    ACFRESULT QueryInterface (const acfIID& iid, void** out) override;

private:
    HostController& controller;
    HostTransport& transport;
    HostAutomationDelegate& automation;
    HostComponentFactory& factory;
};
