/*
 * Defines the product identity strings and folder locations declared in the header, built during
 * static initialisation. Later definitions are composed from earlier ones, so their order in this
 * file matters. The two functions derive preset locations from presetsFolder.
 */
#include "ProductInfo.h"

namespace ProductInfo
{
const juce::String productName ("ZemplarBrosnaQX");
const juce::String displayName ("Zemplar Brosna QX");
const juce::String makerName ("Tovrik");
const juce::String version ("1.0.0");
// The processor refuses a preset whose first Properties attribute differs from this build-time
// identifier.
const juce::String productIdentifier (ZBQX_PRODUCT_IDENTIFIER);

// makerName must be defined above: within one file, statics initialise in order of definition.
const juce::File userMakerFolder =
    juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile (makerName);
const juce::File commonMakerFolder =
    juce::File::getSpecialLocation (juce::File::commonApplicationDataDirectory).getChildFile (makerName);
const juce::File userManualsFolder = commonMakerFolder.getChildFile ("User Manuals");
const juce::File presetsFolder = userMakerFolder.getChildFile ("Presets");

const juce::String websiteUrl ("https://www.example.com/");
const juce::String companyName (makerName + " Audio Example Limited");
const juce::String libraryCredit ("FFT routines by an example author, used under their licence.");

const juce::StringArray formatCredits {
    "",
    "VST by Steinberg Media Technologies, GmbH.",
    "VST3 by Steinberg Media Technologies, GmbH.",
    "AU by Apple Computer, Inc.",
    "AUv3 by Apple Computer, Inc.",
    "RTAS by Avid Technology, Inc.",
    "AAX by Avid Technology, Inc."
};

const juce::String versionLabel ("Version :");

const juce::String trademarkLine (displayName + " is a trademark of " + companyName + ".");
// The year comes from the clock when the library loads.
const juce::String ownershipLine ("(c) " + juce::String (juce::Time::getCurrentTime().getYear()) + " "
                                  + companyName + ". All rights reserved.");
} // namespace ProductInfo

juce::File getPresetFolder (bool keepSpaces)
{
    // With the current productName, which has no spaces, both choices give the same folder name.
    const auto name = keepSpaces ? ProductInfo::productName
                                 : ProductInfo::productName.removeCharacters (" ");
    return ProductInfo::presetsFolder.getChildFile (name);
}

juce::File getInitPresetFile (const juce::String& extension, bool keepSpaces)
{
    // The extension is given without its dot: "tbqxp" yields Presets/ZemplarBrosnaQX/Init.tbqxp.
    return getPresetFolder (keepSpaces).getChildFile ("Init." + extension);
}
