#pragma once

#include "HostObject.h"
#include "HostState.h"

#include <memory>

class HostComponentFactory;
class HostDescriptionHost;
class HostServices;

// The host's root object, handed to ACFStartup and ACFRegisterPlugin: the plug-in reaches
// the component factory and the description services through it.
class HostEnvironment final : public HostObject<IACFUnknown>
{
public:
    explicit HostEnvironment (std::shared_ptr<HostState> state);
    ~HostEnvironment() override;

    ACFRESULT QueryInterface (const acfIID& iid, void** out) override;

    HostComponentFactory& factory() noexcept { return *componentFactory; }

private:
    HostServices* services;
    HostComponentFactory* componentFactory;
    HostDescriptionHost* descriptionHost;
};
