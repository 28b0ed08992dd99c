#pragma once

#include "ACFBaseTypes.h"
#include "IACFUnknown.h"

#include <string>

class IACFPluginDefinition;
class IACFComponentDefinition;

// A plug-in library loaded the way a host loads one: dlopen, then its seven entry points
// looked up by name. The library stays loaded until unload() or destruction.
class PluginLibrary
{
public:
    using RegisterPluginFn = ACFRESULT (*) (IACFUnknown*, IACFPluginDefinition**);
    using RegisterComponentFn = ACFRESULT (*) (IACFUnknown*, acfUInt32, IACFComponentDefinition**);
    using GetClassFactoryFn = ACFRESULT (*) (IACFUnknown*, const acfCLSID&, const acfIID&, void**);
    using CanUnloadNowFn = ACFRESULT (*) (IACFUnknown*);
    using StartupFn = ACFRESULT (*) (IACFUnknown*);
    using ShutdownFn = ACFRESULT (*) (IACFUnknown*);
    using GetSDKVersionFn = ACFRESULT (*) (acfUInt64*);

    PluginLibrary() = default;
    ~PluginLibrary();
    PluginLibrary (const PluginLibrary&) = delete;
    PluginLibrary& operator= (const PluginLibrary&) = delete;

    // Loads the file and resolves every entry point; false with a reason when one is missing.
    bool load (const std::string& path, std::string& error);

    // dlclose; true when the loader really dropped the library from the process.
    bool unload();

    bool isLoaded() const noexcept { return handle != nullptr; }

    RegisterPluginFn registerPlugin = nullptr;
    RegisterComponentFn registerComponent = nullptr;
    GetClassFactoryFn getClassFactory = nullptr;
    CanUnloadNowFn canUnloadNow = nullptr;
    StartupFn startup = nullptr;
    ShutdownFn shutdown = nullptr;
    GetSDKVersionFn getSDKVersion = nullptr;

private:
    void* handle = nullptr;
    std::string loadedPath;
};
