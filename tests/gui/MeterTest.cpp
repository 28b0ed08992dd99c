/*
 * Renders Tovrik::Meter offscreen and checks its pixels: which of the ten segment outlines are
 * filled with their own colour at a given level, that nothing lands outside the outlines' band,
 * and that the outlines scale with the component's bounds. Each case builds a fresh meter, sets
 * bounds and level, and reads back the image GuiTest::render returns.
 */
#include "GuiTestSupport.h"
#include "SharedConstants.h"
#include "TovrikMeter.h"

namespace
{
class SegmentMeter : public GuiTest::Fixture
{
};

// The colour at the centre of segment i (1..10) of a 58 x 30 meter, which draws the outlines at
// scale 1 without offset.
juce::Colour segmentCentre (const juce::Image& image, int i)
{
    // meterOutlines is read at indices 1 to 10 here, matching meterColours. The centre comes from
    // the outline's own bounds, which only lines up with the image because this meter is 58 x 30.
    const auto centre = meterOutlines[i].getBounds().getCentre();
    // Truncating the centre to int picks the pixel whose corner holds it, well inside the segment.
    return image.getPixelAt ((int) centre.x, (int) centre.y);
}
} // namespace

TEST_F (SegmentMeter, LevelsLightTheTruncatedTenthsOfSegments)
{
    struct Case { float level; int lit; };
    // Lit count is the level's tenths, truncated. For example, 0.65 gives 6.5, so 6 segments;
    // 0.999 gives 9.99, so 9; 0.05 lights none; only exactly 1.0 lights the tenth.
    const Case cases[] = { { 0.0f, 0 }, { 0.05f, 0 }, { 0.1f, 1 }, { 0.65f, 6 }, { 0.999f, 9 }, { 1.0f, 10 } };

    for (const auto& c : cases)
    {
        Tovrik::Meter meter;
        meter.setBounds (0, 0, 58, 30);
        meter.setLevel (c.level);
        const auto image = GuiTest::render (meter);

        for (int i = 1; i <= 10; ++i)
        {
            const auto colour = segmentCentre (image, i);

            if (i <= c.lit)
                EXPECT_TRUE (GuiTest::near (colour, meterColours[i], 1)) << "level " << c.level << " segment " << i;
            else // only the faint outline of the whole meter
                EXPECT_TRUE (GuiTest::near (colour, Palette::grey.withAlpha (0.08f), 3))
                    << "level " << c.level << " segment " << i << " " << colour.toDisplayString (true);
        }

        // Nothing is drawn outside the outlines' band.
        const auto drawn = GuiTest::boundsOfPixels (image, GuiTest::isVisible);
        // The band is the 50 x 16 outlines at scale 1, inset 4 px left and right and 7 px top and
        // bottom of 58 x 30.
        EXPECT_TRUE (juce::Rectangle<int> (4, 7, 50, 16).contains (drawn)) << drawn.toString();

        if (c.lit == 0)
        {
            // At alpha 0.08 the unlit outline is about 20 of 255, so with nothing lit no pixel may
            // pass alpha 30.
            EXPECT_EQ (GuiTest::countPixels (image, [] (juce::Colour p) { return p.getAlpha() > 30; }), 0);
        }
    }
}

TEST_F (SegmentMeter, OutlinesScaleIntoTheBoundsLessTheMargins)
{
    Tovrik::Meter meter;
    // 108 less 2 x 4 is 100, and 46 less 2 x 7 is 32: twice 50 x 16, so scale 2.
    meter.setBounds (0, 0, 108, 46); // inner 100 x 32: the 50 x 16 outlines at scale 2
    meter.setLevel (1.0f);
    const auto drawn = GuiTest::boundsOfPixels (GuiTest::render (meter), GuiTest::isOpaque);
    // The drawn box should start at the margins (4, 7) and end at 4 + 100 and 7 + 32, give or take
    // a pixel.
    EXPECT_NEAR (drawn.getX(), 4, 1);
    EXPECT_NEAR (drawn.getY(), 7, 1);
    EXPECT_NEAR (drawn.getRight(), 104, 1);
    EXPECT_NEAR (drawn.getBottom(), 39, 1);
}

TEST_F (SegmentMeter, NegativeLevelDrawsNothing)
{
    Tovrik::Meter meter;
    meter.setBounds (0, 0, 58, 30);
    meter.setLevel (-0.5f);
    // isVisible rather than isOpaque: unlike level 0, which still shows the faint outline, a
    // negative level leaves even that out.
    EXPECT_EQ (GuiTest::countPixels (GuiTest::render (meter), GuiTest::isVisible), 0);
}
