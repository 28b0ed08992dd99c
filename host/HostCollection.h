/*
 * Exposes the plug-in's collection interface over a shared HostState, so that what a library
 * reports while it registers is recorded there.
 */
#pragma once

#include "AAX_Errors.h"
#include "AAX_IACFCollection.h"
#include "HostObject.h"
#include "HostState.h"
#include "IACFPluginDefinition.h"

#include <memory>

// The collection a library fills at registration: its effects and package information
// go straight into the recorded description.
class HostCollection final : public HostObject<AAX_IACFCollection>
{
public:
    explicit HostCollection (std::shared_ptr<HostState> state);

    ACFRESULT QueryInterface (const acfIID& iid, void** out) override;

    // The four reserved slots of the interface do nothing and report success.
    AAX_Result Reserved1() override { return AAX_SUCCESS; }
    AAX_Result Reserved2() override { return AAX_SUCCESS; }
    AAX_Result Reserved3() override { return AAX_SUCCESS; }
    AAX_Result Reserved4() override { return AAX_SUCCESS; }
    AAX_Result AddEffect (const char* effectId, IACFUnknown* effectDescriptor) override;
    AAX_Result SetManufacturerName (const char* name) override;
    AAX_Result AddPackageName (const char* name) override;
    AAX_Result SetPackageVersion (uint32_t version) override;
    AAX_Result SetProperties (IACFUnknown* properties) override;

private:
    // The component factory hands this same state to every object it creates, so they all record
    // into one description.
    std::shared_ptr<HostState> state;
};
