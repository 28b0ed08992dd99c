// Draws the editor's artwork with JUCE's software renderer and writes it as PNG files:
//   zbqx_generate_artwork OUTPUT_FOLDER OPEN_SANS_FOLDER
// Everything is computed from fixed numbers (no clock, no random seed), so every run writes
// the same bytes.
#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace
{
using juce::Colour;
namespace Colours = juce::Colours;
using juce::Graphics;
using juce::Image;
using juce::Path;
using juce::Point;
using juce::Rectangle;

// Kept as a float so every angle below is computed in float without conversions.
constexpr float pi = juce::MathConstants<float>::pi;

// Design geometry of the image layer: the controls are drawn to sit on these rectangles.
const Rectangle<int> knobRects[] = { { 138, 243, 200, 200 }, { 344, 243, 200, 200 }, { 550, 243, 200, 200 },
                                     { 756, 243, 200, 200 }, { 963, 243, 200, 200 } };
// Labels are printed above the rectangles with the same index; the first knob (centre x 138 + 100
// = 238) sits under the CLEAN header and the other four under DRIVE, which is why "LEVEL" appears
// twice.
const char* const knobNames[] = { "LEVEL", "GAIN", "LOW", "HIGH", "LEVEL" };
// These rectangles are in background pixel coordinates; the switch images take their frame width
// and height from them, so changing a size here changes the PNG size too.
const Rectangle<int> onSwitchRect { 913, 624, 156, 224 };
const Rectangle<int> channelSwitchRect { 232, 704, 144, 144 };
const Rectangle<int> cleanLedRect { 210, 460, 56, 56 };
// drawLed sizes both lamp images from cleanLedRect's width, so this rectangle only places the
// drive lamp's recess and must stay the same size as the clean one.
const Rectangle<int> driveLedRect { 725, 460, 56, 56 };

// The two panels drawn in drawBackground fit inside this: the faceplate ends at 44 + 1212 = 1256
// in x, and the deck at 574 + 442 = 1016 in y.
constexpr int backgroundWidth = 1300, backgroundHeight = 1060;
// The knob strip is one column of frames: 200 wide and 200 * 101 = 20200 tall, with frame n
// showing the value n / 100.
constexpr int knobFrames = 101, knobSize = 200;
// The logo strip is 240 wide and 240 * 37 = 8880 tall.
constexpr int logoFrames = 37, logoSize = 240;

// The knob turns through 300 degrees, from lower left (value 0) through straight up (0.5)
// to lower right (1); angles run clockwise from twelve o'clock.
constexpr float sweepStart = -150.0f * pi / 180.0f;
// Worked example: knob frame 50 gives -150 + 300 * 50 / 100 = 0 degrees, pointing straight up.
constexpr float sweepRange = 300.0f * pi / 180.0f;

// Footswitch geometry: both switches share one size; the on/off switch carries its status
// jewel above the nut.
constexpr float nutRadius = 64.0f;
// These centres are local to each switch's own image. The on/off image is 156 wide, so x 78 is its
// middle, and the jewel sits 104 px above the nut.
const Point<float> onSwitchCentre { 78.0f, 152.0f };
const Point<float> onJewelCentre { 78.0f, 48.0f };
// The channel switch image is 144 x 144, so (72, 72) is its exact centre.
const Point<float> channelSwitchCentre { 72.0f, 72.0f };

// cream is used for main legends and creamDim for secondary text and minor ticks.
const Colour cream { 0xffe9dfc4 };
const Colour creamDim { 0xffb4aa92 };
const Colour cleanGreen { 0xff4cf060 };
const Colour driveAmber { 0xffffa018 };
const Colour jewelRed { 0xffff3420 };
const Colour accentOrange { 0xffed562b };

// The maker's mark: a pentagonal gem cut into five facets, shaded from deep red to orange.
const Colour facetShades[] = { Colour (168, 38, 35), Colour (186, 50, 37), Colour (204, 62, 39),
                               Colour (222, 73, 41), Colour (240, 85, 43) };

// main checks all three faces before any drawing, so the drawing functions can assume none of them
// is null.
struct Typefaces
{
    juce::Typeface::Ptr semibold, bold, boldItalic;
};

// Returns null when the file is missing, unreadable or empty, which lets main report the font
// folder instead of rendering with a fallback face.
juce::Typeface::Ptr loadTypeface (const juce::File& folder, const char* name)
{
    juce::MemoryBlock data;
    if (! folder.getChildFile (name).loadFileAsData (data) || data.getSize() == 0)
        return nullptr;
    // The typeface is built from the file's bytes in memory, not from an installed system font.
    return juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
}

// The kerning factor adds space between letters as a fraction of the font height, so a factor of
// 0.28 on the 30 px header adds about 8.4 px.
juce::Font font (const juce::Typeface::Ptr& face, float height, float kerning)
{
    juce::Font f (face);
    f.setHeight (height);
    f.setExtraKerningFactor (kerning);
    return f;
}

Image newImage (int width, int height)
{
    // SoftwareImageType keeps the pixels in memory and drawn by JUCE's software renderer. The true
    // flag clears them to transparent, so any area a frame leaves unpainted stays clear.
    return Image (Image::ARGB, width, height, true, juce::SoftwareImageType());
}

//==============================================================================
// Deterministic noise for the surface textures.

float hash01 (int x, int y, uint32_t seed)
{
    // Mixing is done in uint32_t, so overflow in the multiplications wraps around, which is well
    // defined for unsigned types.
    uint32_t h = (uint32_t) x * 374761393u + (uint32_t) y * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    // Only the low 24 bits are kept and then divided by 2^24, so the result lies in [0, 1). The
    // top value is 0xffffff, which gives about 0.99999994, and the result never reaches 1.
    return (float) (h & 0xffffffu) / 16777216.0f;
}

float valueNoise (float x, float y, uint32_t seed)
{
    // std::floor, not truncation, picks the lattice cell, so a negative coordinate such as x =
    // -0.5 gives ix = -1 and fx = 0.5.
    const int ix = (int) std::floor (x), iy = (int) std::floor (y);
    float fx = x - (float) ix, fy = y - (float) iy;
    // The smoothstep 3f² - 2f³ flattens the blend at cell edges so no lattice lines show. For
    // example, fx = 0.25 becomes 0.15625.
    fx = fx * fx * (3.0f - 2.0f * fx);
    fy = fy * fy * (3.0f - 2.0f * fy);
    const float a = hash01 (ix, iy, seed), b = hash01 (ix + 1, iy, seed);
    const float c = hash01 (ix, iy + 1, seed), d = hash01 (ix + 1, iy + 1, seed);
    // This is a bilinear blend of the four corner hashes: first along x, then along y. The result
    // stays in [0, 1).
    return juce::jmap (fy, juce::jmap (fx, a, b), juce::jmap (fx, c, d));
}

uint8_t toByte (float v)
{
    // Rounding comes before clamping, so a shading offset that pushes a channel past 0 or 255
    // saturates instead of wrapping.
    return (uint8_t) juce::jlimit (0, 255, juce::roundToInt (v));
}

// An opaque image whose pixels are a base colour brightened by `shade` (x, y).
template <typename Shade>
Image surface (int width, int height, Colour base, Shade shade)
{
    // Each pixel is set opaque, because Colour with three components has full alpha, and the same
    // offset is added to all three channels, so shading only moves the brightness of the base.
    Image image = newImage (width, height);
    Image::BitmapData pixels (image, Image::BitmapData::writeOnly);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const float d = shade (x, y);
            pixels.setPixelColour (x, y, Colour (toByte ((float) base.getRed() + d),
                                                 toByte ((float) base.getGreen() + d),
                                                 toByte ((float) base.getBlue() + d)));
        }
    return image;
}

