/*
 * Lv2Host owns a lilv world loaded from one bundle, the plug-in found in it and the table behind
 * the URID map and unmap features. instantiate builds an Instance whose feature array points at
 * the host's map data and at option values it holds itself. It then instantiates the plug-in and
 * walks its ports: audio ports go to scratch buffers, and control ports to floats the Instance
 * owns, reached by symbol. run reconnects the audio ports to the caller's buffers, and state save,
 * restore and presets read and write the controls through the same symbol lookup. An Instance
 * refers to its host, so the host must outlive it.
 */
#include "Lv2Host.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/parameters/parameters.h>
#include <lv2/presets/presets.h>

#include <cstring>

namespace
{
// Frees its lilv node at scope end and converts to const LilvNode*, so it can be passed straight
// to lilv calls; .node is read to test for null.
struct Node
{
    explicit Node (LilvNode* n) : node (n) {}
    ~Node() { lilv_node_free (node); }
    Node (const Node&) = delete;
    Node& operator= (const Node&) = delete;
    operator const LilvNode*() const { return node; }
    LilvNode* node;
};
} // namespace

Lv2Host::Lv2Host (const std::string& bundlePath, const std::string& pluginUri)
{
    world = lilv_world_new();

    // Only this bundle: neither LV2_PATH nor the user's or the system's folders are read.
    auto folder = bundlePath;

    // The bundle URI names a folder and ends with a slash. Example: "/tmp/x.lv2" becomes
    // "/tmp/x.lv2/", and an empty path becomes "/".
    if (folder.empty() || folder.back() != '/')
        folder += '/';

    const Node bundle (lilv_new_file_uri (world, nullptr, folder.c_str()));
    lilv_world_load_bundle (world, bundle);

    const Node wanted (lilv_new_uri (world, pluginUri.c_str()));
    plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), wanted);

    if (plugin == nullptr)
        loadError = "the bundle " + bundlePath + " does not describe " + pluginUri;
    else if (! lilv_plugin_verify (plugin))
    {
        loadError = "lilv finds the plug-in " + pluginUri + " invalid";
        // Cleared so that ok() is false and instantiate hands back loadError.
        plugin = nullptr;
    }
    else
        lilv_world_load_resource (world, lilv_plugin_get_uri (plugin));
}

Lv2Host::~Lv2Host()
{
    // The world owns plugin, so every Instance must already be destroyed.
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
    // The presets are the resources related to the plug-in that have the preset class.
    auto* presets = lilv_plugin_get_related (plugin, presetClass);

    LILV_FOREACH (nodes, i, presets)
        result.emplace_back (lilv_node_as_uri (lilv_nodes_get (presets, i)));

    // result holds copied strings, so the node list can be freed.
    lilv_nodes_free (presets);
    return result;
}

std::vector<std::string> Lv2Host::presetLabels() const
{
    std::vector<std::string> result;
    const Node label (lilv_new_uri (world, LILV_NS_RDFS "label"));

    for (const auto& preset : presetUris())
    {
        const Node subject (lilv_new_uri (world, preset.c_str()));
        // The preset's own file is loaded to find its label; a preset with none gets "", which
        // keeps this list as long as presetUris().
        lilv_world_load_resource (world, subject);
        const Node name (lilv_world_get (world, subject, label, nullptr));
        result.emplace_back (name.node != nullptr ? lilv_node_as_string (name) : "");
    }

    return result;
}

LV2_URID Lv2Host::map (const char* uri)
{
    if (const auto it = urids.find (uri); it != urids.end())
        return it->second;

    uris.emplace_back (uri);
    // URIDs start at 1 and grow: the first new URI gets 1, the next 2, and a repeated URI gets its
    // old value. The deque keeps earlier strings where they are, so pointers that unmap returned
    // stay valid.
    const auto urid = (LV2_URID) uris.size();
    urids.emplace (uri, urid);
    return urid;
}

const char* Lv2Host::unmap (LV2_URID urid) const
{
    // Example: with three URIs, unmap(3) gives uris[2]; 0 and 4 give null.
    return urid >= 1 && urid <= uris.size() ? uris[urid - 1].c_str() : nullptr;
}

LV2_URID Lv2Host::mapUri (LV2_URID_Map_Handle handle, const char* uri)
{
    // The handle is the Lv2Host stored in mapFeatureData; unmapUri below works the same way.
    return static_cast<Lv2Host*> (handle)->map (uri);
}

const char* Lv2Host::unmapUri (LV2_URID_Unmap_Handle handle, LV2_URID urid)
{
    return static_cast<const Lv2Host*> (handle)->unmap (urid);
}

