#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <mutex>

// Identifiers and names of the state document, the preset file extension and the GUI
// constants (palette, meter data, typefaces, credits, icon documents). One shared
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

// ---- GUI constants ----------------------------------------------------------------------

extern const juce::String developedByText;
extern const juce::StringArray creditNames;
extern const juce::String digitCharacters;
extern const juce::String signedDecimalCharacters;

namespace Palette
{
extern const juce::Colour grey;
extern const juce::Colour meterGreen;
extern const juce::Colour meterYellow;
extern const juce::Colour meterRed;
extern const juce::Colour accentOrange;
extern const juce::Colour black;
extern const juce::Colour blackBrighter;
extern const juce::Colour greyHighlight;
extern const juce::Colour shadowBlack;
} // namespace Palette

// Entry i of meterColours is the colour of entry i of meterOutlines. Entry 0 of the outlines
// is the whole meter (all ten segments), entries 1 to 10 the single segments left to right.
extern const juce::Array<juce::Colour> meterColours;
extern const juce::Array<juce::Path> meterOutlines;

// Typefaces made from the Open Sans data embedded in the library. There is no Medium face in
// the packaged family, so openSansMedium is made from the Regular data.
namespace Fonts
{
// A face made the first time it is used, never while the library loads: there a failure (no
// memory left) could not be caught and would end the host's process.
class EmbeddedTypeface
{
public:
    constexpr EmbeddedTypeface (const unsigned char* fontData, const unsigned long* fontSize) noexcept
        : data (fontData), size (fontSize)
    {
    }

    EmbeddedTypeface (const EmbeddedTypeface&) = delete;
    EmbeddedTypeface& operator= (const EmbeddedTypeface&) = delete;

    // The face; throws std::bad_alloc when it cannot be made, and is tried again at the next use.
    juce::Typeface* get() const;
    operator juce::Typeface::Ptr() const { return get(); }
    juce::Typeface* operator->() const { return get(); }

private:
    const unsigned char* data;
    const unsigned long* size;
    mutable std::once_flag made;
    mutable juce::Typeface* face = nullptr; // held until unload by the faces made (EmbeddedFonts.cpp)
};

extern const EmbeddedTypeface openSansMedium;
extern const EmbeddedTypeface openSansRegular;
extern const EmbeddedTypeface openSansSemiBold;
extern const EmbeddedTypeface openSansBold;
} // namespace Fonts

// The SVG documents the icon buttons draw themselves from, one named constant per document:
// parse one with juce::XmlDocument::parse (iconDocuments::gearNormal) and hand the element to
// juce::Drawable::createFromSVG. Each document's drawing carries its id ("nav-next-normal",
// "gear_over", ...); the navigation arrows come in two sets with the same ids: the preset
// stepping buttons use navNext*/navPrev*, the A/B copy arrow copyNext*/copyPrev*. They are
// plain constant text, so they can be read at any time, even while other units still load.
namespace iconDocuments
{
extern const char* const navNextNormal;
extern const char* const navNextHover;
extern const char* const navNextPressed;
extern const char* const navPrevNormal;
extern const char* const navPrevHover;
extern const char* const navPrevPressed;
extern const char* const copyNextNormal;
extern const char* const copyNextHover;
extern const char* const copyNextPressed;
extern const char* const copyPrevNormal;
extern const char* const copyPrevHover;
extern const char* const copyPrevPressed;
extern const char* const gearNormal;
extern const char* const gearOver;
extern const char* const gearDown;
extern const char* const hamburgerNormal;
extern const char* const hamburgerOver;
extern const char* const hamburgerDown;
extern const char* const logoNormal;
extern const char* const logoOver;
extern const char* const logoDown;
} // namespace iconDocuments