// Pebbled vinyl covering.
Image tolex (int width, int height)
{
    // The offset ranges from -9 to just under +13, so the base level of 27 lands between 18 and
    // about 40.
    return surface (width, height, Colour (27, 26, 26), [] (int x, int y) {
        const float pebble = valueNoise ((float) x / 3.1f, (float) y / 3.1f, 11);
        const float cells = valueNoise ((float) x / 9.0f, (float) y / 9.0f, 12);
        // Pebble values below 0.35 clamp to 0, giving flat valleys, and values above about 0.80
        // saturate to 1, giving flat tops.
        const float bump = juce::jlimit (0.0f, 1.0f, (pebble - 0.35f) * 2.2f);
        return bump * 12.0f + cells * 6.0f + hash01 (x, y, 13) * 4.0f - 9.0f;
    });
}

// Horizontally brushed aluminium.
Image brushedMetal (int width, int height, Colour base)
{
    return surface (width, height, base, [] (int x, int y) {
        // The x coordinate is divided by 220 while y is multiplied by 1.3, so the noise changes
        // slowly along a row and quickly between rows. This produces horizontal streaks.
        const float streak = valueNoise ((float) x / 220.0f, (float) y * 1.3f, 21);
        const float fine = valueNoise ((float) x / 35.0f, (float) y * 1.7f, 22);
        // The offset spans -11 to just under +11 around the panel's base colour.
        return streak * 12.0f + fine * 7.0f + hash01 (x, y, 23) * 3.0f - 11.0f;
    });
}

// Black wrinkle finish of the footswitch deck.
Image wrinkleFinish (int width, int height)
{
    return surface (width, height, Colour (22, 22, 23), [] (int x, int y) {
        const float a = valueNoise ((float) x / 2.2f, (float) y / 2.2f, 31);
        // The second layer has a different scale, a shift of 40 cells and its own seed, so its
        // lattice does not line up with the first.
        const float b = valueNoise ((float) x / 6.5f + 40.0f, (float) y / 6.5f, 32);
        // The sum is folded into a ridge that peaks at 1 where a + b is near 1 and falls to -1
        // near 0 or 2. The offset therefore spans about -14 to +7.
        const float ridge = 1.0f - std::abs (a + b - 1.0f) * 2.0f;
        return ridge * 9.0f + hash01 (x, y, 33) * 3.0f - 5.0f;
    });
}

//==============================================================================
// Drawing helpers.

Point<float> polar (Point<float> c, float radius, float angle)
{
    // JUCE measures this angle in radians, clockwise from twelve o'clock, which matches the knob
    // sweep convention above.
    return c.getPointOnCircumference (radius, angle);
}

void fillCircle (Graphics& g, Point<float> c, float radius)
{
    // Converts a centre and radius into the bounding box that fillEllipse takes.
    g.fillEllipse (c.x - radius, c.y - radius, 2.0f * radius, 2.0f * radius);
}

void strokeCircle (Graphics& g, Point<float> c, float radius, float thickness)
{
    g.drawEllipse (c.x - radius, c.y - radius, 2.0f * radius, 2.0f * radius, thickness);
}

void linearGradient (Graphics& g, Point<float> from, Colour a, Point<float> to, Colour b)
{
    // The false flag makes the gradient linear. Its direction runs from `from` to `to`.
    g.setGradientFill (juce::ColourGradient (a, from, b, to, false));
}

// A soft shadow under a round part.
void roundShadow (Graphics& g, Point<float> c, float radius, float alpha)
{
    // The gradient is radial: full alpha at the centre and transparent at the radius.
    juce::ColourGradient shade (Colours::black.withAlpha (alpha), c, Colours::transparentBlack,
                                c.translated (radius, 0.0f), true);
    // The stop at 0.6 keeps 75% of the alpha out to 60% of the radius, so the shadow stays dense
    // and then falls off near its rim.
    shade.addColour (0.6, Colours::black.withAlpha (alpha * 0.75f));
    g.setGradientFill (shade);
    fillCircle (g, c, radius);
}

// A halo of light around a lamp.
void glow (Graphics& g, Point<float> c, float radius, Colour colour, float alpha)
{
    juce::ColourGradient halo (colour.withAlpha (alpha), c, colour.withAlpha (0.0f),
                               c.translated (radius, 0.0f), true);
    // This stop drops to 45% at 40% of the radius, so a halo fades faster than a shadow.
    halo.addColour (0.4, colour.withAlpha (alpha * 0.45f));
    g.setGradientFill (halo);
    fillCircle (g, c, radius);
}

// Screen-printed text with a faint dark edge under it, so it reads on every surface.
void printText (Graphics& g, const juce::String& text, const juce::Font& f, Rectangle<float> area,
                juce::Justification just, Colour colour)
{
    g.setFont (f);
    g.setColour (Colours::black.withAlpha (0.6f));
    // The dark copy is drawn first, 2 px lower, and the coloured text goes on top. Passing false
    // means text that is too long gets no ellipsis.
    g.drawText (text, area.translated (0.0f, 2.0f), just, false);
    g.setColour (colour);
    g.drawText (text, area, just, false);
}

