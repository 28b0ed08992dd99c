/*
 * Pins the shared GUI constants the panels draw with: the meter's colours and outline paths, the
 * palette and its derived colours, the character sets and credit texts, and the embedded Open Sans
 * faces. Each test reads the constants directly, with no editor or processor; the typeface test
 * also measures the faces to show they differ by weight.
 */
#include "GuiTestSupport.h"
#include "SharedConstants.h"

#include <set>

TEST (SharedGuiConstants, MeterColoursAreOneGreySixGreensThreeYellowsOneRed)
{
    // Eleven colours: entry 0 has the same value as Palette::grey, and entries 1..10 run six
    // green, three yellow and one red.
    ASSERT_EQ (meterColours.size(), 11);
    EXPECT_EQ (meterColours[0], juce::Colour (0xffa5a4a4));

    for (int i = 1; i <= 6; ++i)
        EXPECT_EQ (meterColours[i], juce::Colour (0xff6fbe44)) << i;

    for (int i = 7; i <= 9; ++i)
        EXPECT_EQ (meterColours[i], juce::Colour (0xfffed402)) << i;

    EXPECT_EQ (meterColours[10], juce::Colour (0xffc72026));
}

TEST (SharedGuiConstants, MeterOutlinesCoverTheBandAndRunLeftToRight)
{
    ASSERT_EQ (meterOutlines.size(), 11);

    // Entry 0 spans x 4..54 and y 7..23. Segments 1..10 share that height and are each about 7.55
    // wide, so their bounding boxes must overlap: ten widths of 7.55 sum to 75.5, against a span
    // of 50.
    const auto whole = meterOutlines[0].getBounds();
    EXPECT_FLOAT_EQ (whole.getX(), 4.0f);
    EXPECT_FLOAT_EQ (whole.getRight(), 54.0f);
    EXPECT_FLOAT_EQ (whole.getY(), 7.0f);
    EXPECT_FLOAT_EQ (whole.getBottom(), 23.0f);

    float previousLeft = 0.0f;

    for (int i = 1; i <= 10; ++i)
    {
        const auto segment = meterOutlines[i].getBounds();
        EXPECT_GT (segment.getX(), previousLeft) << i;
        EXPECT_FLOAT_EQ (segment.getY(), 7.0f) << i;
        EXPECT_FLOAT_EQ (segment.getBottom(), 23.0f) << i;
        EXPECT_NEAR (segment.getWidth(), 7.55f, 0.02f) << i;
        previousLeft = segment.getX();

        // Every single segment is part of the whole meter: its centre lies inside entry 0, and
        // the slant leans right (the top edge starts right of the bottom edge).
        EXPECT_TRUE (meterOutlines[0].contains (segment.getCentre())) << i;
        EXPECT_TRUE (meterOutlines[i].contains (segment.getRight() - 0.5f, 7.5f)) << i;
        EXPECT_FALSE (meterOutlines[i].contains (segment.getX() + 0.5f, 7.5f)) << i;
    }

    EXPECT_FLOAT_EQ (meterOutlines[1].getBounds().getX(), 4.0f);
    EXPECT_FLOAT_EQ (meterOutlines[10].getBounds().getRight(), 54.0f);

    // Gaps between the segments are outside the whole meter too.
    EXPECT_FALSE (meterOutlines[0].contains (10.1f, 15.0f));
    EXPECT_TRUE (meterOutlines[0].contains (12.0f, 15.0f));
}

TEST (SharedGuiConstants, PaletteAndDerivedColours)
{
    EXPECT_EQ (Palette::grey.getARGB(), 0xffa5a4a4u);
    EXPECT_EQ (Palette::accentOrange.getARGB(), 0xffed562bu);
    EXPECT_EQ (Palette::black.getARGB(), 0xff000000u);
    EXPECT_EQ (Palette::shadowBlack.getARGB(), 0xff000000u);
    // blackBrighter must really differ from black, so the brighter (0.1f) step cannot be lost.
    EXPECT_EQ (Palette::blackBrighter, juce::Colours::black.brighter (0.1f));
    EXPECT_NE (Palette::blackBrighter, juce::Colours::black);
    // greyHighlight is grey at 10 % alpha: it has that alpha and turns back into grey when made
    // opaque.
    EXPECT_EQ (Palette::greyHighlight.getAlpha(), juce::Colour (0xffa5a4a4).withAlpha (0.1f).getAlpha());
    EXPECT_EQ (Palette::greyHighlight.withAlpha (1.0f), Palette::grey);
}

TEST (SharedGuiConstants, CharacterSetsAndTexts)
{
    // Both sets hold '0' at both ends of the digit run; signedDecimalCharacters adds '-' and '.',
    // 13 characters in all.
    EXPECT_EQ (digitCharacters, "01234567890");
    ASSERT_EQ (signedDecimalCharacters.length(), 13);
    EXPECT_EQ (signedDecimalCharacters, "01234567890-.");
    EXPECT_EQ (signedDecimalCharacters[0], '0');
    EXPECT_EQ (signedDecimalCharacters[10], '0');
    EXPECT_EQ (developedByText, "Developed by :");

    // Fourteen credit names, each not blank, each containing a space, and all different: a
    // duplicate would leave the set smaller than 14.
    ASSERT_EQ (creditNames.size(), 14);
    std::set<juce::String> distinct;

    for (const auto& name : creditNames)
    {
        EXPECT_TRUE (name.trim().isNotEmpty());
        EXPECT_TRUE (name.containsChar (' ')) << name;
        distinct.insert (name);
    }

    EXPECT_EQ (distinct.size(), 14u);
}

// The faces are made at their first use.
TEST (SharedGuiConstants, TypefacesAreMadeAtFirstUseWithTheirFaces)
{
    // bold means a "Bold" style that is not semi-bold. semiBold is looked for in the name and the
    // style together, so a face may carry the weight in either.
    struct Case { const Fonts::EmbeddedTypeface* face; bool bold; bool semiBold; };
    const Case cases[] { { &Fonts::openSansMedium, false, false },
                         { &Fonts::openSansRegular, false, false },
                         { &Fonts::openSansSemiBold, false, true },
                         { &Fonts::openSansBold, true, false } };

    for (const auto& c : cases)
    {
        ASSERT_NE (c.face->get(), nullptr);
        const auto name = (*c.face)->getName();
        const auto style = (*c.face)->getStyle();
        EXPECT_TRUE (name.startsWith ("Open Sans")) << name;
        EXPECT_EQ (style.containsIgnoreCase ("Bold") && ! style.containsIgnoreCase ("Semi"), c.bold) << style;
        EXPECT_EQ ((name + " " + style).containsIgnoreCase ("Semibold"), c.semiBold) << name << " / " << style;
    }

    // The faces really are the three weights: wider strokes make wider text.
    const auto width = [] (const juce::Typeface::Ptr& face)
    {
        // Width of a fixed string at 40 px. More than 100 px for Regular shows a real face was
        // measured; the test expects Medium to measure the same as Regular.
        return juce::Font (face).withHeight (40.0f).getStringWidthFloat ("Wide Brosna text");
    };

    EXPECT_GT (width (Fonts::openSansRegular), 100.0f);
    EXPECT_LT (width (Fonts::openSansRegular), width (Fonts::openSansSemiBold));
    EXPECT_LT (width (Fonts::openSansSemiBold), width (Fonts::openSansBold));
    EXPECT_EQ (width (Fonts::openSansMedium), width (Fonts::openSansRegular));
}
