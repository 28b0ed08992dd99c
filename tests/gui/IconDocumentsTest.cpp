/*
 * Checks the embedded SVG icon documents. Each must parse to an svg element with the expected
 * pixel size, style and single child id, and drawing it must give the expected colour at a probe
 * pixel. Further tests check shapes and state colours by sampling chosen pixels. The case table
 * drives the first test, and parse and draw are shared by every test. draw uses parse's result
 * directly, and the first test asserts that parsing succeeds before it draws.
 */
#include "GuiTestSupport.h"
#include "SharedConstants.h"

namespace
{
// One row per embedded icon: its SVG text, the id its single child element must carry, its
// declared pixel size, and the colour expected at the probe pixel once it is drawn at that size.
struct IconCase
{
    const char* document;
    const char* id;
    int width, height;
    juce::Colour expected; // the colour at the probe point
    juce::Point<int> probe;
};

// Pressed icons are grey at 40 % opacity; hover icons white.
const juce::Colour grey (0xffa5a4a4);
// withAlpha keeps the grey's channels and replaces only the alpha.
const juce::Colour pressed = grey.withAlpha (0.4f);

// The copy icons are checked against the nav ids, colours and probes, so each copy document must
// match its nav counterpart in these. Next arrows are probed left of centre and previous arrows
// right of it.
const IconCase cases[] {
    { iconDocuments::navNextNormal, "nav-next-normal", 12, 14, grey, { 4, 7 } },
    { iconDocuments::navNextHover, "nav-next-hover", 12, 14, juce::Colours::white, { 4, 7 } },
    { iconDocuments::navNextPressed, "nav-next-pressed", 11, 14, pressed, { 4, 7 } },
    { iconDocuments::navPrevNormal, "nav-prev-normal", 12, 14, grey, { 8, 7 } },
    { iconDocuments::navPrevHover, "nav-prev-hover", 12, 14, juce::Colours::white, { 8, 7 } },
    { iconDocuments::navPrevPressed, "nav-prev-pressed", 12, 14, pressed, { 8, 7 } },
    { iconDocuments::copyNextNormal, "nav-next-normal", 12, 14, grey, { 4, 7 } },
    { iconDocuments::copyNextHover, "nav-next-hover", 12, 14, juce::Colours::white, { 4, 7 } },
    { iconDocuments::copyNextPressed, "nav-next-pressed", 12, 14, pressed, { 4, 7 } },
    { iconDocuments::copyPrevNormal, "nav-prev-normal", 12, 14, grey, { 8, 7 } },
    { iconDocuments::copyPrevHover, "nav-prev-hover", 12, 14, juce::Colours::white, { 8, 7 } },
    { iconDocuments::copyPrevPressed, "nav-prev-pressed", 12, 14, pressed, { 8, 7 } },
    { iconDocuments::gearNormal, "gear_normal", 30, 30, grey, { 15, 7 } },
    { iconDocuments::gearOver, "gear_over", 30, 30, juce::Colours::white, { 15, 7 } },
    { iconDocuments::gearDown, "gear_down", 30, 30, pressed, { 15, 7 } },
    { iconDocuments::hamburgerNormal, "hamburger_normal", 20, 20, grey, { 10, 10 } },
    { iconDocuments::hamburgerOver, "hamburger_over", 20, 20, juce::Colours::white, { 10, 10 } },
    { iconDocuments::hamburgerDown, "hamburger_down", 20, 20, pressed, { 10, 10 } },
};

// Returns null when the text is not well-formed XML; otherwise it returns whatever createFromSVG
// builds from the element.
std::unique_ptr<juce::Drawable> parse (const char* document)
{
    auto xml = juce::XmlDocument::parse (juce::String (document));
    return xml != nullptr ? juce::Drawable::createFromSVG (*xml) : nullptr;
}

juce::Image draw (const char* document, int width, int height)
{
    auto drawable = parse (document);
    // Draws at full opacity onto a transparent image of the given size, with no transform.
    return GuiTest::paintInto (width, height, [&] (juce::Graphics& g) { drawable->draw (g, 1.0f); });
}
} // namespace