// A chrome ring (bezel or screw head) lit from the upper left.
void chromeDisc (Graphics& g, Point<float> c, float radius, float brightness)
{
    // Highlight at the upper left, dark at the lower right, with every grey level scaled by
    // brightness. The close stops at 0.45 and 0.55 make a sharp step from 0.62 to 0.42 across the
    // middle.
    juce::ColourGradient chrome (Colour::greyLevel (0.95f * brightness), c.translated (-radius * 0.7f, -radius * 0.8f),
                                 Colour::greyLevel (0.22f * brightness), c.translated (radius * 0.6f, radius * 0.9f),
                                 false);
    chrome.addColour (0.45, Colour::greyLevel (0.62f * brightness));
    chrome.addColour (0.55, Colour::greyLevel (0.42f * brightness));
    g.setGradientFill (chrome);
    fillCircle (g, c, radius);
    g.setColour (Colours::black.withAlpha (0.55f));
    // The dark rim is inset by half a pixel so the stroke stays on the disc's edge.
    strokeCircle (g, c, radius - 0.5f, 1.2f);
}

void phillipsScrew (Graphics& g, Point<float> c)
{
    // The shadow is offset down and to the right and is wider than the 11 px head, so it shows
    // around the head.
    roundShadow (g, c.translated (1.0f, 3.0f), 17.0f, 0.75f);
    chromeDisc (g, c, 11.0f, 1.0f);
    Path cross;
    cross.addRectangle (-7.0f, -1.6f, 14.0f, 3.2f);
    cross.addRectangle (-1.6f, -7.0f, 3.2f, 14.0f);
    g.setColour (Colours::white.withAlpha (0.45f));
    // The cross is built around the origin, so it is rotated 0.4 rad about its own centre before
    // being moved. The white copy is offset by (0.8, 0.9) and mostly covered by the dark one,
    // leaving only a lit sliver.
    g.fillPath (cross, juce::AffineTransform::rotation (0.4f).translated (c.translated (0.8f, 0.9f)));
    g.setColour (Colour (24, 24, 26));
    g.fillPath (cross, juce::AffineTransform::rotation (0.4f).translated (c));
}

// Cream cord piping along a panel's edge: a shadowed cord with a lit crest and twisted strands.
void piping (Graphics& g, Rectangle<float> r, float corner)
{
    Path edge;
    edge.addRoundedRectangle (r, corner);
    // Layers are painted bottom to top, each covering part of the last. The order is a 9 px shadow
    // 2.5 px down, a 7 px base cord, a 4 px crest raised 0.7 px, dashed strands, then a thin
    // highlight.
    g.setColour (Colours::black.withAlpha (0.6f));
    g.strokePath (edge, juce::PathStrokeType (9.0f), juce::AffineTransform::translation (0.0f, 2.5f));
    g.setColour (Colour (140, 124, 96));
    g.strokePath (edge, juce::PathStrokeType (7.0f));
    g.setColour (Colour (208, 193, 160));
    g.strokePath (edge, juce::PathStrokeType (4.0f), juce::AffineTransform::translation (0.0f, -0.7f));
    Path strands;
    const float dashes[] = { 2.5f, 3.5f };
    // The dashed stroke alternates 2.5 px on and 3.5 px off along the edge. The filled result
    // draws the twisted strands over the crest.
    juce::PathStrokeType (4.0f).createDashedStroke (strands, edge, dashes, 2);
    g.setColour (Colour (96, 82, 60).withAlpha (0.55f));
    g.fillPath (strands);
    g.setColour (Colour (246, 236, 212).withAlpha (0.6f));
    g.strokePath (edge, juce::PathStrokeType (1.2f), juce::AffineTransform::translation (-0.5f, -1.5f));
}

// A panel: its surface clipped to a rounded rectangle, a drop shadow, a bevelled edge and screws.
void panel (Graphics& g, Rectangle<float> r, float corner, const Image& texture, float topLight)
{
    Path outline;
    outline.addRoundedRectangle (r, corner);
    // The drop shadow (radius 22, 8 px down) is painted before the surface, so the surface covers
    // it inside the outline and it only shows outside.
    juce::DropShadow (Colours::black.withAlpha (0.85f), 22, { 0, 8 }).drawForPath (g, outline);
    {
        // The saved state restores the clip at the end of the block, so the bevel strokes, piping
        // and screws after it can draw outside the rounded outline.
        Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (outline);
        // Callers generate the texture at the panel's exact size, so placing it at the panel's
        // top-left covers the panel.
        g.drawImageAt (texture, (int) r.getX(), (int) r.getY());
        // Both gradient points have x = 0, so the light runs vertically, from topLight white at
        // the top to 22% black at the bottom.
        linearGradient (g, { 0.0f, r.getY() }, Colours::white.withAlpha (topLight),
                        { 0.0f, r.getBottom() }, Colours::black.withAlpha (0.22f));
        g.fillRect (r);
    }
    g.setColour (Colours::white.withAlpha (0.22f));
    g.strokePath (outline, juce::PathStrokeType (1.5f), juce::AffineTransform::translation (0.0f, 1.0f));
    g.setColour (Colours::black.withAlpha (0.7f));
    g.strokePath (outline, juce::PathStrokeType (1.5f));
    // The piping runs 5 px outside the edge with its corner grown by the same 5 px, so its curves
    // stay concentric with the panel's.
    piping (g, r.expanded (5.0f), corner + 5.0f);
    // The screws sit 26 px in from each corner. For the faceplate, the top-left screw lands at
    // (70, 160).
    const float inset = 26.0f;
    for (auto p : { Point<float> (r.getX() + inset, r.getY() + inset), Point<float> (r.getRight() - inset, r.getY() + inset),
                    Point<float> (r.getX() + inset, r.getBottom() - inset), Point<float> (r.getRight() - inset, r.getBottom() - inset) })
        phillipsScrew (g, p);
}

//==============================================================================
// The maker's mark.

struct Facet
{
    // a is the shared apex of every facet, and b and c are two neighbouring corners of the
    // pentagon.
    Point<float> a, b, c;
};

// Five facets of a pentagonal gem around an off-centre apex, in a unit frame.
std::array<Facet, 5> markFacets()
{
    // The corners are spaced evenly on the unit circle: the first points straight up and each next
    // one is 72 degrees clockwise.
    std::array<Point<float>, 5> corners;
    for (int k = 0; k < 5; ++k)
        corners[(size_t) k] = polar ({}, 1.0f, (float) k * 2.0f * pi / 5.0f);
    // The apex is set right of and above the centre, so the facets differ in size and shading.
    const Point<float> apex { 0.14f, -0.08f };
    std::array<Facet, 5> facets;
    for (size_t k = 0; k < 5; ++k)
        facets[k] = { apex, corners[k], corners[(k + 1) % 5] };
    return facets;
}

Path facetPath (const Facet& f, const juce::AffineTransform& t)
{
    Path p;
    p.addTriangle (f.a, f.b, f.c);
    // The triangle is built in the unit frame and then transformed, so the same facets serve both
    // the background mark and the animated logo.
    p.applyTransform (t);
    return p;
}

