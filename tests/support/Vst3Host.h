#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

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

private:
    friend class Vst3Host;
    Instance() = default;

    static constexpr uint32_t noParameter = 0xffffffffu;
    struct Parts;
    std::unique_ptr<Parts> parts;
    std::map<std::string, uint32_t> byTitle;
    uint32_t bypassId = noParameter, programId = noParameter;
    int programCount = 0;
};
