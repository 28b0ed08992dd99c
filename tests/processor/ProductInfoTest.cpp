/*
 * Checks the product constants and the helpers built on them. The preset folder is built from the
 * user documents location, the maker name and the product name, and locating it creates nothing.
 * The init preset name comes back whether or not its file exists. The About box strings keep their
 * shape, and the product identifier is a lowercase reverse-domain name. The shared constants give
 * the preset extension, the state identifier texts and an image decoder. The init preset test
 * writes real files, so it removes the maker folder it filled before it returns.
 */
#include "ProductInfo.h"
#include "SharedConstants.h"
#include "ZemplarBrosnaQXAudioProcessor.h"

#include <gtest/gtest.h>

namespace
{
// The suite runs with HOME in a temporary folder (see TestMain.cpp); the folders must lie in it.
juce::File home() { return juce::File (juce::String (std::getenv ("HOME"))); }
} // namespace

TEST (ProductInfo, TestsRunInATemporaryHome)
{
    // ASSERT stops the test here, so the lines below never build a path from a null HOME.
    ASSERT_NE (std::getenv ("HOME"), nullptr);
    // A run whose home is not the temporary one fails here, before any later test can write a
    // preset file into real user folders.
    EXPECT_TRUE (home().getFullPathName().startsWith ("/tmp/zbqx-test-home-"));
    // userMakerFolder comes from the documents directory, so it must also lie under the temporary
    // home.
    EXPECT_TRUE (ProductInfo::userMakerFolder.isAChildOf (home()));
}

TEST (ProductInfo, PresetFolderIsTheSameWithOrWithoutBlanks)
{
    // The expected path is home/Documents/maker/Presets/product. It is built by hand rather than
    // from ProductInfo so that a wrong constant shows up as a mismatch.
    const auto expected = home().getChildFile ("Documents").getChildFile ("Tovrik").getChildFile ("Presets")
                              .getChildFile ("ZemplarBrosnaQX");
    EXPECT_EQ (getPresetFolder (false), expected);
    // Both values of the flag must give the same folder.
    EXPECT_EQ (getPresetFolder (true), expected);
    // InitPresetIsNamedWhetherOrNotItExists deletes what it creates, so the folder is absent here
    // whichever test runs first.
    EXPECT_FALSE (expected.exists()) << "locating the folder must not create it";
}

TEST (ProductInfo, InitPresetIsNamedWhetherOrNotItExists)
{
    const auto folder = getPresetFolder (false);
    // A name comes back even though neither the folder nor the file exists yet. The helper adds
    // the dot in front of the extension.
    const auto init = getInitPresetFile ("tbqxp", false);
    EXPECT_EQ (init.getFileName(), juce::String ("Init.tbqxp"));
    EXPECT_EQ (init.getParentDirectory(), folder);
    EXPECT_FALSE (init.exists());

    // These create the folder and a minimal file, so that the checks below see the same path
    // returned once the file is really there.
    ASSERT_TRUE (folder.createDirectory().wasOk());
    ASSERT_TRUE (init.replaceWithText ("<tovrikPatch/>"));
    EXPECT_EQ (getInitPresetFile ("tbqxp", false), init);
    EXPECT_EQ (getInitPresetFile ("tbqxp", true), init);

    ZemplarBrosnaQXAudioProcessor p;
    // The processor's own extension must lead to the same file as the literal used above.
    EXPECT_EQ (getInitPresetFile (p.presetExtension, false), init);
    // The path is folder → Presets → maker folder. Deleting the maker folder recursively removes
    // everything this test created.
    ASSERT_TRUE (folder.getParentDirectory().getParentDirectory().deleteRecursively());
}

TEST (ProductInfo, FoldersAreBuiltFromTheMakerName)
{
    EXPECT_EQ (ProductInfo::productName, juce::String ("ZemplarBrosnaQX"));
    EXPECT_EQ (ProductInfo::makerName, juce::String ("Tovrik"));
    EXPECT_EQ (ProductInfo::userMakerFolder,
               juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("Tovrik"));
    EXPECT_EQ (ProductInfo::commonMakerFolder,
               juce::File::getSpecialLocation (juce::File::commonApplicationDataDirectory).getChildFile ("Tovrik"));
    EXPECT_EQ (ProductInfo::userManualsFolder, ProductInfo::commonMakerFolder.getChildFile ("User Manuals"));
    EXPECT_EQ (ProductInfo::presetsFolder, ProductInfo::userMakerFolder.getChildFile ("Presets"));
}