// Shades the facets so the light falls from the upper left: the brightest shade on the facet
// facing it, the darkest on the one turned away.
Colour facetShade (size_t k)
{
    // Maps each facet to a shade, with facetShades running from darkest to brightest. Facet 4
    // (corners 4 and 0, upper left) gets the brightest shade. Facet 2 (corners 2 and 3, at the
    // bottom) gets the darkest.
    static const int order[] = { 3, 1, 0, 2, 4 };
    return facetShades[order[k]];
}

void drawMark (Graphics& g, Point<float> centre, float size)
{
    // The scale comes before the translation, so unit coordinates become pixels around the centre.
    // A size of 34 gives the mark a 34 px corner radius.
    const auto t = juce::AffineTransform::scale (size).translated (centre);
    const auto facets = markFacets();
    for (size_t k = 0; k < facets.size(); ++k)
    {
        g.setColour (facetShade (k));
        g.fillPath (facetPath (facets[k], t));
        g.setColour (Colours::black.withAlpha (0.35f));
        // Each facet is outlined on its own, so the edges between neighbouring facets show as dark
        // seams.
        g.strokePath (facetPath (facets[k], t), juce::PathStrokeType (1.0f));
    }
}

//==============================================================================
// Background.

Image drawBackground (const Typefaces& faces)
{
    // The whole image starts as tolex, and everything else is painted over it in order.
    Image image = tolex (backgroundWidth, backgroundHeight);
    Graphics g (image);

    const Rectangle<float> faceplate { 44.0f, 134.0f, 1212.0f, 410.0f };
    const Rectangle<float> deck { 44.0f, 574.0f, 1212.0f, 442.0f };
    // Each texture is generated at its panel's size, which is what panel() expects.
    panel (g, faceplate, 14.0f, brushedMetal ((int) faceplate.getWidth(), (int) faceplate.getHeight(), Colour (84, 84, 88)), 0.10f);
    panel (g, deck, 14.0f, wrinkleFinish ((int) deck.getWidth(), (int) deck.getHeight()), 0.05f);

    // Channel headers with rules reaching over their knobs.
    const auto header = font (faces.bold, 30.0f, 0.28f);
    auto headerWithRule = [&] (const char* text, float left, float right) {
        // The rule leaves an 18 px gap on each side of the text. The two segments run from left to
        // the gap and from the gap to right.
        const float mid = (left + right) * 0.5f, textHalf = header.getStringWidthFloat (text) * 0.5f + 18.0f;
        const float y = 170.0f;
        for (auto seg : { std::make_pair (left, mid - textHalf), std::make_pair (mid + textHalf, right) })
        {
            g.setColour (Colours::black.withAlpha (0.5f));
            // The dark copy is 1 px lower and thicker, and is drawn first, so it shows as an
            // engraved shadow under the cream rule.
            g.fillRect (seg.first, y + 1.0f, seg.second - seg.first, 3.0f);
            g.setColour (creamDim);
            g.fillRect (seg.first, y, seg.second - seg.first, 2.5f);
        }
        // The text box is 300 px wide and centred on the rule's midpoint, so a longer header would
        // be clipped.
        printText (g, text, header, { mid - 150.0f, y - 20.0f, 300.0f, 40.0f }, juce::Justification::centred, cream);
    };
    // CLEAN spans 150–326 over the first knob (centre 238), and DRIVE spans 356–1151 over the
    // other four (centres 444 to 1063).
    headerWithRule ("CLEAN", 150.0f, 326.0f);
    headerWithRule ("DRIVE", 356.0f, 1151.0f);

    // Engraved divider between the channels.
    g.setColour (Colours::black.withAlpha (0.45f));
    // The divider at x 340 falls in the gap between the first knob's right edge (338) and the
    // second knob's left edge (344).
    g.fillRect (340.0f, 150.0f, 2.0f, 370.0f);
    g.setColour (Colours::white.withAlpha (0.18f));
    g.fillRect (342.0f, 150.0f, 1.5f, 370.0f);

    const auto labelFont = font (faces.semibold, 24.0f, 0.16f);
    const auto numberFont = font (faces.semibold, 16.5f, 0.0f);
    for (size_t k = 0; k < std::size (knobRects); ++k)
    {
        // For example, the first knob's centre is (238, 343).
        const auto c = knobRects[k].toFloat().getCentre();
        printText (g, knobNames[k], labelFont, { c.x - 100.0f, 192.0f, 200.0f, 30.0f }, juce::Justification::centred, cream);
        for (int step = 0; step <= 20; ++step)
        {
            // There are 21 ticks, 15 degrees apart across the 300-degree sweep. The even steps are
            // major ticks: 11 of them, numbered 0 to 10 by step / 2.
            const float angle = sweepStart + sweepRange * (float) step / 20.0f;
            const bool major = step % 2 == 0;
            // Major ticks run from radius 72 to 84, and minor ticks are shorter, from 74 to 80.
            const auto from = polar (c, major ? 72.0f : 74.0f, angle), to = polar (c, major ? 84.0f : 80.0f, angle);
            g.setColour (Colours::black.withAlpha (0.5f));
            g.drawLine ({ from.translated (0.0f, 1.5f), to.translated (0.0f, 1.5f) }, major ? 3.0f : 2.0f);
            g.setColour (major ? cream : creamDim);
            g.drawLine ({ from, to }, major ? 3.0f : 2.0f);
            if (major)
            {
                // The numbers sit at radius 94, just outside the longest ticks.
                const auto at = polar (c, 94.0f, angle);
                printText (g, juce::String (step / 2), numberFont, { at.x - 14.0f, at.y - 10.0f, 28.0f, 20.0f },
                           juce::Justification::centred, creamDim);
            }
        }
    }

    // Recesses the channel lamps sit in.
    for (auto led : { cleanLedRect, driveLedRect })
    {
        const auto c = led.toFloat().getCentre();
        // The recess has a 34 px shadow radius, wider than the 28 px half-width of the lamp image
        // placed over it, so its edge shows around the lamp.
        roundShadow (g, c.translated (0.0f, 3.0f), 34.0f, 0.7f);
    }

    // Footswitch legends.
    const auto legend = font (faces.semibold, 24.0f, 0.16f);
    const auto small = font (faces.semibold, 19.0f, 0.2f);
    const float legendY = 866.0f;
    // Each legend is centred under its switch: the channel switch at x 232 + 72 = 304, and the
    // on/off switch at x 913 + 78 = 991.
    const auto channelX = (float) channelSwitchRect.getCentreX(), onX = (float) onSwitchRect.getCentreX();
    printText (g, "CHANNEL", legend, { channelX - 120.0f, legendY, 240.0f, 30.0f }, juce::Justification::centred, cream);
    printText (g, "CLEAN  /  DRIVE", small, { channelX - 120.0f, legendY + 34.0f, 240.0f, 22.0f }, juce::Justification::centred, creamDim);
    printText (g, "ON/OFF", legend, { onX - 120.0f, legendY, 240.0f, 30.0f }, juce::Justification::centred, cream);

    // Name plate in the middle of the deck.
    const float plateX = 645.0f;
    drawMark (g, { plateX, 660.0f }, 34.0f);
    printText (g, "Brosna QX", font (faces.boldItalic, 92.0f, 0.0f), { plateX - 260.0f, 696.0f, 520.0f, 100.0f },
               juce::Justification::centred, cream);
    g.setColour (accentOrange);
    g.fillRect (plateX - 150.0f, 806.0f, 300.0f, 3.0f);
    printText (g, "TOVRIK", font (faces.semibold, 26.0f, 0.55f), { plateX - 200.0f, 820.0f, 400.0f, 32.0f },
               juce::Justification::centred, creamDim);
    printText (g, "TWO-CHANNEL TUBE PREAMP", font (faces.semibold, 18.0f, 0.28f), { plateX - 250.0f, 860.0f, 500.0f, 24.0f },
               juce::Justification::centred, creamDim.withAlpha (0.8f));

    // Vent slots along the deck's lower edge, with the warm light of the valves behind them.
    for (int slot = 0; slot < 12; ++slot)
    {
        // The 12 slots are 36 px apart and 20 px wide. Slot 0 starts at x 645 - 216 + 8 = 437 and
        // slot 11 at 833, which centres the row on plateX.
        const float x = plateX - 6.0f * 36.0f + 36.0f * (float) slot + 8.0f;
        const Rectangle<float> vent { x, 930.0f, 20.0f, 56.0f };
        g.setColour (Colours::white.withAlpha (0.12f));
        g.fillRoundedRectangle (vent.translated (0.0f, 1.5f), 10.0f);
        g.setColour (Colour (6, 5, 5));
        g.fillRoundedRectangle (vent, 10.0f);
        // Warmth peaks in the middle and falls toward the ends. Slots 5 and 6 get 0.55 - 0.035 *
        // 0.5 = 0.5325, and slots 0 and 11 get 0.55 - 0.035 * 5.5 = 0.3575.
        const float warmth = 0.55f - 0.035f * std::abs ((float) slot - 5.5f);
        // The radial glow starts 14 px below the vent's centre and fades out over the 44 px to the
        // point 30 px above it.
        juce::ColourGradient light (Colour (255, 120, 40).withAlpha (warmth), vent.getCentre().translated (0.0f, 14.0f),
                                    Colour (255, 90, 20).withAlpha (0.0f), vent.getCentre().translated (0.0f, -30.0f), true);
        g.setGradientFill (light);
        g.fillRoundedRectangle (vent.reduced (2.0f), 8.0f);
        g.setColour (Colours::black.withAlpha (0.6f));
        g.drawRoundedRectangle (vent, 10.0f, 1.5f);
    }

    // Vignette.
    juce::ColourGradient vignette (Colours::transparentBlack, { 650.0f, 560.0f }, Colours::black.withAlpha (0.55f),
                                   { 650.0f + 860.0f, 560.0f }, true);
    // The stop at 0.55 keeps the inner 55% of the 860 px radius (about 473 px) untouched, so only
    // the outer part darkens, reaching 55% black.
    vignette.addColour (0.55, Colours::transparentBlack);
    g.setGradientFill (vignette);
    // The vignette is filled over the whole image last, so it darkens everything drawn before it.
    g.fillRect (0, 0, backgroundWidth, backgroundHeight);
    return image;
}

