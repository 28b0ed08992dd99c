#include "Lv2Host.h"

#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/parameters/parameters.h>
#include <lv2/patch/patch.h>
#include <lv2/presets/presets.h>

#include <algorithm>
#include <cstring>

namespace
{
struct Node
{
    explicit Node (LilvNode* n) : node (n) {}
    ~Node() { lilv_node_free (node); }
    Node (const Node&) = delete;
    Node& operator= (const Node&) = delete;
    operator const LilvNode*() const { return node; }
    LilvNode* node;
};

constexpr size_t atomBufferBytes = 1 << 16;
} // namespace

Lv2Host::Lv2Host (const std::string& bundlePath)
{
    world = lilv_world_new();

    // Only this bundle: neither LV2_PATH nor the user's folders are read.
    auto folder = bundlePath;

    if (folder.empty() || folder.back() != '/')
        folder += '/';

    const Node bundle (lilv_new_file_uri (world, nullptr, folder.c_str()));
    lilv_world_load_bundle (world, bundle);

    const auto* plugins = lilv_world_get_all_plugins (world);

    if (lilv_plugins_size (plugins) != 1)
    {
        loadError = "the bundle " + bundlePath + " describes " + std::to_string (lilv_plugins_size (plugins))
                    + " plug-ins, not one";
        return;
    }

    plugin = lilv_plugins_get (plugins, lilv_plugins_begin (plugins));

    if (! lilv_plugin_verify (plugin))
    {
        loadError = "lilv finds the plug-in in " + bundlePath + " invalid";
        plugin = nullptr;
    }
}

Lv2Host::~Lv2Host()
{
    lilv_world_free (world);
}

std::string Lv2Host::uri() const
{
    return plugin != nullptr ? lilv_node_as_uri (lilv_plugin_get_uri (plugin)) : std::string();
}

std::vector<std::string> Lv2Host::presetUris() const
{
    std::vector<std::string> result;

    if (plugin == nullptr)
        return result;

    const Node presetClass (lilv_new_uri (world, LV2_PRESETS__Preset));
    auto* presets = lilv_plugin_get_related (plugin, presetClass);

    LILV_FOREACH (nodes, i, presets)
        result.emplace_back (lilv_node_as_uri (lilv_nodes_get (presets, i)));

    lilv_nodes_free (presets);
    return result;
}

LV2_URID Lv2Host::map (const char* uri)
{
    if (const auto it = urids.find (uri); it != urids.end())
        return it->second;

    uris.emplace_back (uri);
    const auto urid = (LV2_URID) uris.size();
    urids.emplace (uri, urid);
    return urid;
}

const char* Lv2Host::unmap (LV2_URID urid) const
{
    return urid >= 1 && urid <= uris.size() ? uris[urid - 1].c_str() : nullptr;
}

LV2_URID Lv2Host::mapUri (LV2_URID_Map_Handle handle, const char* uri)
{
    return static_cast<Lv2Host*> (handle)->map (uri);
}

const char* Lv2Host::unmapUri (LV2_URID_Unmap_Handle handle, LV2_URID urid)
{
    return static_cast<const Lv2Host*> (handle)->unmap (urid);
}

std::unique_ptr<Lv2Host::Instance> Lv2Host::instantiate (double rate, int maxBlock, std::string& reason)
{
    if (plugin == nullptr)
    {
        reason = loadError;
        return nullptr;
    }

    std::unique_ptr<Instance> instance (new Instance (*this, rate, maxBlock));

    if (! instance->instantiate (reason))
        return nullptr;

    return instance;
}

//==============================================================================
Lv2Host::Instance::Instance (Lv2Host& h, double r, int block)
    : host (h), rate (r), maxBlock (block), maxBlockOption (block), sequenceSizeOption ((int32_t) atomBufferBytes),
      rateOption ((float) r)
{
    const auto intType = host.map (LV2_ATOM__Int);
    options[0] = { LV2_OPTIONS_INSTANCE, 0, host.map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), intType, &maxBlockOption };
    options[1] = { LV2_OPTIONS_INSTANCE, 0, host.map (LV2_BUF_SIZE__minBlockLength), sizeof (int32_t), intType, &minBlockOption };
    options[2] = { LV2_OPTIONS_INSTANCE, 0, host.map (LV2_BUF_SIZE__sequenceSize), sizeof (int32_t), intType, &sequenceSizeOption };
    options[3] = { LV2_OPTIONS_INSTANCE, 0, host.map (LV2_PARAMETERS__sampleRate), sizeof (float), host.map (LV2_ATOM__Float), &rateOption };
    options[4] = { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr };

    mapFeature = { LV2_URID__map, &host.mapFeatureData };
    unmapFeature = { LV2_URID__unmap, &host.unmapFeatureData };
    optionsFeature = { LV2_OPTIONS__options, options };
    boundedFeature = { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    features[0] = &mapFeature;
    features[1] = &unmapFeature;
    features[2] = &optionsFeature;
    features[3] = &boundedFeature;
    features[4] = nullptr;

    lv2_atom_forge_init (&forge, &host.mapFeatureData);
    atomSequence = host.map (LV2_ATOM__Sequence);
    atomFloat = host.map (LV2_ATOM__Float);
    atomUrid = host.map (LV2_ATOM__URID);
    atomObject = host.map (LV2_ATOM__Object);
    patchSet = host.map (LV2_PATCH__Set);
    patchProperty = host.map (LV2_PATCH__property);
    patchValue = host.map (LV2_PATCH__value);

    inBuffer.assign (atomBufferBytes / sizeof (uint64_t), 0);
    outBuffer.assign (atomBufferBytes / sizeof (uint64_t), 0);
    silence.assign ((size_t) maxBlock, 0.0f);
    discard.assign ((size_t) maxBlock, 0.0f);
    pending.reserve (maxPending);
}