TEST (ProductInfo, AboutBoxTexts)
{
    EXPECT_EQ (ProductInfo::versionLabel, juce::String ("Version :"));
    EXPECT_EQ (ProductInfo::version, juce::String ("1.0.0"));

    // The list holds seven entries and its first one is empty. The indexed checks below depend on
    // this size.
    ASSERT_EQ (ProductInfo::formatCredits.size(), 7);
    EXPECT_TRUE (ProductInfo::formatCredits[0].isEmpty());
    EXPECT_EQ (ProductInfo::formatCredits[1], juce::String ("VST by Steinberg Media Technologies, GmbH."));
    EXPECT_EQ (ProductInfo::formatCredits[3], juce::String ("AU by Apple Computer, Inc."));
    EXPECT_EQ (ProductInfo::formatCredits[6], juce::String ("AAX by Avid Technology, Inc."));

    EXPECT_TRUE (ProductInfo::websiteUrl.endsWith ("/"));
    EXPECT_TRUE (ProductInfo::websiteUrl.contains ("example."));
    EXPECT_TRUE (ProductInfo::companyName.contains (ProductInfo::makerName));
    EXPECT_TRUE (ProductInfo::trademarkLine.contains (ProductInfo::companyName));
    EXPECT_TRUE (ProductInfo::ownershipLine.contains (ProductInfo::companyName));
    // The About box shows both lines as sentences: one full stop each, never two in a row.
    EXPECT_FALSE (ProductInfo::trademarkLine.contains (".."));
    EXPECT_FALSE (ProductInfo::ownershipLine.contains (".."));
    // Either the current year or the one before is accepted, so a line naming last year still
    // passes after the year changes.
    EXPECT_TRUE (ProductInfo::ownershipLine.contains (juce::String (juce::Time::getCurrentTime().getYear()))
                 || ProductInfo::ownershipLine.contains (juce::String (juce::Time::getCurrentTime().getYear() - 1)));
    EXPECT_FALSE (ProductInfo::libraryCredit.isEmpty());
}

TEST (ProductInfo, ProductIdentifierIsReverseDomain)
{
    const auto id = ProductInfo::productIdentifier;
    EXPECT_TRUE (id.startsWith ("com.example."));
    // The identifier holds no blank, slash, backslash, quote or XML special character.
    EXPECT_FALSE (id.containsAnyOf (" /\\\"<>&"));
    EXPECT_EQ (id, id.toLowerCase());
}

TEST (SharedConstants, PresetExtensionAndStateNames)
{
    EXPECT_EQ (presetFileExtension, juce::String ("tbqxp"));
    // The extension is stored without its dot, because getInitPresetFile adds the dot itself, as
    // Init.tbqxp above shows.
    EXPECT_FALSE (presetFileExtension.containsChar ('.'));

    ZemplarBrosnaQXAudioProcessor p;
    EXPECT_EQ (p.presetExtension, presetFileExtension);

    EXPECT_EQ (IDs::id.toString(), juce::String ("id"));
    EXPECT_EQ (IDs::value.toString(), juce::String ("value"));
    EXPECT_EQ (SectionNames::MISCELLANEOUS, juce::String ("MISCELLANEOUS"));
    EXPECT_EQ (SectionNames::VIEW, juce::String ("VIEW"));
    EXPECT_EQ (SectionNames::SCALE, juce::String ("SCALE"));
    EXPECT_EQ (SectionNames::TOP, juce::String ("TOP"));

    // This array and texts are parallel: entry i of one belongs with entry i of the other. Both
    // hold 16 entries. Adding an identifier means adding its text at the same position.
    const juce::Identifier* all[] = { &IDs::PARAM, &IDs::value, &IDs::id, &IDs::UI, &IDs::VERSION, &IDs::SETTINGS,
                                      &IDs::name, &IDs::HEADERS, &IDs::COLUMN, &IDs::ITEM, &IDs::DATA, &IDs::choices,
                                      &IDs::type, &IDs::label, &IDs::numeric, &IDs::PARAMETERS };
    const char* texts[] = { "PARAM", "value", "id", "UI", "VERSION", "SETTINGS", "name", "HEADERS", "COLUMN", "ITEM",
                            "DATA", "choices", "type", "label", "numeric", "PARAMETERS" };

    // The loop is bounded by the size of all, so texts must never be shorter.
    for (size_t i = 0; i < std::size (all); ++i)
        EXPECT_EQ (all[i]->toString(), juce::String (texts[i]));
}

TEST (SharedConstants, ImageFromMemoryDecodesImages)
{
    // The image is a cleared 3×2 ARGB image with one red pixel at (1,1). It lets the decode check
    // the size and one pixel position.
    juce::Image image (juce::Image::ARGB, 3, 2, true);
    image.setPixelAt (1, 1, juce::Colours::red);
    juce::MemoryOutputStream png;
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, png));

    // imageFromMemory takes a pointer and a byte count, and here it is given the in-memory PNG.
    const auto decoded = imageFromMemory (png.getData(), (int) png.getDataSize());
    ASSERT_TRUE (decoded.isValid());
    EXPECT_EQ (decoded.getWidth(), 3);
    EXPECT_EQ (decoded.getHeight(), 2);
    EXPECT_EQ (decoded.getPixelAt (1, 1).getARGB(), juce::Colours::red.getARGB());
    // Two bytes that are no image give an invalid Image.
    EXPECT_FALSE (imageFromMemory ("xx", 2).isValid());
}