//==============================================================================
// Knob: a black fluted skirt with a turned aluminium cap and a cream pointer line.

void drawKnob (Graphics& g, Point<float> c, float angle)
{
    // The shadow is shifted 8 px down with a radius of 82, so it reaches 90 px from the knob's
    // centre and stays inside the 200 px frame.
    roundShadow (g, c.translated (0.0f, 8.0f), 82.0f, 0.8f);

    linearGradient (g, c.translated (0.0f, -64.0f), Colour (58, 58, 62), c.translated (0.0f, 64.0f), Colour (10, 10, 11));
    fillCircle (g, c, 64.0f);
    for (int flute = 0; flute < 48; ++flute)
    {
        // The 48 flutes rotate with the pointer angle, so the skirt turns with the knob.
        const float a = angle + (float) flute * 2.0f * pi / 48.0f;
        // Brightness depends on each flute's absolute angle, so the lit side of the skirt stays in
        // place while the flutes move past it.
        const float lit = 0.5f + 0.5f * -std::cos (a + 0.6f);
        g.setColour (Colours::white.withAlpha (0.03f + 0.12f * lit));
        g.drawLine ({ polar (c, 56.0f, a), polar (c, 63.0f, a) }, 2.0f);
        g.setColour (Colours::black.withAlpha (0.55f));
        // A dark groove is drawn 0.055 rad beside each lit line, pairing a highlight with a shadow
        // for every flute.
        g.drawLine ({ polar (c, 56.0f, a + 0.055f), polar (c, 63.5f, a + 0.055f) }, 1.6f);
    }
    g.setColour (Colours::black.withAlpha (0.8f));
    strokeCircle (g, c, 63.5f, 1.5f);

    // Bevel between skirt and top face.
    linearGradient (g, c.translated (-30.0f, -50.0f), Colour (120, 120, 126), c.translated (30.0f, 50.0f), Colour (12, 12, 13));
    fillCircle (g, c, 54.0f);
    linearGradient (g, c.translated (0.0f, -50.0f), Colour (44, 44, 47), c.translated (0.0f, 50.0f), Colour (16, 16, 17));
    fillCircle (g, c, 51.0f);

    // Turned aluminium insert: concentric rings and a fixed specular sheen.
    linearGradient (g, c.translated (-20.0f, -26.0f), Colour (204, 204, 210), c.translated (18.0f, 26.0f), Colour (92, 92, 98));
    fillCircle (g, c, 30.0f);
    // The rings are at radius 3, 5, …, 27. Since (int) r / 2 alternates parity (3 gives 1, 5 gives
    // 2), the rings alternate between faint dark and faint light.
    for (float r = 3.0f; r < 29.0f; r += 2.0f)
    {
        g.setColour (((int) r / 2) % 2 == 0 ? Colours::white.withAlpha (0.07f) : Colours::black.withAlpha (0.07f));
        strokeCircle (g, c, r, 1.0f);
    }
    // The two sheen wedges sit at fixed angles π apart and do not follow the pointer, so the
    // reflection stays still as the knob turns. The one at -0.75 rad is twice as bright.
    for (float sheen : { -0.75f, 2.39f })
    {
        Path wedge;
        wedge.addPieSegment (c.x - 29.0f, c.y - 29.0f, 58.0f, 58.0f, sheen - 0.35f, sheen + 0.35f, 0.0f);
        g.setColour (Colours::white.withAlpha (sheen < 0.0f ? 0.16f : 0.08f));
        g.fillPath (wedge);
    }
    g.setColour (Colours::black.withAlpha (0.6f));
    strokeCircle (g, c, 30.0f, 2.0f);

    // Pointer line across the top face and down the skirt.
    const juce::Line<float> pointer { polar (c, 35.0f, angle), polar (c, 61.0f, angle) };
    g.setColour (Colours::black.withAlpha (0.6f));
    // The shadow line is 3 px wider than the cream line and extended 1 px at its inner end, so it
    // frames the pointer on every side.
    g.drawLine (pointer.withShortenedStart (-1.0f), 9.5f);
    g.setColour (Colour (246, 239, 218));
    g.drawLine (pointer, 6.5f);
}

