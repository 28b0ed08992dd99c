#pragma once

#include "PluginDescription.h"
#include "IACFUnknown.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// Everything the host objects record, shared by all of them: the description being built,
// the descriptor objects alive right now, and the traces and asserts the plug-in sent.
struct HostState
{
    struct Trace
    {
        int32_t priority = 0;
        std::string text;
    };

    struct Assert
    {
        std::string file;
        int32_t line = 0;
        std::string condition;
        int32_t flags = 0;
    };

    std::mutex mutex;

    PluginDescription description;

    // Descriptor objects by the interface pointer the plug-in hands back to the host.
    std::map<const IACFUnknown*, EffectRecord*> effectDescriptors;
    std::map<const IACFUnknown*, ComponentRecord*> componentDescriptors;
    std::map<const IACFUnknown*, PropertyRecord*> propertyMaps;

    std::vector<Trace> traces;
    std::vector<Assert> asserts;

    AAX_CSelector nextProcessProcId = 1;
};
