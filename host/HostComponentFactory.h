#pragma once

#include "HostObject.h"
#include "HostState.h"
#include "IACFComponentFactory.h"

#include <memory>

class HostServices;

// Creates the host objects a plug-in asks for by class ID: the collection, descriptors,
// property maps and the host services.
class HostComponentFactory final : public HostObject<IACFComponentFactory>
{
public:
    HostComponentFactory (std::shared_ptr<HostState> state, HostServices& services);
    ~HostComponentFactory() override;

    ACFRESULT QueryInterface (const acfIID& iid, void** out) override;
    ACFRESULT CreateInstance (const acfCLSID& clsid, IACFUnknown* outer, const acfIID& iid, void** out) override;

private:
    std::shared_ptr<HostState> state;
    HostServices& services;
};