Image drawKnobStrip()
{
    // The frames are stacked vertically, one per knob position.
    Image image = newImage (knobSize, knobSize * knobFrames);
    Graphics g (image);
    for (int frame = 0; frame < knobFrames; ++frame)
    {
        // Dividing by knobFrames - 1 makes frame 0 exactly value 0 and frame 100 exactly value 1.
        const float angle = sweepStart + sweepRange * (float) frame / (float) (knobFrames - 1);
        // Each frame is drawn in its own 200 px band of the shared Graphics without a clip. For
        // example, frame 2 has its centre at y = 500.
        drawKnob (g, { knobSize * 0.5f, knobSize * ((float) frame + 0.5f) }, angle);
    }
    return image;
}

//==============================================================================
// Footswitches: a chrome stomp switch seen from above, pressed frames sunk into the nut.

void drawStompSwitch (Graphics& g, Point<float> c, bool pressed)
{
    roundShadow (g, c.translated (0.0f, 5.0f), nutRadius + 6.0f, 0.85f);

    // Hex nut with chamfered faces shaded by the direction they face.
    const Point<float> light { -0.55f, -0.83f };
    std::array<Point<float>, 6> outer, inner;
    for (size_t k = 0; k < 6; ++k)
    {
        // The vertices are at 30 + 60k degrees, which gives the nut a flat top and bottom edge.
        // The inner ring at 80% of the radius (51.2 px) forms the chamfer.
        const float a = pi / 6.0f + (float) k * pi / 3.0f;
        outer[k] = polar (c, nutRadius, a);
        inner[k] = polar (c, nutRadius * 0.8f, a);
    }
    for (size_t k = 0; k < 6; ++k)
    {
        const size_t n = (k + 1) % 6;
        Path face;
        face.startNewSubPath (outer[k]);
        face.lineTo (outer[n]);
        face.lineTo (inner[n]);
        face.lineTo (inner[k]);
        face.closeSubPath();
        const auto mid = (outer[k] + outer[n]) * 0.5f - c;
        // facing is the cosine between a face's outward direction and the light, from -1 to 1, so
        // the grey level runs from 0.12 to 0.88.
        const float facing = (mid.x * light.x + mid.y * light.y) / mid.getDistanceFromOrigin();
        g.setColour (Colour::greyLevel (0.5f + 0.38f * facing));
        g.fillPath (face);
    }
    Path top;
    // The top face uses the same start angle as the chamfer loop, so its corners meet the inner
    // edge of the chamfers.
    top.addPolygon (c, 6, nutRadius * 0.8f, pi / 6.0f);
    linearGradient (g, c.translated (-40.0f, -40.0f), Colour (212, 212, 216), c.translated (40.0f, 44.0f), Colour (92, 92, 98));
    g.fillPath (top);
    Path nut;
    nut.addPolygon (c, 6, nutRadius, pi / 6.0f);
    g.setColour (Colours::black.withAlpha (0.6f));
    g.strokePath (nut, juce::PathStrokeType (1.5f));

    // Threaded bushing.
    linearGradient (g, c.translated (0.0f, -38.0f), Colour (120, 120, 126), c.translated (0.0f, 38.0f), Colour (34, 34, 37));
    fillCircle (g, c, 38.0f);
    // The thread rings fall at radius 31, 33.2, 35.4 and 37.6, four rings inside the 38 px
    // bushing.
    for (float r = 31.0f; r < 38.0f; r += 2.2f)
    {
        g.setColour (Colours::black.withAlpha (0.35f));
        strokeCircle (g, c, r, 0.9f);
    }
    // The hole the actuator runs in; deeper shadow while it is held down.
    g.setColour (Colours::black.withAlpha (pressed ? 0.95f : 0.75f));
    fillCircle (g, c, 30.0f);

    // Domed actuator cap.
    const float capRadius = pressed ? 24.5f : 27.0f;
    const auto capCentre = c.translated (0.0f, pressed ? 2.5f : -1.5f);
    if (! pressed)
        roundShadow (g, capCentre.translated (0.0f, 4.0f), capRadius + 4.0f, 0.7f);
    // The highlight sits toward the cap's upper left, and a pressed cap darkens every stop of the
    // dome.
    juce::ColourGradient dome (Colour::greyLevel (pressed ? 0.78f : 1.0f), capCentre.translated (-capRadius * 0.32f, -capRadius * 0.38f),
                               Colour::greyLevel (pressed ? 0.18f : 0.28f), capCentre.translated (capRadius * 0.75f, capRadius * 0.65f), true);
    dome.addColour (0.3, Colour::greyLevel (pressed ? 0.55f : 0.78f));
    dome.addColour (0.75, Colour::greyLevel (pressed ? 0.3f : 0.45f));
    g.setGradientFill (dome);
    fillCircle (g, capCentre, capRadius);
    g.setColour (Colours::black.withAlpha (0.7f));
    strokeCircle (g, capCentre, capRadius, 1.2f);
}

