#pragma once

#include "EffectInstance.h"
#include "HostState.h"
#include "PluginLibrary.h"

#include <memory>
#include <string>
#include <vector>

class AAX_IACFEffectGUI;
class HostEnvironment;

// The host side of one plug-in library: loads it, starts it, has it describe itself, creates
// effect instances, and shuts it down and unloads it again.
class PluginHost
{
public:
    PluginHost();
    ~PluginHost();

    PluginHost (const PluginHost&) = delete;
    PluginHost& operator= (const PluginHost&) = delete;

    // Loads the library, reads its SDK version, starts it and registers its effects.
    // False with a one-line reason when any step fails.
    bool load (const std::string& path, std::string& error);

    const PluginDescription& description() const noexcept { return state->description; }
    uint64_t sdkVersion() const noexcept { return version; }

    // Creates an instance of the first registered effect.
    std::unique_ptr<EffectInstance> createInstance (double sampleRate, int numChannels, std::string& error);

    // Creates a GUI object of the first effect through its registered routine and returns its
    // GUI interface holding the host's reference (the caller releases it); null with a reason
    // when that fails. The object is not initialised: this host opens no views.
    AAX_IACFEffectGUI* createGuiObject (std::string& error);

    // What the library's entry points answer.
    ACFRESULT canUnloadNow();
    ACFRESULT shutdown();

    // When ACFCanUnloadNow allows it: ACFShutdown, then dlclose. True when the library
    // really left the process.
    bool unload();

    std::vector<HostState::Trace> traces() const;
    std::vector<HostState::Assert> asserts() const;

private:
    // Whether the last exception the plug-in traced ends in this text (a type's name).
    bool tracedException (const std::string& what) const;

    std::shared_ptr<HostState> state;
    HostEnvironment* environment = nullptr;
    PluginLibrary plugin;
    uint64_t version = 0;
    bool started = false;
};
