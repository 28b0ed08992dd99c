#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// A minimal VST3 host: it loads a bundle's module (Contents/<architecture>-linux), creates the
// audio effect's component and its edit controller, connects them, sets up processing and
// runs blocks, with parameter changes handed to the plug-in inside the process call, as a
// host's automation is. Parameters are found by their titles.
class Vst3Host
{
public:
    explicit Vst3Host (const std::string& bundlePath);
    ~Vst3Host();

    Vst3Host (const Vst3Host&) = delete;
    Vst3Host& operator= (const Vst3Host&) = delete;

    bool ok() const { return factory != nullptr; }
    const std::string& error() const { return loadError; }

    class Instance;

    // A stereo instance, processing, with room for blocks of up to maxBlock frames; offline
    // runs it as a bounce. Null with a reason when the plug-in refuses.
    std::unique_ptr<Instance> instantiate (double rate, int maxBlock, bool offline, std::string& reason);

private:
    void* module = nullptr;
    void* factory = nullptr;
    std::string loadError;
};

class Vst3Host::Instance
{
public:
    ~Instance();

    Instance (const Instance&) = delete;
    Instance& operator= (const Instance&) = delete;

    // The host's bypass and the program change, found by their flags.
    bool hasBypass() const { return bypassId != noParameter; }
    bool hasProgramChange() const { return programId != noParameter; }
    int numPrograms() const { return programCount; }

    // Queue a change (a normalised value) for the next process call, at its first sample.
    // Allocates nothing. False when the queue is full.
    bool setParameter (uint32_t id, double normalised);
    bool setParameter (const std::string& title, double normalised);
    bool setBypass (bool bypassed) { return setParameter (bypassId, bypassed ? 1.0 : 0.0); }
    bool setProgram (int program);

    // Whether the next blocks are processed offline (a bounce) or in real time.
    void setOffline (bool offline);

    // One stereo block of n frames, up to the block size given at instantiation.
    void process (const float* const* input, float* const* output, int n);

    // The host's view of the values: what the edit controller answers, as a host reads it to
    // draw and record; and the value a parameter starts with. NaN for a title it does not have.
    double hostValue (const std::string& title) const;
    double defaultValue (const std::string& title) const;
    // Every parameter's title, the bypass and the program change left out.
    std::vector<std::string> titles() const;
    // What a host's own editing does beside the automation: sets the controller's value.
    bool setHostValue (const std::string& title, double normalised);
    // A program chosen in the host's program list: the controller's program parameter is set.
    bool setHostProgram (int program);

    // Waits up to the given time for the plug-in to restart the component with its parameter
    // values changed, since the last call; false if it did not.
    bool waitForValuesChanged (int milliseconds);

    // The component's state as a host saves it, and a state handed back as a host restores one
    // (the bytes as one stream, as a session file gives them). False when the plug-in refuses.
    bool getState (std::vector<char>& bytes);
    bool setState (const std::vector<char>& bytes);

private:
    friend class Vst3Host;
    Instance() = default;

    static constexpr uint32_t noParameter = 0xffffffffu;
    struct Parts;
    std::unique_ptr<Parts> parts;
    std::map<std::string, uint32_t> byTitle;
    std::map<std::string, double> defaults;
    uint32_t bypassId = noParameter, programId = noParameter;
    int programCount = 0;
};
