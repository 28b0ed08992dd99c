/*
 * Builds the shared constants the plug-in's other code refers to: identifier keys, section name
 * strings, the preset file extension, credit text, colours, meter colours with matching meter
 * shapes, and SVG icon documents. Each one is a namespace-scope object built once while the
 * library loads. Within this file they are built top to bottom, so an object may be built from
 * another only if that one is defined above it. Objects from other files may not be built yet at
 * that point, so nothing here is built from them.
 */
#include "SharedConstants.h"

#include <juce_gui_basics/juce_gui_basics.h>


namespace IDs
{
// Each Identifier is made once, at load. Comparing two Identifiers compares their pooled pointers
// rather than their characters. A lookup by one of them matches its text, not its C++ name, and
// the match is case-sensitive, so PARAM and PARAMETERS are distinct keys, as are the lower-case
// ones such as value, id and name.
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
// Plain strings, not Identifiers: comparing them compares characters. Their text is upper case
// throughout, and a comparison with text in another case does not match.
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

// The extension is stored without a leading dot. Code that builds or checks a file name must add
// the dot itself.
const juce::String presetFileExtension ("tbqxp");

// Holds only the address of the library's function, so it is usable no matter when the library's
// own objects are built. Calling it goes through JUCE's image cache.
const ImageFromMemoryFunction imageFromMemory = &juce::ImageCache::getFromMemory;

// The space before the colon is part of the text and is shown as written.
const juce::String developedByText ("Developed by :");

// Fourteen names, kept in the order given here; that order is the order of the array's indexes.
const juce::StringArray creditNames { "Ilse Varnhagen", "Teodor Malkovec", "Ruairi Penhallow",
                                      "Sanna Okkonen", "Dario Vellutini", "Mireille Castagnol",
                                      "Bogdan Strezov", "Halvard Lindquist", "Oona Brannagh",
                                      "Emeric Sauvignat", "Priya Ranganathan", "Tobiah Welkerd",
                                      "Lucja Wierzbowska", "Anselm Quertling" };

// Plain character strings, built at load.
const juce::String digitCharacters ("01234567890");
// Built by joining digitCharacters with the minus sign and the decimal point. It must stay below
// digitCharacters, which has to be built first.
const juce::String signedDecimalCharacters (digitCharacters + "-.");

namespace Palette
{
// juce::Colour takes 0xAARRGGBB, so the leading ff makes every colour in this group fully opaque.
// grey's red, green and blue (a5a4a4) are also the fill of the normal icon states below.
const juce::Colour grey (0xffa5a4a4);
const juce::Colour meterGreen (0xff6fbe44);
const juce::Colour meterYellow (0xfffed402);
const juce::Colour meterRed (0xffc72026);
const juce::Colour accentOrange (0xffed562b);

// Built from the value rather than from juce::Colours::black, whose unit may load after this one.
const juce::Colour black (0xff000000);
// Built from the literal value for the same reason as black. brighter returns a new colour and
// leaves the one it is called on unchanged. The result is worked out once, at load.
const juce::Colour blackBrighter (juce::Colour (0xff000000).brighter (0.1f));
// Keeps grey's red, green and blue and sets its alpha to a tenth of full. It depends on grey being
// built first, which holds only while grey stays above it in this file.
const juce::Colour greyHighlight (grey.withAlpha (0.1f));
// Same value as black but a separate object, so changing one leaves the other as it is.
const juce::Colour shadowBlack (0xff000000);
} // namespace Palette

// Eleven entries: grey, then six greens, three yellows and one red. meterOutlines also has eleven
// entries in the same order, so one index can pick both a colour and its shape. Adding, removing
// or reordering entries in one array means doing the same in the other.
const juce::Array<juce::Colour> meterColours { Palette::grey,
                                               Palette::meterGreen, Palette::meterGreen, Palette::meterGreen,
                                               Palette::meterGreen, Palette::meterGreen, Palette::meterGreen,
                                               Palette::meterYellow, Palette::meterYellow, Palette::meterYellow,
                                               Palette::meterRed };

// Entry 0 joins all ten segment shapes into one path. Entries 1 to 10 hold one segment each,
// ordered left to right. Each segment is a slanted four-point shape from y 7 to y 23, and each
// starts about 4.72 units to the right of the one before: 4, 8.72, 13.43 and so on. The whole
// strip runs from x 4 to x 54. The paths are parsed at load.
const juce::Array<juce::Path> meterOutlines {
    juce::Drawable::parseSVGPath ("M7.77,23L4,23L7.77,7L11.55,7L7.77,23ZM45.51,23L41.74,23L45.51,7L49.28,7L45.51,23Z"
                                  "M12.49,23L8.72,23L12.49,7L16.26,7L12.49,23ZM21.92,23L18.15,23L21.92,7L25.7,7L21.92,23Z"
                                  "M31.36,23L27.58,23L31.36,7L35.13,7L31.36,23ZM40.79,23L37.02,23L40.79,7L44.57,7L40.79,23Z"
                                  "M50.23,23L46.45,23L50.23,7L54,7L50.23,23ZM17.21,23L13.43,23L17.21,7L20.98,7L17.21,23Z"
                                  "M26.64,23L22.87,23L26.64,7L30.42,7L26.64,23ZM36.08,23L32.3,23L36.08,7L39.85,7L36.08,23Z"),
    juce::Drawable::parseSVGPath ("M7.77,23L4,23L7.77,7L11.55,7L7.77,23Z"),
    juce::Drawable::parseSVGPath ("M12.49,23L8.72,23L12.49,7L16.26,7L12.49,23Z"),
    juce::Drawable::parseSVGPath ("M17.21,23L13.43,23L17.21,7L20.98,7L17.21,23Z"),
    juce::Drawable::parseSVGPath ("M21.92,23L18.15,23L21.92,7L25.7,7L21.92,23Z"),
    juce::Drawable::parseSVGPath ("M26.64,23L22.87,23L26.64,7L30.42,7L26.64,23Z"),
    juce::Drawable::parseSVGPath ("M31.36,23L27.58,23L31.36,7L35.13,7L31.36,23Z"),
    juce::Drawable::parseSVGPath ("M36.08,23L32.3,23L36.08,7L39.85,7L36.08,23Z"),
    juce::Drawable::parseSVGPath ("M40.79,23L37.02,23L40.79,7L44.57,7L40.79,23Z"),
    juce::Drawable::parseSVGPath ("M45.51,23L41.74,23L45.51,7L49.28,7L45.51,23Z"),
    juce::Drawable::parseSVGPath ("M50.23,23L46.45,23L50.23,7L54,7L50.23,23Z")
};

namespace iconDocuments
{
// Raw strings with an svg delimiter, so the quotes and parentheses in each document need no
// escaping. Each icon has three states. Normal fills with grey a5a4a4, hover fills with white, and
// pressed fills with grey at 0.4 opacity.
const char* const navNextNormal =
    R"svg(<svg width="12px" height="14px" viewBox="0 0 12 14" version="1.1" xmlns="http://www.w3.org/2000/svg" xml:space="preserve" style="fill-rule:evenodd;clip-rule:evenodd;stroke-linejoin:round;stroke-miterlimit:2;"><path id="nav-next-normal" d="M11.029,7L0.971,14L0.971,0L11.029,7Z" style="fill:#a5a4a4;"/></svg>)svg";
const char* const navNextHover =
    R"svg(<svg width="12px" height="14px" viewBox="0 0 12 14" version="1.1" xmlns="http://www.w3.org/2000/svg" xml:space="preserve" style="fill-rule:evenodd;clip-rule:evenodd;stroke-linejoin:round;stroke-miterlimit:2;"><path id="nav-next-hover" d="M11.029,7L0.971,14L0.971,0L11.029,7Z" style="fill:#fff;"/></svg>)svg";
const char* const navNextPressed =
    R"svg(<svg width="11px" height="14px" viewBox="0 0 11 14" version="1.1" xmlns="http://www.w3.org/2000/svg" xml:space="preserve" style="fill-rule:evenodd;clip-rule:evenodd;stroke-linejoin:round;stroke-miterlimit:2;"><path id="nav-next-pressed" d="M10.058,7L0,14L0,0L10.058,7Z" style="fill:#a5a4a4;fill-opacity:0.4;"/></svg>)svg";
const char* const navPrevNormal =
    R"svg(<svg width="12px" height="14px" viewBox="0 0 12 14" version="1.1" xmlns="http://www.w3.org/2000/svg" xml:space="preserve" style="fill-rule:evenodd;clip-rule:evenodd;stroke-linejoin:round;stroke-miterlimit:2;"><path id="nav-prev-normal" d="M0.971,7L11.029,14L11.029,0L0.971,7Z" style="fill:#a5a4a4;"/></svg>)svg";
const char* const navPrevHover =
    R"svg(<svg width="12px" height="14px" viewBox="0 0 12 14" version="1.1" xmlns="http://www.w3.org/2000/svg" xml:space="preserve" style="fill-rule:evenodd;clip-rule:evenodd;stroke-linejoin:round;stroke-miterlimit:2;"><path id="nav-prev-hover" d="M0.971,7L11.029,14L11.029,0L0.971,7Z" style="fill:#fff;"/></svg>)svg";
const char* const navPrevPressed =
    R"svg(<svg width="12px" height="14px" viewBox="0 0 12 14" version="1.1" xmlns="http://www.w3.org/2000/svg" xml:space="preserve" style="fill-rule:evenodd;clip-rule:evenodd;stroke-linejoin:round;stroke-miterlimit:2;"><path id="nav-prev-pressed" d="M0.971,7L11.029,14L11.029,0L0.971,7Z" style="fill:#a5a4a4;fill-opacity:0.4;"/></svg>)svg";
// copyNextNormal and copyNextHover hold the same documents as navNextNormal and navNextHover, path
// ids included. The copyPrev documents repeat the navPrev ones in the same way. They are separate
// pointers, so editing one icon does not change its twin.
const char* const copyNextNormal =
    R"svg(<svg width="12px" height="14px" viewBox="0 0 12 14" version="1.1" xmlns="http://www.w3.org/2000/svg" xml:space="preserve" style="fill-rule:evenodd;clip-rule:evenodd;stroke-linejoin:round;stroke-miterlimit:2;"><path id="nav-next-normal" d="M11.029,7L0.971,14L0.971,0L11.029,7Z" style="fill:#a5a4a4;"/></svg>)svg";
const char* const copyNextHover =
    R"svg(<svg width="12px" height="14px" viewBox="0 0 12 14" version="1.1" xmlns="http://www.w3.org/2000/svg" xml:space="preserve" style="fill-rule:evenodd;clip-rule:evenodd;stroke-linejoin:round;stroke-miterlimit:2;"><path id="nav-next-hover" d="M11.029,7L0.971,14L0.971,0L11.029,7Z" style="fill:#fff;"/></svg>)svg";
const char* const copyNextPressed =
    R"svg(<svg width="12px" height="14px" viewBox="0 0 12 14" version="1.1" xmlns="http://www.w3.org/2000/svg" xml:space="preserve" style="fill-rule:evenodd;clip-rule:evenodd;stroke-linejoin:round;stroke-miterlimit:2;"><path id="nav-next-pressed" d="M11.029,7L0.971,14L0.971,0L11.029,7Z" style="fill:#a5a4a4;fill-opacity:0.4;"/></svg>)svg";
const char* const copyPrevNormal =
    R"svg(<svg width="12px" height="14px" viewBox="0 0 12 14" version="1.1" xmlns="http://www.w3.org/2000/svg" xml:space="preserve" style="fill-rule:evenodd;clip-rule:evenodd;stroke-linejoin:round;stroke-miterlimit:2;"><path id="nav-prev-normal" d="M0.971,7L11.029,14L11.029,0L0.971,7Z" style="fill:#a5a4a4;"/></svg>)svg";
const char* const copyPrevHover =
    R"svg(<svg width="12px" height="14px" viewBox="0 0 12 14" version="1.1" xmlns="http://www.w3.org/2000/svg" xml:space="preserve" style="fill-rule:evenodd;clip-rule:evenodd;stroke-linejoin:round;stroke-miterlimit:2;"><path id="nav-prev-hover" d="M0.971,7L11.029,14L11.029,0L0.971,7Z" style="fill:#fff;"/></svg>)svg";
const char* const copyPrevPressed =
    R"svg(<svg width="12px" height="14px" viewBox="0 0 12 14" version="1.1" xmlns="http://www.w3.org/2000/svg" xml:space="preserve" style="fill-rule:evenodd;clip-rule:evenodd;stroke-linejoin:round;stroke-miterlimit:2;"><path id="nav-prev-pressed" d="M0.971,7L11.029,14L11.029,0L0.971,7Z" style="fill:#a5a4a4;fill-opacity:0.4;"/></svg>)svg";
// evenodd filling makes the inner circle a hole: the outer toothed outline and the circle of
// radius 4.5 at (15, 15) are one path. The transparent 30 by 30 rectangle keeps the whole view box
// as the shape's bounds. Only the fill differs between gearNormal, gearOver and gearDown.
const char* const gearNormal =
    R"svg(<svg width="30px" height="30px" viewBox="0 0 30 30" version="1.1" xmlns="http://www.w3.org/2000/svg" xml:space="preserve" style="fill-rule:evenodd;clip-rule:evenodd;stroke-linejoin:round;stroke-miterlimit:2;"><g id="gear_normal"><rect x="0" y="0" width="30" height="30" style="fill:none;"/><path d="M12.549,4.79L13.203,1.62L16.797,1.62L17.451,4.79L20.486,6.047L23.19,4.268L25.732,6.81L23.953,9.514L25.21,12.549L28.38,13.203L28.38,16.797L25.21,17.451L23.953,20.486L25.732,23.19L23.19,25.732L20.486,23.953L17.451,25.21L16.797,28.38L13.203,28.38L12.549,25.21L9.514,23.953L6.81,25.732L4.268,23.19L6.047,20.486L4.79,17.451L1.62,16.797L1.62,13.203L4.79,12.549L6.047,9.514L4.268,6.81L6.81,4.268L9.514,6.047ZM15,10.5A4.5,4.5 0 1,1 15,19.5A4.5,4.5 0 1,1 15,10.5Z" style="fill:#a5a4a4;"/></g></svg>)svg";
const char* const gearOver =
    R"svg(<svg width="30px" height="30px" viewBox="0 0 30 30" version="1.1" xmlns="http://www.w3.org/2000/svg" xml:space="preserve" style="fill-rule:evenodd;clip-rule:evenodd;stroke-linejoin:round;stroke-miterlimit:2;"><g id="gear_over"><rect x="0" y="0" width="30" height="30" style="fill:none;"/><path d="M12.549,4.79L13.203,1.62L16.797,1.62L17.451,4.79L20.486,6.047L23.19,4.268L25.732,6.81L23.953,9.514L25.21,12.549L28.38,13.203L28.38,16.797L25.21,17.451L23.953,20.486L25.732,23.19L23.19,25.732L20.486,23.953L17.451,25.21L16.797,28.38L13.203,28.38L12.549,25.21L9.514,23.953L6.81,25.732L4.268,23.19L6.047,20.486L4.79,17.451L1.62,16.797L1.62,13.203L4.79,12.549L6.047,9.514L4.268,6.81L6.81,4.268L9.514,6.047ZM15,10.5A4.5,4.5 0 1,1 15,19.5A4.5,4.5 0 1,1 15,10.5Z" style="fill:#fff;"/></g></svg>)svg";
const char* const gearDown =
    R"svg(<svg width="30px" height="30px" viewBox="0 0 30 30" version="1.1" xmlns="http://www.w3.org/2000/svg" xml:space="preserve" style="fill-rule:evenodd;clip-rule:evenodd;stroke-linejoin:round;stroke-miterlimit:2;"><g id="gear_down"><rect x="0" y="0" width="30" height="30" style="fill:none;"/><path d="M12.549,4.79L13.203,1.62L16.797,1.62L17.451,4.79L20.486,6.047L23.19,4.268L25.732,6.81L23.953,9.514L25.21,12.549L28.38,13.203L28.38,16.797L25.21,17.451L23.953,20.486L25.732,23.19L23.19,25.732L20.486,23.953L17.451,25.21L16.797,28.38L13.203,28.38L12.549,25.21L9.514,23.953L6.81,25.732L4.268,23.19L6.047,20.486L4.79,17.451L1.62,16.797L1.62,13.203L4.79,12.549L6.047,9.514L4.268,6.81L6.81,4.268L9.514,6.047ZM15,10.5A4.5,4.5 0 1,1 15,19.5A4.5,4.5 0 1,1 15,10.5Z" style="fill:#a5a4a4;fill-opacity:0.4;"/></g></svg>)svg";
// Three rounded bars, each 3.448 tall, at y 0, 8.276 and 16.552. That leaves gaps of 4.828, and
// the last bar ends at 16.552 + 3.448 = 20, the bottom of the view box.
const char* const hamburgerNormal =
    R"svg(<svg width="20px" height="20px" viewBox="0 0 20 20" version="1.1" xmlns="http://www.w3.org/2000/svg" xml:space="preserve" style="fill-rule:evenodd;clip-rule:evenodd;stroke-linejoin:round;stroke-miterlimit:2;"><g id="hamburger_normal"><rect x="0" y="0" width="20" height="3.448" rx="0.69" ry="0.69" style="fill:#a5a4a4;"/><rect x="0" y="8.276" width="20" height="3.448" rx="0.69" ry="0.69" style="fill:#a5a4a4;"/><rect x="0" y="16.552" width="20" height="3.448" rx="0.69" ry="0.69" style="fill:#a5a4a4;"/></g></svg>)svg";
const char* const hamburgerOver =
    R"svg(<svg width="20px" height="20px" viewBox="0 0 20 20" version="1.1" xmlns="http://www.w3.org/2000/svg" xml:space="preserve" style="fill-rule:evenodd;clip-rule:evenodd;stroke-linejoin:round;stroke-miterlimit:2;"><g id="hamburger_over"><rect x="0" y="0" width="20" height="3.448" rx="0.69" ry="0.69" style="fill:#fff;"/><rect x="0" y="8.276" width="20" height="3.448" rx="0.69" ry="0.69" style="fill:#fff;"/><rect x="0" y="16.552" width="20" height="3.448" rx="0.69" ry="0.69" style="fill:#fff;"/></g></svg>)svg";
const char* const hamburgerDown =
    R"svg(<svg width="20px" height="20px" viewBox="0 0 20 20" version="1.1" xmlns="http://www.w3.org/2000/svg" xml:space="preserve" style="fill-rule:evenodd;clip-rule:evenodd;stroke-linejoin:round;stroke-miterlimit:2;"><g id="hamburger_down"><rect x="0" y="0" width="20" height="3.448" rx="0.69" ry="0.69" style="fill:#a5a4a4;fill-opacity:0.4;"/><rect x="0" y="8.276" width="20" height="3.448" rx="0.69" ry="0.69" style="fill:#a5a4a4;fill-opacity:0.4;"/><rect x="0" y="16.552" width="20" height="3.448" rx="0.69" ry="0.69" style="fill:#a5a4a4;fill-opacity:0.4;"/></g></svg>)svg";
// Five triangles share the point (16.89, 14.82) and together fill a five-sided outline. In the
// normal state they are drawn only as grey strokes, with no fill.
const char* const logoNormal =
    R"svg(<svg width="30px" height="30px" viewBox="0 0 30 30" version="1.1" xmlns="http://www.w3.org/2000/svg" xml:space="preserve" style="fill-rule:evenodd;clip-rule:evenodd;stroke-linejoin:round;stroke-miterlimit:2;"><g id="logo_normal"><path d="M16.89,14.82L15,2.4L27.84,11.73Z" style="fill:none;stroke:rgb(165,164,164);stroke-width:1px;"/><path d="M16.89,14.82L27.84,11.73L22.94,26.82Z" style="fill:none;stroke:rgb(165,164,164);stroke-width:1px;"/><path d="M16.89,14.82L22.94,26.82L7.06,26.82Z" style="fill:none;stroke:rgb(165,164,164);stroke-width:1px;"/><path d="M16.89,14.82L7.06,26.82L2.16,11.73Z" style="fill:none;stroke:rgb(165,164,164);stroke-width:1px;"/><path d="M16.89,14.82L2.16,11.73L15,2.4Z" style="fill:none;stroke:rgb(165,164,164);stroke-width:1px;"/></g></svg>)svg";
// The same five triangles, each filled with its own solid colour and drawn with no stroke.
const char* const logoOver =
    R"svg(<svg width="30px" height="30px" viewBox="0 0 30 30" version="1.1" xmlns="http://www.w3.org/2000/svg" xml:space="preserve" style="fill-rule:evenodd;clip-rule:evenodd;stroke-linejoin:round;stroke-miterlimit:2;"><g id="logo_over"><path d="M16.89,14.82L15,2.4L27.84,11.73Z" style="fill:rgb(222,73,41);"/><path d="M16.89,14.82L27.84,11.73L22.94,26.82Z" style="fill:rgb(186,50,37);"/><path d="M16.89,14.82L22.94,26.82L7.06,26.82Z" style="fill:rgb(168,38,35);"/><path d="M16.89,14.82L7.06,26.82L2.16,11.73Z" style="fill:rgb(204,62,39);"/><path d="M16.89,14.82L2.16,11.73L15,2.4Z" style="fill:rgb(240,85,43);"/></g></svg>)svg";
// The triangles are filled in greys. A sixth path then strokes the outer five-sided edge, so the
// pressed state also has an outer border.
const char* const logoDown =
    R"svg(<svg width="30px" height="30px" viewBox="0 0 30 30" version="1.1" xmlns="http://www.w3.org/2000/svg" xml:space="preserve" style="fill-rule:evenodd;clip-rule:evenodd;stroke-linejoin:round;stroke-miterlimit:2;"><g id="logo_down"><path d="M16.89,14.82L15,2.4L27.84,11.73Z" style="fill:rgb(143,143,143);"/><path d="M16.89,14.82L27.84,11.73L22.94,26.82Z" style="fill:rgb(184,184,184);"/><path d="M16.89,14.82L22.94,26.82L7.06,26.82Z" style="fill:rgb(204,204,204);"/><path d="M16.89,14.82L7.06,26.82L2.16,11.73Z" style="fill:rgb(163,163,163);"/><path d="M16.89,14.82L2.16,11.73L15,2.4Z" style="fill:rgb(122,122,122);"/><path d="M15,2.4L27.84,11.73L22.94,26.82L7.06,26.82L2.16,11.73Z" style="fill:none;stroke:rgb(102,102,102);stroke-width:1px;"/></g></svg>)svg";
} // namespace iconDocuments
