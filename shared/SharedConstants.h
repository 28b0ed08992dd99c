#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

// Identifiers and names of the state document, and the preset file extension. One shared
// definition serves every unit that includes this header.

namespace IDs
{
extern const juce::Identifier PARAM;
extern const juce::Identifier value;
extern const juce::Identifier id;
extern const juce::Identifier UI;
extern const juce::Identifier VERSION;
extern const juce::Identifier SETTINGS;
extern const juce::Identifier name;
extern const juce::Identifier HEADERS;
extern const juce::Identifier COLUMN;
extern const juce::Identifier ITEM;
extern const juce::Identifier DATA;
extern const juce::Identifier choices;
extern const juce::Identifier type;
extern const juce::Identifier label;
extern const juce::Identifier numeric;
extern const juce::Identifier PARAMETERS;
} // namespace IDs

namespace SectionNames
{
extern const juce::String OVERSAMPLING;
extern const juce::String SCALE;
extern const juce::String PAGE;
extern const juce::String BYPASS;
extern const juce::String MISCELLANEOUS;
extern const juce::String VIEW;
extern const juce::String TOP;
extern const juce::String CABINET;
extern const juce::String BOTTOM;
} // namespace SectionNames

// Without a leading dot: file names and filters add their own.
extern const juce::String presetFileExtension;

using ImageFromMemoryFunction = juce::Image (*) (const void*, int);
extern const ImageFromMemoryFunction imageFromMemory;