Lv2Host::Instance::~Instance()
{
    if (instance != nullptr)
    {
        if (active)
            lilv_instance_deactivate (instance);

        lilv_instance_free (instance);
    }
}

bool Lv2Host::Instance::instantiate (std::string& reason)
{
    auto* world = host.world;
    const auto* plugin = host.plugin;

    // Every parameter the plug-in declares, mapped before the first run. JUCE names them
    // "<plug-in URI>:<parameter ID>".
    const Node writable (lilv_new_uri (world, LV2_PATCH__writable));
    auto* parameters = lilv_world_find_nodes (world, lilv_plugin_get_uri (plugin), writable, nullptr);
    const auto prefix = host.uri() + ":";

    LILV_FOREACH (nodes, i, parameters)
    {
        const std::string uri = lilv_node_as_uri (lilv_nodes_get (parameters, i));

        if (uri.compare (0, prefix.size(), prefix) == 0)
            parameterUrids.emplace (uri.substr (prefix.size()), host.map (uri.c_str()));
    }

    lilv_nodes_free (parameters);

    instance = lilv_plugin_instantiate (plugin, rate, features);

    if (instance == nullptr)
    {
        reason = "the plug-in " + host.uri() + " refused to instantiate";
        return false;
    }

    const Node inputClass (lilv_new_uri (world, LV2_CORE__InputPort));
    const Node outputClass (lilv_new_uri (world, LV2_CORE__OutputPort));
    const Node audioClass (lilv_new_uri (world, LV2_CORE__AudioPort));
    const Node controlClass (lilv_new_uri (world, LV2_CORE__ControlPort));
    const Node atomClass (lilv_new_uri (world, LV2_ATOM__AtomPort));
    const Node designation (lilv_new_uri (world, LV2_CORE__designation));
    const Node freeWheelingDesignation (lilv_new_uri (world, LV2_CORE__freeWheeling));
    const Node enabledDesignation (lilv_new_uri (world, LV2_CORE__enabled));
    const Node latencyDesignation (lilv_new_uri (world, LV2_CORE__latency));
    const Node optional (lilv_new_uri (world, LV2_CORE__connectionOptional));

    const auto numPorts = lilv_plugin_get_num_ports (plugin);
    otherControls.reserve (numPorts);

    for (uint32_t index = 0; index < numPorts; ++index)
    {
        const auto* port = lilv_plugin_get_port_by_index (plugin, index);
        const bool isInput = lilv_port_is_a (plugin, port, inputClass);
        auto* designations = lilv_port_get_value (plugin, port, designation);
        const auto designatedAs = [designations] (const LilvNode* node)
        {
            return designations != nullptr && lilv_nodes_contains (designations, node);
        };

        if (lilv_port_is_a (plugin, port, audioClass))
        {
            (isInput ? audioInputs : audioOutputs).push_back (index);
            // Until a run connects its own buffers.
            lilv_instance_connect_port (instance, index, isInput ? silence.data() : discard.data());
        }
        else if (lilv_port_is_a (plugin, port, atomClass))
        {
            (isInput ? controlIn : controlOut) = index;
            lilv_instance_connect_port (instance, index, isInput ? inBuffer.data() : outBuffer.data());
        }
        else if (lilv_port_is_a (plugin, port, controlClass))
        {
            float* value = nullptr;

            if (designatedAs (freeWheelingDesignation))
                value = &freeWheeling, freeWheelingPort = index;
            else if (designatedAs (enabledDesignation))
                value = &enabled, enabledPort = index;
            else if (designatedAs (latencyDesignation))
                value = &latency, latencyPort = index;
            else
            {
                LilvNode* defaultValue = nullptr;
                lilv_port_get_range (plugin, port, &defaultValue, nullptr, nullptr);
                otherControls.push_back (defaultValue != nullptr ? lilv_node_as_float (defaultValue) : 0.0f);
                lilv_node_free (defaultValue);
                value = &otherControls.back();
            }

            lilv_instance_connect_port (instance, index, value);
        }
        else if (! lilv_port_has_property (plugin, port, optional))
        {
            lilv_nodes_free (designations);
            reason = "port " + std::to_string (index) + " has a type this host does not know";
            return false;
        }

        lilv_nodes_free (designations);
    }

    if (controlIn == UINT32_MAX)
    {
        reason = "the plug-in has no control atom input";
        return false;
    }

    lilv_instance_activate (instance);
    active = true;
    return true;
}

