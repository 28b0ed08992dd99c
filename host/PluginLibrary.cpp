#include "PluginLibrary.h"

#include <dlfcn.h>

namespace
{
template <typename Fn>
bool resolve (void* handle, const char* name, Fn& fn, std::string& error)
{
    fn = reinterpret_cast<Fn> (dlsym (handle, name));

    if (fn == nullptr)
        error = std::string ("the plug-in does not export ") + name;

    return fn != nullptr;
}
}

PluginLibrary::~PluginLibrary()
{
    unload();
}

bool PluginLibrary::load (const std::string& path, std::string& error)
{
    unload();

    // RTLD_LOCAL keeps the plug-in's symbols out of the host's namespace, as a host's loader does.
    handle = dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL);

    if (handle == nullptr)
    {
        const char* reason = dlerror();
        error = "cannot load plug-in " + path + ": " + (reason != nullptr ? reason : "unknown reason");
        return false;
    }

    loadedPath = path;

    if (resolve (handle, "ACFRegisterPlugin", registerPlugin, error)
        && resolve (handle, "ACFRegisterComponent", registerComponent, error)
        && resolve (handle, "ACFGetClassFactory", getClassFactory, error)
        && resolve (handle, "ACFCanUnloadNow", canUnloadNow, error)
        && resolve (handle, "ACFStartup", startup, error)
        && resolve (handle, "ACFShutdown", shutdown, error)
        && resolve (handle, "ACFGetSDKVersion", getSDKVersion, error))
        return true;

    unload();
    return false;
}

bool PluginLibrary::unload()
{
    if (handle == nullptr)
        return true;

    registerPlugin = nullptr;
    registerComponent = nullptr;
    getClassFactory = nullptr;
    canUnloadNow = nullptr;
    startup = nullptr;
    shutdown = nullptr;
    getSDKVersion = nullptr;

    dlclose (handle);
    handle = nullptr;

    // RTLD_NOLOAD only finds a library that is still mapped.
    void* stillThere = dlopen (loadedPath.c_str(), RTLD_NOW | RTLD_NOLOAD);

    if (stillThere != nullptr)
    {
        dlclose (stillThere);
        return false;
    }

    return true;
}
