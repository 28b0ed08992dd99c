#pragma once

#include <juce_core/juce_core.h>

// The product's identity and folder catalogue, built once when the library loads.
namespace ProductInfo
{
extern const juce::String productName;
extern const juce::String displayName;
extern const juce::String makerName;
extern const juce::String version;
extern const juce::String productIdentifier;
extern const juce::File userMakerFolder;
extern const juce::File commonMakerFolder;
extern const juce::File userManualsFolder;
extern const juce::File presetsFolder;
extern const juce::String websiteUrl;
extern const juce::String companyName;
extern const juce::String libraryCredit;
extern const juce::StringArray formatCredits;
extern const juce::String versionLabel;
extern const juce::String trademarkLine;
extern const juce::String ownershipLine;
} // namespace ProductInfo

// The user preset folder of the product; neither created nor tested for existence.
juce::File getPresetFolder (bool keepSpaces);

// The "Init." preset in the user preset folder; existence is not tested.
juce::File getInitPresetFile (const juce::String& extension, bool keepSpaces);