TEST (IconDocuments, EachParsesWithItsIdSizeStyleAndStateColour)
{
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        auto xml = juce::XmlDocument::parse (juce::String (c.document));
        ASSERT_NE (xml, nullptr);
        EXPECT_TRUE (xml->hasTagName ("svg"));
        // Sizes are compared as text with a px suffix, so a width of 12 must read "12px".
        EXPECT_EQ (xml->getStringAttribute ("width"), juce::String (c.width) + "px");
        EXPECT_EQ (xml->getStringAttribute ("height"), juce::String (c.height) + "px");
        EXPECT_EQ (xml->getStringAttribute ("style"),
                   "fill-rule:evenodd;clip-rule:evenodd;stroke-linejoin:round;stroke-miterlimit:2;");
        // ASSERT rather than EXPECT, so the child lookup on the next line is never reached when
        // the element has no child.
        ASSERT_EQ (xml->getNumChildElements(), 1);
        EXPECT_EQ (xml->getChildElement (0)->getStringAttribute ("id"), c.id);

        ASSERT_NE (parse (c.document), nullptr);
        const auto image = draw (c.document, c.width, c.height);
        // A tolerance of 3 per channel covers anti-aliasing and premultiplied round-off at the
        // probe; on failure, the actual colour is printed.
        EXPECT_TRUE (GuiTest::near (GuiTest::pixel (image, c.probe.x, c.probe.y), c.expected, 3))
            << GuiTest::pixel (image, c.probe.x, c.probe.y).toDisplayString (true);
    }
}

TEST (IconDocuments, ArrowsPointTheirWay)
{
    // The right arrow is widest at its left edge, the left arrow at its right edge.
    const auto next = draw (iconDocuments::navNextNormal, 12, 14);
    const auto prev = draw (iconDocuments::navPrevNormal, 12, 14);
    // On row 1, the next arrow covers x 1 but not x 10, and the previous arrow the reverse.
    EXPECT_TRUE (GuiTest::isVisible (GuiTest::pixel (next, 1, 1)));
    EXPECT_FALSE (GuiTest::isVisible (GuiTest::pixel (next, 10, 1)));
    EXPECT_TRUE (GuiTest::isVisible (GuiTest::pixel (prev, 10, 1)));
    EXPECT_FALSE (GuiTest::isVisible (GuiTest::pixel (prev, 1, 1)));
}

TEST (IconDocuments, HamburgerHasThreeBarsAndGearHasAHole)
{
    const auto bars = draw (iconDocuments::hamburgerNormal, 20, 20);

    // Rows 1, 10 and 18 cross the three bars, and rows 5 and 14 fall in the gaps between them.
    for (int y : { 1, 10, 18 })
        EXPECT_TRUE (GuiTest::isOpaque (GuiTest::pixel (bars, 10, y))) << y;

    for (int y : { 5, 14 })
        EXPECT_FALSE (GuiTest::isVisible (GuiTest::pixel (bars, 10, y))) << y;

    const auto gear = draw (iconDocuments::gearNormal, 30, 30);
    EXPECT_FALSE (GuiTest::isVisible (GuiTest::pixel (gear, 15, 15)));  // the hole
    EXPECT_TRUE (GuiTest::isOpaque (GuiTest::pixel (gear, 15, 8)));      // the ring
    EXPECT_FALSE (GuiTest::isVisible (GuiTest::pixel (gear, 0, 0)));     // transparent backdrop
}

TEST (IconDocuments, LogoStatesUseTheirColours)
{
    const auto normal = draw (iconDocuments::logoNormal, 30, 30);
    const auto over = draw (iconDocuments::logoOver, 30, 30);
    const auto down = draw (iconDocuments::logoDown, 30, 30);

    // The normal mark is outlines only: the inside of a facet stays empty.
    EXPECT_FALSE (GuiTest::isVisible (GuiTest::pixel (normal, 12, 8)));
    // More than 40 pixels above alpha 100 shows that the outlines are actually drawn.
    EXPECT_GT (GuiTest::countPixels (normal, [] (juce::Colour c) { return c.getAlpha() > 100; }), 40);

    int reds = 0, greys = 0;

    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x)
        {
            const auto o = over.getPixelAt (x, y);
            const auto d = down.getPixelAt (x, y);

            // Only fully opaque pixels are judged, so anti-aliased edges do not count against the
            // colour rules.
            if (o.getAlpha() == 255)
            {
                EXPECT_GT (o.getRed(), o.getGreen() + 80);
                ++reds;
            }

            if (d.getAlpha() == 255)
            {
                // Opaque pixels in the down state must be neutral grey, with red equal to green
                // and red between 102 and 204.
                EXPECT_EQ (d.getRed(), d.getGreen());
                EXPECT_GE (d.getRed(), 102);
                EXPECT_LE (d.getRed(), 204);
                ++greys;
            }
        }

    // More than 300 opaque pixels in each state, so the colour checks above did not pass
    // vacuously.
    EXPECT_GT (reds, 300);
    EXPECT_GT (greys, 300);
}