std::unique_ptr<Lv2Host::Instance> Lv2Host::instantiate (double rate, int maxBlock, std::string& reason,
                                                         bool withOptions, bool activate)
{
    if (plugin == nullptr)
    {
        reason = loadError;
        return nullptr;
    }

    // Uses new because Instance's constructor is private, reachable here only as a friend.
    std::unique_ptr<Instance> instance (new Instance (*this, rate, maxBlock, withOptions));

    // On failure, instance is destroyed here and its destructor frees any lilv instance already
    // made.
    if (! instance->instantiate (reason))
        return nullptr;

    if (activate)
        instance->activate();

    return instance;
}

//==============================================================================
Lv2Host::Instance::Instance (Lv2Host& h, double r, int block, bool withOptions)
    : host (h), rate (r), maxBlock (block), maxBlockOption (block), rateOption ((float) r)
{
    // The options point at members of this Instance, so they stay valid as long as it lives.
    // Mapping the URIs here fills the table before any processing starts.
    const auto intType = host.map (LV2_ATOM__Int);
    options[0] = { LV2_OPTIONS_INSTANCE, 0, host.map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), intType, &maxBlockOption };
    options[1] = { LV2_OPTIONS_INSTANCE, 0, host.map (LV2_BUF_SIZE__minBlockLength), sizeof (int32_t), intType, &minBlockOption };
    options[2] = { LV2_OPTIONS_INSTANCE, 0, host.map (LV2_PARAMETERS__sampleRate), sizeof (float), host.map (LV2_ATOM__Float), &rateOption };
    // An all-zero option ends the list.
    options[3] = { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr };

    mapFeature = { LV2_URID__map, &host.mapFeatureData };
    unmapFeature = { LV2_URID__unmap, &host.unmapFeatureData };
    optionsFeature = { LV2_OPTIONS__options, options };
    boundedFeature = { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    features[0] = &mapFeature;
    features[1] = &unmapFeature;
    // With withOptions false, entry 2 is null and ends the array, so the plug-in sees only map and
    // unmap.
    features[2] = withOptions ? &optionsFeature : nullptr;
    features[3] = withOptions ? &boundedFeature : nullptr;
    features[4] = nullptr;

    // Scratch audio of maxBlock frames: inputs read zeros, and outputs write into a buffer nobody
    // reads.
    silence.assign ((size_t) maxBlock, 0.0f);
    discard.assign ((size_t) maxBlock, 0.0f);
}

Lv2Host::Instance::~Instance()
{
    if (instance != nullptr)
    {
        // Deactivates only an instance that activate() started.
        if (active)
            lilv_instance_deactivate (instance);

        lilv_instance_free (instance);
    }
}

bool Lv2Host::Instance::instantiate (std::string& reason)
{
    auto* world = host.world;
    const auto* plugin = host.plugin;

    instance = lilv_plugin_instantiate (plugin, rate, features);

    if (instance == nullptr)
    {
        reason = "the plug-in " + host.uri() + " refused to instantiate";
        return false;
    }

    const Node inputClass (lilv_new_uri (world, LV2_CORE__InputPort));
    const Node audioClass (lilv_new_uri (world, LV2_CORE__AudioPort));
    const Node controlClass (lilv_new_uri (world, LV2_CORE__ControlPort));
    const Node designation (lilv_new_uri (world, LV2_CORE__designation));
    const Node freeWheelingDesignation (lilv_new_uri (world, LV2_CORE__freeWheeling));
    const Node enabledDesignation (lilv_new_uri (world, LV2_CORE__enabled));
    const Node optional (lilv_new_uri (world, LV2_CORE__connectionOptional));

    const auto numPorts = lilv_plugin_get_num_ports (plugin);

    for (uint32_t index = 0; index < numPorts; ++index)
    {
        const auto* port = lilv_plugin_get_port_by_index (plugin, index);
        const bool isInput = lilv_port_is_a (plugin, port, inputClass);
        const std::string symbol = lilv_node_as_string (lilv_port_get_symbol (plugin, port));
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
        else if (lilv_port_is_a (plugin, port, controlClass))
        {
            float* value = nullptr;
            bool designated = true;

            // These two designations point the port at the members that setFreeWheeling and
            // setEnabled write.
            if (designatedAs (freeWheelingDesignation))
                value = &freeWheeling;
            else if (designatedAs (enabledDesignation))
                value = &enabled;
            else
            {
                LilvNode* defaultValue = nullptr;
                lilv_port_get_range (plugin, port, &defaultValue, nullptr, nullptr);
                // Starts at the port's default, or 0 without one. The deque keeps earlier floats
                // in place on push_back, so ports already connected keep valid pointers.
                values.push_back (defaultValue != nullptr ? lilv_node_as_float (defaultValue) : 0.0f);
                lilv_node_free (defaultValue);
                value = &values.back();
                // Output controls count as designated, so controlSymbols leaves them out while
                // portValue still finds them.
                designated = ! isInput;
            }

            controls.push_back ({ symbol, value, designated });
            lilv_instance_connect_port (instance, index, value);
        }
        else if (! lilv_port_has_property (plugin, port, optional))
        {
            // Freed here because the return skips the free below.
            lilv_nodes_free (designations);
            reason = "port " + std::to_string (index) + " has a type this host does not know";
            return false;
        }

        lilv_nodes_free (designations);
    }

    return true;
}

