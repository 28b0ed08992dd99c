#include "SharedConstants.h"

namespace IDs
{
const juce::Identifier PARAM ("PARAM");
const juce::Identifier value ("value");
const juce::Identifier id ("id");
const juce::Identifier UI ("UI");
const juce::Identifier VERSION ("VERSION");
const juce::Identifier SETTINGS ("SETTINGS");
const juce::Identifier name ("name");
const juce::Identifier HEADERS ("HEADERS");
const juce::Identifier COLUMN ("COLUMN");
const juce::Identifier ITEM ("ITEM");
const juce::Identifier DATA ("DATA");
const juce::Identifier choices ("choices");
const juce::Identifier type ("type");
const juce::Identifier label ("label");
const juce::Identifier numeric ("numeric");
const juce::Identifier PARAMETERS ("PARAMETERS");
} // namespace IDs

namespace SectionNames
{
const juce::String OVERSAMPLING ("OVERSAMPLING");
const juce::String SCALE ("SCALE");
const juce::String PAGE ("PAGE");
const juce::String BYPASS ("BYPASS");
const juce::String MISCELLANEOUS ("MISCELLANEOUS");
const juce::String VIEW ("VIEW");
const juce::String TOP ("TOP");
const juce::String CABINET ("CABINET");
const juce::String BOTTOM ("BOTTOM");
} // namespace SectionNames

const juce::String presetFileExtension ("tbqxp");

const ImageFromMemoryFunction imageFromMemory = &juce::ImageCache::getFromMemory;
