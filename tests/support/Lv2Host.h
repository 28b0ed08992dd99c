#pragma once

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

// A small LV2 host on lilv, as a DAW hosts: it loads one bundle (and nothing from the user's
// LV2 folders), gives the plug-in the features a JUCE plug-in asks for (URID map and unmap,
// options with the block lengths and the sample rate, bounded block length), sends parameter
// values as patch:Set messages on the control atom port, and saves and restores state.
class Lv2Host
{
public:
    // Loads the bundle folder; ok() tells whether it holds a plug-in lilv can host.
    explicit Lv2Host (const std::string& bundlePath);
    ~Lv2Host();

    Lv2Host (const Lv2Host&) = delete;
    Lv2Host& operator= (const Lv2Host&) = delete;

    bool ok() const { return plugin != nullptr; }
    const std::string& error() const { return loadError; }
    std::string uri() const;

    // The URIs of the presets the bundle describes.
    std::vector<std::string> presetUris() const;

    class Instance;

    // A running instance, activated, with room for blocks of up to maxBlock frames. Null with a
    // reason when the plug-in refuses.
    std::unique_ptr<Instance> instantiate (double rate, int maxBlock, std::string& reason);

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

    // The IDs of the parameters the plug-in declares writable.
    std::vector<std::string> parameterIds() const;

    // Queues a patch:Set of a parameter (its ID, the value in the parameter's own range) for
    // the next run; false for an ID the plug-in does not declare. Allocates nothing (up to
    // 256 queued messages): every URID is mapped at instantiation.
    bool setParameter (const std::string& id, float value);

    // The free-wheeling indication (a bounce) and the enabled switch, read at the next run.
    void setFreeWheeling (bool on) { freeWheeling = on ? 1.0f : 0.0f; }
    void setEnabled (bool on) { enabled = on ? 1.0f : 0.0f; }

    // Processes n frames (up to the block size given at instantiation) from one buffer per
    // audio input into one per audio output. Sends the queued patch:Set messages first.
    void run (const float* const* input, float* const* output, int n);

    // The plug-in's state as LV2 saves it, and a restore of it between runs.
    LilvState* saveState();
    bool restoreState (const LilvState* state);

private:
    friend class Lv2Host;
    Instance (Lv2Host& host, double rate, int maxBlock);
    bool instantiate (std::string& reason);

    static const void* portValue (const char* symbol, void* self, uint32_t* size, uint32_t* type);
    static void setPortValue (const char* symbol, void* self, const void* value, uint32_t size, uint32_t type);

    Lv2Host& host;
    double rate;
    int maxBlock;
    int32_t maxBlockOption, minBlockOption = 1, sequenceSizeOption;
    float rateOption;

    LV2_Options_Option options[5] {};
    LV2_Feature mapFeature {}, unmapFeature {}, optionsFeature {}, boundedFeature {};
    const LV2_Feature* features[5] {};

    LilvInstance* instance = nullptr;
    bool active = false;

    std::vector<uint32_t> audioInputs, audioOutputs;
    uint32_t controlIn = UINT32_MAX, controlOut = UINT32_MAX, freeWheelingPort = UINT32_MAX,
             enabledPort = UINT32_MAX, latencyPort = UINT32_MAX;
    float freeWheeling = 0.0f, enabled = 1.0f, latency = 0.0f;
    // Control input ports without a designation take their default.
    std::vector<float> otherControls;
    std::vector<float> silence, discard;

    std::vector<uint64_t> inBuffer, outBuffer;
    LV2_Atom_Forge forge {};
    LV2_URID atomSequence, atomFloat, atomUrid, atomObject, patchSet, patchProperty, patchValue;
    std::map<std::string, LV2_URID> parameterUrids;
    static constexpr size_t maxPending = 256;
    std::vector<std::pair<LV2_URID, float>> pending;
};
