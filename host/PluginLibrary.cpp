#include "PluginLibrary.h"

#include "FileReading.h"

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
    switch (FileReading::kindOf (path))
    {
        case FileReading::Kind::missing:
            error = "plug-in not found: " + path;
            return false;

        // Opening a FIFO or a device would block or read without end.
        case FileReading::Kind::other:
            error = "the plug-in is not a regular file: " + path;
            return false;

        case FileReading::Kind::regular:
            break;
    }

    // A name without a slash is the file in the working directory, never one the loader
    // finds on its search path.
    const auto file = path.find ('/') == std::string::npos ? "./" + path : path;

    // RTLD_LOCAL keeps the plug-in's symbols out of the host's namespace, as a host's loader does.
    handle = dlopen (file.c_str(), RTLD_NOW | RTLD_LOCAL);

    if (handle == nullptr)
    {
        const char* reason = dlerror();
        error = "cannot load plug-in " + path + ": " + (reason != nullptr ? reason : "unknown reason");
        return false;
    }

    loadedPath = file;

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
