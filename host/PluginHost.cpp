/*
 * Drives one plug-in library through its life with a HostEnvironment that shares HostState with
 * this object. load opens the library, reads its SDK version, then calls startup and
 * registerPlugin, during which the environment fills state->description. createInstance and
 * createGuiObject use only the first recorded effect. unload asks canUnloadNow, shuts the library
 * down, clears the description and closes it; traces and asserts are copied out under the state's
 * mutex.
 */
#include "PluginHost.h"

#include "AAX_Errors.h"
#include "AAX_IACFEffectGUI.h"
#include "AAX_UIDs.h"
#include "HostComponentFactory.h"
#include "HostEnvironment.h"
#include "IACFPluginDefinition.h"

// The host holds one reference to the environment from construction and releases it in the
// destructor, after unload.
PluginHost::PluginHost() : state (std::make_shared<HostState>()), environment (new HostEnvironment (state))
{
    environment->AddRef();
}

PluginHost::~PluginHost()
{
    unload();
    environment->Release();
}

bool PluginHost::tracedException (const std::string& what) const
{
    const std::lock_guard<std::mutex> lock (state->mutex);

    // Searches from the newest trace, and only the newest exception trace is compared: a text
    // ending in "std::bad_alloc" matches that name.
    for (auto trace = state->traces.rbegin(); trace != state->traces.rend(); ++trace)
        if (trace->priority == kAAX_Trace_Priority_Exception)
            return trace->text.size() >= what.size() && trace->text.compare (trace->text.size() - what.size(), what.size(), what) == 0;

    return false;
}

bool PluginHost::load (const std::string& path, std::string& error)
{
    if (! plugin.load (path, error))
        return false;

    acfUInt64 sdk = 0;

    if (plugin.getSDKVersion (&sdk) != ACF_OK)
    {
        error = "the plug-in did not report its SDK version";
        return false;
    }

    version = sdk;

    const auto startResult = plugin.startup (environment);

    if (startResult != ACF_OK)
    {
        error = "the plug-in failed to start: " + std::to_string (startResult);
        return false;
    }

    // Set before registering, so shutdown still runs when registration fails.
    started = true;
    IACFPluginDefinition* definition = nullptr;
    const auto registerResult = plugin.registerPlugin (environment, &definition);

    // The host keeps no definition, so its reference is released whatever the result.
    if (definition != nullptr)
        definition->Release();

    if (registerResult != ACF_OK)
    {
        // What the plug-in caught reaches the host as a trace only; running out of memory is
        // said as such.
        error = registerResult == AAX_ERROR_UNKNOWN_EXCEPTION && tracedException ("std::bad_alloc")
                  ? "out of memory"
                  : "the plug-in failed to register: " + std::to_string (registerResult);
        return false;
    }

    if (state->description.effects.empty())
    {
        error = "the plug-in registered no effect";
        return false;
    }

    return true;
}

std::unique_ptr<EffectInstance> PluginHost::createInstance (double sampleRate, int numChannels, std::string& error)
{
    if (state->description.effects.empty())
    {
        error = "no effect is registered";
        return nullptr;
    }

    return EffectInstance::create (state->description.effects.front(), environment->factory(), sampleRate,
                                   numChannels, error);
}

AAX_IACFEffectGUI* PluginHost::createGuiObject (std::string& error)
{
    if (state->description.effects.empty())
    {
        error = "no effect is registered";
        return nullptr;
    }

    const auto& procs = state->description.effects.front().procPtrs;
    const auto proc = procs.find (kAAX_ProcPtrID_Create_EffectGUI);

    if (proc == procs.end())
    {
        error = "the effect registered no GUI creation routine";
        return nullptr;
    }

    using CreateProc = IACFUnknown* (AAX_CALLBACK*) ();
    auto* created = reinterpret_cast<CreateProc> (proc->second)();

    if (created == nullptr)
    {
        error = "the GUI creation routine returned nothing";
        return nullptr;
    }

    void* gui = nullptr;

    // On success gui carries the reference QueryInterface added, which goes to the caller.
    if (created->QueryInterface (IID_IAAXEffectGUIV1, &gui) != ACF_OK || gui == nullptr)
    {
        // Nobody holds it yet: one reference and its release delete it.
        created->AddRef();
        created->Release();
        error = "the GUI object does not offer its GUI interface";
        return nullptr;
    }

    return static_cast<AAX_IACFEffectGUI*> (gui);
}

ACFRESULT PluginHost::canUnloadNow()
{
    // With no library loaded there is nothing to refuse, so the answer is ACF_OK.
    return plugin.isLoaded() ? plugin.canUnloadNow (environment) : ACF_OK;
}

ACFRESULT PluginHost::shutdown()
{
    // started makes ACFShutdown run at most once per successful startup.
    if (! started)
        return ACF_OK;

    started = false;
    return plugin.shutdown (environment);
}

bool PluginHost::unload()
{
    if (! plugin.isLoaded())
        return true;

    // A host unloads only a library that says it may.
    if (canUnloadNow() != ACF_OK)
        return false;

    // When canUnloadNow refuses, the library stays loaded, started and described, and false is
    // returned.
    shutdown();

    // The routines the description recorded point into the library: drop them first.
    state->description = {};
    // True only when the library is no longer mapped after dlclose.
    return plugin.unload();
}

std::vector<HostState::Trace> PluginHost::traces() const
{
    // Returns a copy, so the caller reads it without holding the lock.
    std::lock_guard<std::mutex> lock (state->mutex);
    return state->traces;
}

std::vector<HostState::Assert> PluginHost::asserts() const
{
    std::lock_guard<std::mutex> lock (state->mutex);
    return state->asserts;
}