// A jewel lamp in a knurled chrome bezel.
void drawJewel (Graphics& g, Point<float> c, Colour colour, bool lit)
{
    // The bezel shadow is 36 px, wider than the 29 px chrome disc it sits under.
    roundShadow (g, c.translated (0.0f, 4.0f), 36.0f, 0.8f);
    chromeDisc (g, c, 29.0f, 1.0f);
    // Forty short dark marks between radius 25 and 29 form the knurled band on the bezel.
    for (int k = 0; k < 40; ++k)
    {
        const float a = (float) k * 2.0f * pi / 40.0f;
        g.setColour (Colours::black.withAlpha (0.35f));
        g.drawLine ({ polar (c, 25.0f, a), polar (c, 29.0f, a) }, 1.2f);
    }
    g.setColour (Colours::black);
    fillCircle (g, c, 21.5f);
    // A lit lens blends from a near-white centre through the full colour to a darker rim. An unlit
    // lens uses only two much darker shades.
    if (lit)
    {
        juce::ColourGradient lamp (colour.interpolatedWith (Colours::white, 0.75f), c.translated (-3.0f, -3.0f),
                                   colour.darker (0.5f), c.translated (20.0f, 0.0f), true);
        lamp.addColour (0.45, colour);
        g.setGradientFill (lamp);
    }
    else
    {
        juce::ColourGradient lamp (colour.darker (2.2f), c.translated (-3.0f, -3.0f), colour.darker (5.0f),
                                   c.translated (20.0f, 0.0f), true);
        g.setGradientFill (lamp);
    }
    fillCircle (g, c, 20.0f);
    // Faceted lens: a star of thin cuts.
    for (int k = 0; k < 8; ++k)
    {
        // The eight cuts are 45 degrees apart, offset by 22.5 degrees so none runs straight up.
        const float a = (float) k * pi / 4.0f + pi / 8.0f;
        g.setColour (Colours::white.withAlpha (lit ? 0.2f : 0.08f));
        g.drawLine ({ polar (c, 6.0f, a), polar (c, 19.0f, a) }, 1.0f);
    }
    g.setColour (Colours::white.withAlpha (lit ? 0.7f : 0.35f));
    // The small ellipse above and left of the lens centre is its fixed reflection, brighter when
    // lit.
    g.fillEllipse (c.x - 11.0f, c.y - 14.0f, 10.0f, 6.0f);
}

// Frames in the order the footswitch control picks them: off, off pressed, on, on pressed.
constexpr bool frameIsOn[] = { false, false, true, true };
// Both arrays are indexed by frame. For example, frame 2 is on and not pressed.
constexpr bool frameIsPressed[] = { false, true, false, true };

Image drawOnOffSwitch()
{
    const int w = onSwitchRect.getWidth(), h = onSwitchRect.getHeight();
    // The image holds four frames, one below the other, making it 156 by 4 * 224 = 896.
    Image image = newImage (w, h * 4);
    for (int frame = 0; frame < 4; ++frame)
    {
        // A fresh Graphics for each frame keeps one frame's origin and clip from carrying into the
        // next. The origin lets each frame draw in its own local coordinates.
        Graphics g (image);
        g.setOrigin (0, h * frame);
        // The clip keeps shadows and glow out of the neighbouring frame. The nut's shadow, centred
        // at y 157 with radius 70, would reach y 227, past the 224 px frame.
        g.reduceClipRegion (0, 0, w, h);
        const bool on = frameIsOn[frame];
        // The glow is painted before the jewel, so the bezel covers its centre and only the halo
        // shows.
        if (on)
            glow (g, onJewelCentre, 48.0f, jewelRed, 0.55f);
        drawJewel (g, onJewelCentre, jewelRed, on);
        drawStompSwitch (g, onSwitchCentre, frameIsPressed[frame]);
    }
    return image;
}

// The channel switch shows its channel in a lit ring around the actuator: green for Clean
// (off), amber for Drive (on).
Image drawChannelSwitch()
{
    const int w = channelSwitchRect.getWidth(), h = channelSwitchRect.getHeight();
    Image image = newImage (w, h * 4);
    for (int frame = 0; frame < 4; ++frame)
    {
        Graphics g (image);
        g.setOrigin (0, h * frame);
        g.reduceClipRegion (0, 0, w, h);
        // The switch is drawn first, and the lit ring is then painted over its bushing.
        drawStompSwitch (g, channelSwitchCentre, frameIsPressed[frame]);
        const Colour ring = frameIsOn[frame] ? driveAmber : cleanGreen;
        Path band;
        // With even-odd winding, the two ellipses leave a ring between radius 32 and 37 as the
        // clip. The larger 38 px fill below only shows inside that ring.
        band.addEllipse (channelSwitchCentre.x - 37.0f, channelSwitchCentre.y - 37.0f, 74.0f, 74.0f);
        band.addEllipse (channelSwitchCentre.x - 32.0f, channelSwitchCentre.y - 32.0f, 64.0f, 64.0f);
        band.setUsingNonZeroWinding (false);
        Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (band);
        juce::ColourGradient lamp (ring.interpolatedWith (Colours::white, 0.5f), channelSwitchCentre.translated (-20.0f, -30.0f),
                                   ring.darker (0.4f), channelSwitchCentre.translated (20.0f, 34.0f), false);
        lamp.addColour (0.4, ring);
        g.setGradientFill (lamp);
        g.fillEllipse (channelSwitchCentre.x - 38.0f, channelSwitchCentre.y - 38.0f, 76.0f, 76.0f);
    }
    return image;
}

//==============================================================================
// Channel lamps: frame 0 lit, frame 1 dark.

Image drawLed (Colour colour)
{
    // Both lamp images take their size (56) from the clean rectangle.
    const int size = cleanLedRect.getWidth();
    Image image = newImage (size, size * 2);
    for (int frame = 0; frame < 2; ++frame)
    {
        Graphics g (image);
        const bool lit = frame == 0;
        // Without setOrigin, coordinates are absolute in the strip, so frame 0 is centred at y 28
        // and frame 1 at y 84.
        const Point<float> c { size * 0.5f, size * ((float) frame + 0.5f) };
        // The clip keeps frame 0's glow out of frame 1. Its 28 px radius exactly fills the 56 px
        // square.
        g.reduceClipRegion (0, size * frame, size, size);
        if (lit)
            glow (g, c, 28.0f, colour, 0.6f);
        chromeDisc (g, c, 20.5f, 0.95f);
        g.setColour (Colours::black);
        fillCircle (g, c, 16.5f);
        if (lit)
        {
            juce::ColourGradient lens (colour.interpolatedWith (Colours::white, 0.7f), c.translated (-2.0f, -2.0f),
                                       colour.darker (0.6f), c.translated (15.5f, 0.0f), true);
            lens.addColour (0.5, colour);
            g.setGradientFill (lens);
        }
        else
        {
            juce::ColourGradient lens (colour.darker (2.4f), c.translated (-2.0f, -3.0f), colour.darker (6.0f),
                                       c.translated (15.5f, 0.0f), true);
            g.setGradientFill (lens);
        }
        fillCircle (g, c, 15.5f);
        g.setColour (Colours::white.withAlpha (lit ? 0.65f : 0.3f));
        g.fillEllipse (c.x - 9.0f, c.y - 11.0f, 8.0f, 5.0f);
    }
    return image;
}

//==============================================================================
// About box logo: the mark builds up facet by facet, a light sweep crosses it and the name
// fades in. Frame 0 matches frame 1; the player starts at frame 1 and holds the last frame.

