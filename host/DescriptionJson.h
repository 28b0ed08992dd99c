#pragma once

#include "PluginDescription.h"

#include <juce_core/juce_core.h>

#include <cstdint>

class EffectInstance;

// The recorded description as the describe command prints it.
class DescriptionJson
{
public:
    // The effects, package and components the library registered, plus the parameters
    // the first effect registers when an instance of it is initialised (when given).
    static juce::var build (const PluginDescription& description, uint64_t sdkVersion, EffectInstance* instance);

    // Four printable characters for a four-character code, else an empty text.
    static juce::String fourCharCode (uint32_t code);
};
