/*
 * Implements the effect descriptor. It fills its own EffectRecord and registers that record in the
 * shared HostState under its own pointer for as long as it lives. Component descriptors and
 * property maps the plug-in passes in are resolved through HostState's registries by interface
 * pointer, so they must still be alive and registered when they are passed. Resource, meter and
 * MIDI-node descriptions succeed but are not stored.
 */
#include "HostEffectDescriptor.h"

#include "AAX_Errors.h"
#include "AAX_UIDs.h"

HostEffectDescriptor::HostEffectDescriptor (std::shared_ptr<HostState> s) : state (std::move (s))
{
    std::lock_guard<std::mutex> lock (state->mutex);
    // Keyed by this, the pointer the plug-in hands back to the host. The destructor erases the
    // entry, so the record leaves the registry together with the object.
    state->effectDescriptors[this] = &record;
}

HostEffectDescriptor::~HostEffectDescriptor()
{
    std::lock_guard<std::mutex> lock (state->mutex);
    state->effectDescriptors.erase (this);
}

ACFRESULT HostEffectDescriptor::QueryInterface (const acfIID& iid, void** out)
{
    if (out == nullptr)
        return ACF_E_POINTER;

    if (iid == IID_IACFUnknown || iid == IID_IAAXEffectDescriptorV1 || iid == IID_IAAXEffectDescriptorV2)
        return answer (static_cast<AAX_IACFEffectDescriptor_V2*> (this), out);

    return refuse (out);
}

AAX_Result HostEffectDescriptor::AddComponent (IACFUnknown* componentDescriptor)
{
    std::lock_guard<std::mutex> lock (state->mutex);
    // A null pointer and an unregistered one both end at end() and give AAX_ERROR_NULL_COMPONENT;
    // the null check only skips the lookup.
    auto it = componentDescriptor != nullptr ? state->componentDescriptors.find (componentDescriptor)
                                             : state->componentDescriptors.end();

    if (it == state->componentDescriptors.end())
        return AAX_ERROR_NULL_COMPONENT;

    record.components.push_back (*it->second);
    return AAX_SUCCESS;
}

AAX_Result HostEffectDescriptor::AddName (const char* name)
{
    // Null and "" are both rejected as an empty name.
    if (name == nullptr || *name == 0)
        return AAX_ERROR_EMPTY_EFFECT_NAME;

    // Names are appended in call order, and repeats are kept.
    record.names.emplace_back (name);
    return AAX_SUCCESS;
}

AAX_Result HostEffectDescriptor::AddCategory (uint32_t category)
{
    record.categories.push_back (category);
    return AAX_SUCCESS;
}

AAX_Result HostEffectDescriptor::AddCategoryBypassParameter (uint32_t category, AAX_CParamID)
{
    // The bypass parameter ID is dropped, and only the category is recorded.
    return AddCategory (category);
}

AAX_Result HostEffectDescriptor::AddProcPtr (void* proc, AAX_CSelector procId)
{
    if (proc == nullptr)
        return AAX_ERROR_NULL_ARGUMENT;

    // Keyed by selector, so a second routine with the same selector replaces the first.
    record.procPtrs[procId] = proc;
    return AAX_SUCCESS;
}

AAX_Result HostEffectDescriptor::SetProperties (IACFUnknown* properties)
{
    std::lock_guard<std::mutex> lock (state->mutex);
    // An unknown or null map is refused with AAX_ERROR_NULL_ARGUMENT. A known one replaces any
    // properties set earlier.
    auto it = properties != nullptr ? state->propertyMaps.find (properties) : state->propertyMaps.end();

    if (it == state->propertyMaps.end())
        return AAX_ERROR_NULL_ARGUMENT;

    record.properties = *it->second;
    return AAX_SUCCESS;
}

AAX_Result HostEffectDescriptor::AddResourceInfo (AAX_EResourceType, const char*)
{
    return AAX_SUCCESS;
}

AAX_Result HostEffectDescriptor::AddMeterDescription (AAX_CTypeID, const char*, IACFUnknown*)
{
    return AAX_SUCCESS;
}

AAX_Result HostEffectDescriptor::AddControlMIDINode (AAX_CTypeID, AAX_EMIDINodeType, const char*, uint32_t)
{
    return AAX_SUCCESS;
}