Image drawLogoStrip (const Typefaces& faces)
{
    Image image = newImage (logoSize, logoSize * logoFrames);
    const auto facets = markFacets();
    const Point<float> centre { logoSize * 0.5f, 100.0f };
    const float size = 82.0f;
    const auto nameFont = font (faces.semibold, 34.0f, 0.45f);
    for (int frame = 0; frame < logoFrames; ++frame)
    {
        Graphics g (image);
        g.setOrigin (0, logoSize * frame);
        g.reduceClipRegion (0, 0, logoSize, logoSize);
        // jmax makes frames 0 and 1 both t = 0, and dividing by logoFrames - 2 = 35 makes frame 36
        // reach t = 1.
        const float t = (float) juce::jmax (0, frame - 1) / (float) (logoFrames - 2);
        const auto place = juce::AffineTransform::scale (size).translated (centre);

        Path whole;
        for (auto& f : facets)
            whole.addPath (facetPath (f, place));
        // The grey outline is fully opaque until t = 0.25 and fades out entirely by t = 0.875.
        g.setColour (Colour (165, 164, 164).withAlpha (juce::jlimit (0.0f, 1.0f, 1.4f - 1.6f * t)));
        g.strokePath (whole, juce::PathStrokeType (1.5f));

        for (size_t k = 0; k < facets.size(); ++k)
        {
            // Facet k starts growing once t * 1.7 passes 0.16k and is full 0.3 / 1.7 ≈ 0.18 later.
            // Facet 4 runs from t ≈ 0.376 to ≈ 0.553.
            const float grow = juce::jlimit (0.0f, 1.0f, (t * 1.7f - 0.16f * (float) k) / 0.3f);
            if (grow <= 0.0f)
                continue;
            const auto& f = facets[k];
            const auto mid = (f.a + f.b + f.c) / 3.0f;
            // This is a quadratic ease-out, so a grow of 0.5 becomes 0.75.
            const float eased = 1.0f - (1.0f - grow) * (1.0f - grow);
            // Each facet is scaled about its centroid and pushed outward from the mark's centre
            // while small. At eased = 1 both steps vanish, leaving exactly the geometry drawMark
            // draws.
            const auto settle = juce::AffineTransform::scale (eased, eased, mid.x, mid.y)
                                    .translated (mid * (1.0f - eased) * 0.6f)
                                    .followedBy (place);
            g.setColour (facetShade (k).withAlpha (grow));
            g.fillPath (facetPath (f, settle));
            g.setColour (Colours::black.withAlpha (0.35f * grow));
            g.strokePath (facetPath (f, settle), juce::PathStrokeType (1.2f));
        }

        // A band of light crossing the finished mark.
        const float sweep = (t - 0.6f) / 0.4f;
        if (sweep > 0.0f && sweep < 1.0f)
        {
            Graphics::ScopedSaveState save (g);
            g.reduceClipRegion (whole);
            // The band's x moves from 120 - 102.5 = 17.5 at the start of the sweep to 17.5 + 172.2
            // = 189.7 at its end. Its diagonal gradient spans 52 px.
            const float x = centre.x - size * 1.25f + sweep * size * 2.1f;
            juce::ColourGradient band (Colours::white.withAlpha (0.0f), { x - 26.0f, centre.y - 13.0f },
                                       Colours::white.withAlpha (0.0f), { x + 26.0f, centre.y + 13.0f }, false);
            band.addColour (0.5, Colours::white.withAlpha (0.55f));
            g.setGradientFill (band);
            g.fillRect (0, 0, logoSize, logoSize);
        }

        // The name is invisible until t = 0.5 and fully opaque by t = 0.85.
        const float nameAlpha = juce::jlimit (0.0f, 1.0f, (t - 0.5f) / 0.35f);
        g.setFont (nameFont);
        g.setColour (Colour (220, 218, 216).withAlpha (nameAlpha));
        // Unlike printText, the name is drawn without a dark copy under it.
        g.drawText ("TOVRIK", Rectangle<float> (0.0f, 188.0f, (float) logoSize, 40.0f), juce::Justification::centred, false);
    }
    return image;
}

//==============================================================================

bool writePng (const Image& image, const juce::File& file)
{
    // FileOutputStream appends to an existing file, so the old file is deleted first to make a
    // shorter PNG replace it whole.
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    // The comma expression flushes before checking the stream status, so an error that only
    // surfaces on flush still makes the write fail.
    return out.openedOk() && png.writeImageToStream (image, out) && (out.flush(), out.getStatus().wasOk());
}

} // namespace

int main (int argc, char* argv[])
{
    // Exit code 2 means wrong usage, and 1 means a font, folder or write failure.
    if (argc != 3)
    {
        std::fprintf (stderr, "usage: zbqx_generate_artwork OUTPUT_FOLDER OPEN_SANS_FOLDER\n");
        return 2;
    }
    // Relative arguments are resolved against the current working directory.
    const juce::File outFolder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const juce::File fontFolder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]));
    const Typefaces faces { loadTypeface (fontFolder, "OpenSans-Semibold.ttf"), loadTypeface (fontFolder, "OpenSans-Bold.ttf"),
                            loadTypeface (fontFolder, "OpenSans-BoldItalic.ttf") };
    // All three faces are required, because the background and logo use each of them.
    if (faces.semibold == nullptr || faces.bold == nullptr || faces.boldItalic == nullptr)
    {
        std::fprintf (stderr, "zbqx_generate_artwork: cannot read the Open Sans fonts in %s\n", argv[2]);
        return 1;
    }
    // createDirectory also succeeds when the folder already exists, so reruns can overwrite
    // earlier output.
    if (! outFolder.createDirectory())
    {
        std::fprintf (stderr, "zbqx_generate_artwork: cannot create %s\n", argv[1]);
        return 1;
    }

    // Every image is rendered before any file is written.
    const std::pair<const char*, Image> images[] = {
        { "background.png", drawBackground (faces) },
        { "onOffSwitch.png", drawOnOffSwitch() },
        { "channelSwitch.png", drawChannelSwitch() },
        { "knob.png", drawKnobStrip() },
        { "cleanLed.png", drawLed (cleanGreen) },
        { "driveLed.png", drawLed (driveAmber) },
        { "logoStrip.png", drawLogoStrip (faces) },
    };
    // Files are written in table order. The first failure stops the run with 1, and any files
    // written before it stay in place.
    for (auto& [name, image] : images)
        if (! writePng (image, outFolder.getChildFile (name)))
        {
            std::fprintf (stderr, "zbqx_generate_artwork: cannot write %s\n", name);
            return 1;
        }
    return 0;
}
