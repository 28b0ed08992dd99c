/*
 * Declares the effect descriptor. It shares HostState with the other host objects, reads their
 * registries to resolve component and property-map pointers, and keeps what the plug-in tells it
 * in its own EffectRecord.
 */
#pragma once

#include "AAX_IACFEffectDescriptor.h"
#include "HostObject.h"
#include "HostState.h"

#include <memory>

// One effect as the plug-in describes it: names, categories, routines and components.
class HostEffectDescriptor final : public HostObject<AAX_IACFEffectDescriptor_V2>
{
public:
    explicit HostEffectDescriptor (std::shared_ptr<HostState> state);
    ~HostEffectDescriptor() override;

    ACFRESULT QueryInterface (const acfIID& iid, void** out) override;

    AAX_Result AddComponent (IACFUnknown* componentDescriptor) override;
    AAX_Result AddName (const char* name) override;
    AAX_Result AddCategory (uint32_t category) override;
    AAX_Result AddCategoryBypassParameter (uint32_t category, AAX_CParamID parameter) override;
    AAX_Result AddProcPtr (void* proc, AAX_CSelector procId) override;
    AAX_Result SetProperties (IACFUnknown* properties) override;
    AAX_Result AddResourceInfo (AAX_EResourceType type, const char* info) override;
    AAX_Result AddMeterDescription (AAX_CTypeID meterId, const char* name, IACFUnknown* properties) override;
    AAX_Result AddControlMIDINode (AAX_CTypeID nodeId, AAX_EMIDINodeType type, const char* name, uint32_t mask) override;

private:
    // Shared ownership keeps the state and its mutex alive until the destructor has erased this
    // object's registry entry.
    std::shared_ptr<HostState> state;
    // Its address is stored in state->effectDescriptors from construction until destruction, so
    // other holders of the state can read it.
    EffectRecord record;
};
