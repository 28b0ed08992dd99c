/*
 * Collects what the plug-in's registration reports into a HostState shared through a shared_ptr:
 * effect records, manufacturer, package names and version. Each write locks the state's mutex. An
 * effect is accepted only when its descriptor is already listed in the state's effectDescriptors.
 */
#include "HostCollection.h"

#include "AAX_Errors.h"
#include "AAX_UIDs.h"

// What the registration hands back: a definition object the host only holds.
namespace
{
// The definition holds no data and answers only the unknown and plug-in definition interfaces.
class PluginDefinition final : public HostObject<IACFPluginDefinition>
{
public:
    ACFRESULT QueryInterface (const acfIID& iid, void** out) override
    {
        if (out == nullptr)
            return ACF_E_POINTER;

        if (iid == IID_IACFUnknown || iid == IID_IACFPluginDefinition)
            return answer (static_cast<IACFPluginDefinition*> (this), out);

        return refuse (out);
    }
};
}

HostCollection::HostCollection (std::shared_ptr<HostState> s) : state (std::move (s)) {}

ACFRESULT HostCollection::QueryInterface (const acfIID& iid, void** out)
{
    if (out == nullptr)
        return ACF_E_POINTER;

    if (iid == IID_IACFUnknown || iid == IID_IAAXCollectionV1)
        return answer (static_cast<AAX_IACFCollection*> (this), out);

    if (iid == IID_IACFPluginDefinition)
    {
        // Each query for a plug-in definition creates a separate object rather than answering with
        // this collection.
        auto* definition = new PluginDefinition();
        return definition->QueryInterface (iid, out);
    }

    return refuse (out);
}

AAX_Result HostCollection::AddEffect (const char* effectId, IACFUnknown* effectDescriptor)
{
    // A null or empty id is refused before the lock is taken.
    if (effectId == nullptr || *effectId == 0)
        return AAX_ERROR_INVALID_ARGUMENT;

    std::lock_guard<std::mutex> lock (state->mutex);
    // A null descriptor is handled like an unknown one and ends in AAX_ERROR_NULL_OBJECT.
    auto it = effectDescriptor != nullptr ? state->effectDescriptors.find (effectDescriptor)
                                          : state->effectDescriptors.end();

    if (it == state->effectDescriptors.end())
        return AAX_ERROR_NULL_OBJECT;

    // This is a linear scan: when "x" is added twice, the second call fails and the first record
    // stays.
    for (const auto& effect : state->description.effects)
        if (effect.identifier == effectId)
            return AAX_ERROR_DUPLICATE_EFFECT_ID;

    // The record is copied, so one descriptor can be added under several ids, each copy carrying
    // its own identifier.
    EffectRecord effect = *it->second;
    effect.identifier = effectId;
    state->description.effects.push_back (effect);
    return AAX_SUCCESS;
}

AAX_Result HostCollection::SetManufacturerName (const char* name)
{
    std::lock_guard<std::mutex> lock (state->mutex);
    // A null name is stored as an empty string.
    state->description.manufacturer = name != nullptr ? name : "";
    return AAX_SUCCESS;
}

AAX_Result HostCollection::AddPackageName (const char* name)
{
    std::lock_guard<std::mutex> lock (state->mutex);
    // Names are appended in call order, and duplicates are kept.
    state->description.packageNames.emplace_back (name != nullptr ? name : "");
    return AAX_SUCCESS;
}

AAX_Result HostCollection::SetPackageVersion (uint32_t version)
{
    std::lock_guard<std::mutex> lock (state->mutex);
    state->description.packageVersion = version;
    return AAX_SUCCESS;
}

AAX_Result HostCollection::SetProperties (IACFUnknown*)
{
    // The properties are accepted and ignored.
    return AAX_SUCCESS;
}