std::vector<std::string> Lv2Host::Instance::parameterIds() const
{
    std::vector<std::string> ids;

    for (const auto& entry : parameterUrids)
        ids.push_back (entry.first);

    return ids;
}

bool Lv2Host::Instance::setParameter (const std::string& id, float value)
{
    const auto it = parameterUrids.find (id);

    if (it == parameterUrids.end() || pending.size() >= maxPending)
        return false;

    pending.emplace_back (it->second, value);
    return true;
}

void Lv2Host::Instance::run (const float* const* input, float* const* output, int n)
{
    // The control input: a sequence of the queued patch:Set objects, all at the block start.
    lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (inBuffer.data()), atomBufferBytes);
    LV2_Atom_Forge_Frame sequence;
    lv2_atom_forge_sequence_head (&forge, &sequence, 0);

    for (const auto& [urid, value] : pending)
    {
        lv2_atom_forge_frame_time (&forge, 0);
        LV2_Atom_Forge_Frame object;
        lv2_atom_forge_object (&forge, &object, 0, patchSet);
        lv2_atom_forge_key (&forge, patchProperty);
        lv2_atom_forge_urid (&forge, urid);
        lv2_atom_forge_key (&forge, patchValue);
        lv2_atom_forge_float (&forge, value);
        lv2_atom_forge_pop (&forge, &object);
    }

    lv2_atom_forge_pop (&forge, &sequence);
    pending.clear();

    // The output sequence: its size is the room the plug-in may write in.
    auto* out = reinterpret_cast<LV2_Atom*> (outBuffer.data());
    out->type = 0;
    out->size = (uint32_t) (atomBufferBytes - sizeof (LV2_Atom));

    for (size_t c = 0; c < audioInputs.size(); ++c)
        lilv_instance_connect_port (instance, audioInputs[c], const_cast<float*> (input[c]));

    for (size_t c = 0; c < audioOutputs.size(); ++c)
        lilv_instance_connect_port (instance, audioOutputs[c], output[c]);

    lilv_instance_run (instance, (uint32_t) n);
}

const void* Lv2Host::Instance::portValue (const char* symbol, void* self, uint32_t* size, uint32_t* type)
{
    auto& instance = *static_cast<Instance*> (self);
    const auto* port = lilv_plugin_get_port_by_symbol (instance.host.plugin,
                                                       Node (lilv_new_string (instance.host.world, symbol)));

    if (port == nullptr)
        return nullptr;

    const auto index = lilv_port_get_index (instance.host.plugin, port);
    const float* value = index == instance.freeWheelingPort ? &instance.freeWheeling
                       : index == instance.enabledPort      ? &instance.enabled
                                                            : nullptr;

    if (value == nullptr)
        return nullptr;

    *size = sizeof (float);
    *type = instance.atomFloat;
    return value;
}

void Lv2Host::Instance::setPortValue (const char* symbol, void* self, const void* value, uint32_t size, uint32_t type)
{
    auto& instance = *static_cast<Instance*> (self);
    const auto* port = lilv_plugin_get_port_by_symbol (instance.host.plugin,
                                                       Node (lilv_new_string (instance.host.world, symbol)));

    if (port == nullptr || size != sizeof (float) || type != instance.atomFloat)
        return;

    const auto index = lilv_port_get_index (instance.host.plugin, port);

    if (index == instance.enabledPort)
        std::memcpy (&instance.enabled, value, sizeof (float));
}

LilvState* Lv2Host::Instance::saveState()
{
    return lilv_state_new_from_instance (host.plugin, instance, &host.mapFeatureData, nullptr, nullptr, nullptr,
                                         nullptr, &Instance::portValue, this, 0, features);
}

bool Lv2Host::Instance::restoreState (const LilvState* state)
{
    if (state == nullptr)
        return false;

    lilv_state_restore (state, instance, &Instance::setPortValue, this, 0, features);
    return true;
}
