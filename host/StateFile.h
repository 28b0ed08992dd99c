#pragma once

#include "EffectInstance.h"

#include <juce_core/juce_core.h>

#include <vector>

// The file in which the render command keeps an effect's state: every chunk the effect
// reported, as JSON with the chunk data in Base64.
class StateFile
{
public:
    // The file's text for these chunks; false when a chunk cannot be stored.
    static bool format (const std::vector<ChunkData>& chunks, juce::String& text, juce::String& error);
    static bool read (const juce::File& file, std::vector<ChunkData>& chunks, juce::String& error);
};
