#pragma once

#include <lilv/lilv.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

// A small LV2 host on lilv, as a plain host hosts: it loads one bundle (and nothing from the
// user's or the system's LV2 folders), picks one plug-in of it by URI, gives it the URID map
// and unmap and, unless told otherwise, options with the block lengths and the sample rate and
// bounded block length; it sets the plug-in's controls through their ports, by symbol, and
// saves and restores state with the port values.
class Lv2Host
{
public:
    // Loads the bundle folder; ok() tells whether it holds the plug-in lilv can host.
    Lv2Host (const std::string& bundlePath, const std::string& pluginUri);
    ~Lv2Host();

    Lv2Host (const Lv2Host&) = delete;
    Lv2Host& operator= (const Lv2Host&) = delete;

    bool ok() const { return plugin != nullptr; }
    const std::string& error() const { return loadError; }
    std::string uri() const;

    // The URIs of the presets of the plug-in, and their labels, in the same order.
    std::vector<std::string> presetUris() const;
    std::vector<std::string> presetLabels() const;

    class Instance;

    // A running instance, activated, with room for blocks of up to maxBlock frames. Null with a
    // reason when the plug-in refuses. withOptions false: the URID features only, as a plain
    // host gives. Controls set before activate() count as present at the activation.
    std::unique_ptr<Instance> instantiate (double rate, int maxBlock, std::string& reason, bool withOptions = true,
                                           bool activate = true);

    LV2_URID map (const char* uri);
    const char* unmap (LV2_URID urid) const;

private:
    static LV2_URID mapUri (LV2_URID_Map_Handle handle, const char* uri);
    static const char* unmapUri (LV2_URID_Unmap_Handle handle, LV2_URID urid);

    LilvWorld* world = nullptr;
    const LilvPlugin* plugin = nullptr;
    std::string loadError;

    // URIDs are indices into this list, from 1; the map is filled before processing starts.
    std::deque<std::string> uris;
    std::map<std::string, LV2_URID> urids;
    LV2_URID_Map mapFeatureData { this, &Lv2Host::mapUri };
    LV2_URID_Unmap unmapFeatureData { this, &Lv2Host::unmapUri };
};

class Lv2Host::Instance
{
public:
    ~Instance();

    Instance (const Instance&) = delete;
    Instance& operator= (const Instance&) = delete;

    int numAudioInputs() const { return (int) audioInputs.size(); }
    int numAudioOutputs() const { return (int) audioOutputs.size(); }

    // The symbols of the control inputs that no designation claims, in port order.
    std::vector<std::string> controlSymbols() const;

    // Sets a control input by symbol, read at the next run; false for a symbol the plug-in
    // lacks. Allocates nothing.
    bool setControl (const char* symbol, float value);
    float control (const char* symbol) const;

    // The free-wheeling indication (a bounce) and the enabled switch, read at the next run.
    void setFreeWheeling (bool on) { freeWheeling = on ? 1.0f : 0.0f; }
    void setEnabled (bool on) { enabled = on ? 1.0f : 0.0f; }

    void activate();

    // Processes n frames from one buffer per audio input into one per audio output.
    void run (const float* const* input, float* const* output, int n);

    // The plug-in's state with the port values as LV2 saves it, and a restore of it (the
    // plug-in's own state, then the port values) between runs. A preset is a state too.
    LilvState* saveState();
    bool restoreState (const LilvState* state);
    bool applyPreset (const std::string& presetUri);

private:
    friend class Lv2Host;
    Instance (Lv2Host& host, double rate, int maxBlock, bool withOptions);
    bool instantiate (std::string& reason);
    float* portValue (const char* symbol);

    static const void* portValueOf (const char* symbol, void* self, uint32_t* size, uint32_t* type);
    static void setPortValue (const char* symbol, void* self, const void* value, uint32_t size, uint32_t type);

    Lv2Host& host;
    double rate;
    int maxBlock;
    int32_t maxBlockOption, minBlockOption = 1;
    float rateOption;

    LV2_Options_Option options[4] {};
    LV2_Feature mapFeature {}, unmapFeature {}, optionsFeature {}, boundedFeature {};
    const LV2_Feature* features[5] {};

    LilvInstance* instance = nullptr;
    bool active = false;

    std::vector<uint32_t> audioInputs, audioOutputs;
    float freeWheeling = 0.0f, enabled = 1.0f;
    // Every control port: its symbol and value (designated ones point at the members above).
    struct Control
    {
        std::string symbol;
        float* value;
        bool designated;
    };
    std::deque<float> values;
    std::vector<Control> controls;
    std::vector<float> silence, discard;
};