void Lv2Host::Instance::activate()
{
    // Repeated calls never activate the plug-in twice.
    if (! active)
        lilv_instance_activate (instance);

    active = true;
}

std::vector<std::string> Lv2Host::Instance::controlSymbols() const
{
    std::vector<std::string> symbols;

    for (const auto& c : controls)
        if (! c.designated)
            symbols.push_back (c.symbol);

    return symbols;
}

float* Lv2Host::Instance::portValue (const char* symbol)
{
    for (auto& c : controls)
        if (std::strcmp (c.symbol.c_str(), symbol) == 0)
            return c.value;

    return nullptr;
}

bool Lv2Host::Instance::setControl (const char* symbol, float value)
{
    auto* port = portValue (symbol);

    if (port == nullptr)
        return false;

    *port = value;
    return true;
}

float Lv2Host::Instance::control (const char* symbol) const
{
    // Looks the symbol up twice; an unknown symbol reads as 0.
    return const_cast<Instance*> (this)->portValue (symbol) != nullptr ? *const_cast<Instance*> (this)->portValue (symbol)
                                                                        : 0.0f;
}

void Lv2Host::Instance::run (const float* const* input, float* const* output, int n)
{
    // input needs one buffer per audio input and output one per audio output, each holding n
    // frames. The ports stay connected to them after the run.
    for (size_t c = 0; c < audioInputs.size(); ++c)
        lilv_instance_connect_port (instance, audioInputs[c], const_cast<float*> (input[c]));

    for (size_t c = 0; c < audioOutputs.size(); ++c)
        lilv_instance_connect_port (instance, audioOutputs[c], output[c]);

    lilv_instance_run (instance, (uint32_t) n);
}

const void* Lv2Host::Instance::portValueOf (const char* symbol, void* self, uint32_t* size, uint32_t* type)
{
    auto& instance = *static_cast<Instance*> (self);
    // Every control port, designated or not, is saved as one float.
    const auto* value = instance.portValue (symbol);

    if (value == nullptr)
        return nullptr;

    *size = sizeof (float);
    *type = instance.host.map (LV2_ATOM__Float);
    return value;
}

void Lv2Host::Instance::setPortValue (const char* symbol, void* self, const void* value, uint32_t size, uint32_t type)
{
    auto& instance = *static_cast<Instance*> (self);
    auto* port = instance.portValue (symbol);

    // A value of any other size or type leaves the port unchanged.
    if (port != nullptr && size == sizeof (float) && type == instance.host.map (LV2_ATOM__Float))
        std::memcpy (port, value, sizeof (float));
}

LilvState* Lv2Host::Instance::saveState()
{
    // Captures the plug-in's own state along with every control value, through portValueOf.
    return lilv_state_new_from_instance (host.plugin, instance, &host.mapFeatureData, nullptr, nullptr, nullptr,
                                         nullptr, &Instance::portValueOf, this, 0, features);
}

bool Lv2Host::Instance::restoreState (const LilvState* state)
{
    if (state == nullptr)
        return false;

    // Restoring writes the port values through setPortValue; false comes only from a null state.
    lilv_state_restore (state, instance, &Instance::setPortValue, this, 0, features);
    return true;
}

bool Lv2Host::Instance::applyPreset (const std::string& presetUri)
{
    const Node preset (lilv_new_uri (host.world, presetUri.c_str()));
    lilv_world_load_resource (host.world, preset);
    // An unknown preset URI gives a null state, so this returns false.
    auto* state = lilv_state_new_from_world (host.world, &host.mapFeatureData, preset);
    const bool restored = restoreState (state);
    lilv_state_free (state);
    return restored;
}
