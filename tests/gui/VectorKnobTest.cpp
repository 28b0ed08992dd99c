/*
 * Tests Tovrik::Knob, a rotary slider with its own look-and-feel member. Each test renders a 30 x
 * 30 knob onto black and measures pixels around the centre (15, 15). greyShare turns a pixel into
 * its share of Palette::grey, read from the red channel. distanceFromCentre and onCircle convert
 * between pixel positions and a radius plus a clockwise angle from 12 o'clock. pointerAngle
 * locates the pointer as the darkness-weighted centroid of the disc. The mouse tests put the knob
 * on the desktop to drive hover and drag.
 */
#include "GuiTestSupport.h"
#include "SharedConstants.h"
#include "TovrikVectorKnob.h"

#include <cmath>

namespace
{
class VectorKnob : public GuiTest::Fixture
{
};

constexpr float centre = 15.0f;

float distanceFromCentre (int x, int y)
{
    // Measures from the pixel's centre, which is why 0.5 is added. For example, pixel (15, 15) is
    // about 0.71 from the centre.
    return std::hypot ((float) x + 0.5f - centre, (float) y + 0.5f - centre);
}

// Share of the grey the pixel shows over black (1 = full grey).
float greyShare (juce::Colour c)
{
    // Reads red alone, so it assumes the drawn colours keep their channels in proportion to grey
    // over black.
    return (float) c.getRed() / (float) Palette::grey.getRed();
}

// The direction (degrees clockwise from 12 o'clock) of the dark pointer inside the disc.
float pointerAngle (const juce::Image& image)
{
    // Only pixels within radius 7.5 count, well inside the 9-pixel disc. The uniformly grey disc
    // adds zero darkness, so only the pointer pulls the centroid.
    double sx = 0.0, sy = 0.0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (distanceFromCentre (x, y) <= 7.5f)
            {
                const double darkness = 1.0 - (double) greyShare (image.getPixelAt (x, y));
                sx += darkness * ((double) x + 0.5 - centre);
                sy += darkness * ((double) y + 0.5 - centre);
            }

    // atan2 (sx, -sy) measures clockwise from up because y grows downwards. A centroid straight
    // above the centre gives 0, and one to the right gives 90.
    return (float) juce::radiansToDegrees (std::atan2 (sx, -sy));
}

juce::Image renderKnob (Tovrik::Knob& knob)
{
    return GuiTest::renderOn (knob, juce::Colours::black);
}

// A point on a circle around the knob's centre, at an angle clockwise from 12 o'clock.
juce::Point<int> onCircle (float radius, float degrees)
{
    const float a = juce::degreesToRadians (degrees);
    // Sine gives the x offset and minus cosine the y offset, so 0 degrees points straight up;
    // onCircle (13, 0) is (15, 2).
    return { (int) std::floor (centre + radius * std::sin (a)), (int) std::floor (centre - radius * std::cos (a)) };
}
} // namespace

TEST_F (VectorKnob, IsAZeroToOneRotaryWithoutTextBox)
{
    Tovrik::Knob knob;
    EXPECT_EQ (knob.getSliderStyle(), juce::Slider::RotaryVerticalDrag);
    EXPECT_EQ (knob.getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_EQ (knob.getMinimum(), 0.0);
    EXPECT_EQ (knob.getMaximum(), 1.0);
    // An interval of 0.001 gives a thousand steps across 0 to 1.
    EXPECT_DOUBLE_EQ (knob.getInterval(), 0.001);
    EXPECT_EQ (&knob.getLookAndFeel(), &knob.lookAndFeel);
    EXPECT_FALSE (knob.lookAndFeel.dragging);
    EXPECT_FALSE (knob.lookAndFeel.reversed);
    // The rotary angles stay at the framework's 1.2 pi .. 2.8 pi (-144 to +144 degrees).
    EXPECT_FLOAT_EQ (knob.getRotaryParameters().startAngleRadians, 1.2f * juce::MathConstants<float>::pi);
    EXPECT_FLOAT_EQ (knob.getRotaryParameters().endAngleRadians, 2.8f * juce::MathConstants<float>::pi);
}

TEST_F (VectorKnob, ThirtyPixelKnobHasDiscOfNineAndRingOfThirteen)
{
    Tovrik::Knob knob;
    knob.setBounds (0, 0, 30, 30);
    // At value 1 every ring arc is lit, so the ring's full extent can be measured.
    knob.setValue (1.0, juce::dontSendNotification);
    const auto image = renderKnob (knob);

    // Disc: fully covered pixels span 6..23 (radius 9 around 15, 15); the ring lies outside it.
    const auto disc = GuiTest::boundsOfPixels (image, [] (juce::Colour c) { return greyShare (c) > 0.9f; });
    const auto inner = juce::Rectangle<int> (6, 6, 18, 18);
    EXPECT_TRUE (disc.contains (inner)) << disc.toString();

    double weightSum = 0.0, radiusSum = 0.0;

    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x)
        {
            const float d = distanceFromCentre (x, y);

            // Beyond radius 10 only the ring is drawn, so the grey-weighted mean distance of those
            // pixels is the ring's radius.
            if (d > 10.0f)
            {
                const double w = greyShare (image.getPixelAt (x, y));
                weightSum += w;
                radiusSum += w * d;
            }

            // The band from 9.6 to 11.4 must stay close to black; this is the gap between disc and
            // ring.
            if (d > 9.6f && d < 11.4f)
            {
                EXPECT_LT (greyShare (image.getPixelAt (x, y)), 0.15f) << "gap between disc and ring at " << x << "," << y;
            }
        }

    ASSERT_GT (weightSum, 0.0);
    EXPECT_NEAR (radiusSum / weightSum, 13.0, 0.3);

    // Ten arcs of +-11.4 degrees around -135..135 in 30 degree steps: lit at 15 degrees, a gap at 0
    // and nothing beyond 146.4 degrees.
    const auto lit = onCircle (13.0f, 15.0f);
    EXPECT_GT (greyShare (image.getPixelAt (lit.x, lit.y)), 0.9f);
    const auto gap = onCircle (13.0f, 0.0f);
    EXPECT_LT (greyShare (image.getPixelAt (gap.x, gap.y)), 0.35f);
    const auto bottom = onCircle (13.0f, 180.0f);
    EXPECT_LT (greyShare (image.getPixelAt (bottom.x, bottom.y)), 0.05f);
}

TEST_F (VectorKnob, PointerAndRingFollowTheValue)
{
    struct Case { double value; float angle; float ringAlpha; };
    // Values 0, 0.5 and 1 map to -144, 0 and +144 degrees. The ring alpha rises linearly from
    // 0.333 to 1, so 0.5 gives the midpoint 0.6665.
    const Case cases[] = { { 0.0, -144.0f, 0.333f }, { 0.5, 0.0f, 0.6665f }, { 1.0, 144.0f, 1.0f } };

    for (const auto& c : cases)
    {
        Tovrik::Knob knob;
        knob.setBounds (0, 0, 30, 30);
        knob.setValue (c.value, juce::dontSendNotification);
        const auto image = renderKnob (knob);

        EXPECT_NEAR (pointerAngle (image), c.angle, 4.0f) << "value " << c.value;

        // The brightest ring pixel is fully covered, so it shows the ring's alpha over black.
        float brightest = 0.0f;

        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 30; ++x)
                if (distanceFromCentre (x, y) > 11.0f)
                    brightest = juce::jmax (brightest, greyShare (image.getPixelAt (x, y)));

        EXPECT_NEAR (brightest, c.ringAlpha, 0.02f) << "value " << c.value;
    }
}

TEST_F (VectorKnob, ReversedRingIsBrightestAtTheBottom)
{
    Tovrik::Knob knob;
    knob.setBounds (0, 0, 30, 30);
    // Reversed swaps which value lights this arc. At 15 degrees it shows full grey at value 0 and
    // drops to 0.333 at value 1.
    knob.lookAndFeel.reversed = true;
    knob.setValue (0.0, juce::dontSendNotification);
    const auto lit = onCircle (13.0f, 15.0f);
    EXPECT_NEAR (greyShare (renderKnob (knob).getPixelAt (lit.x, lit.y)), 1.0f, 0.02f);
    knob.setValue (1.0, juce::dontSendNotification);
    EXPECT_NEAR (greyShare (renderKnob (knob).getPixelAt (lit.x, lit.y)), 0.333f, 0.02f);
}

TEST_F (VectorKnob, DiscLightsOnHoverAndThroughADragThatLeaves)
{
    Tovrik::Knob knob;
    knob.setBounds (0, 0, 30, 30);
    knob.setValue (0.5, juce::dontSendNotification);
    // A disc pixel away from the pointer (which points up at 0.5).
    const auto discPixel = [&knob] { return renderKnob (knob).getPixelAt (15, 20); };

    GuiTest::OnDesktop desktop (knob);
    EXPECT_TRUE (GuiTest::near (discPixel(), Palette::grey, 2));

    desktop.moveMouseTo ({ 15.0f, 15.0f });
    ASSERT_TRUE (knob.isMouseOver (false));
    EXPECT_TRUE (GuiTest::near (discPixel(), juce::Colours::white, 2));

    desktop.moveMouseAway();
    EXPECT_TRUE (GuiTest::near (discPixel(), Palette::grey, 2));

    // Press, then drag upwards out of the knob: the pointer is no longer over it, the disc stays lit.
    desktop.moveMouseTo ({ 15.0f, 15.0f });
    desktop.pressMouseAt ({ 15.0f, 15.0f });
    EXPECT_FALSE (knob.lookAndFeel.dragging);
    // A second press at another point acts as the drag. y = -40 lies above the knob, and an upward
    // drag raises the value.
    desktop.pressMouseAt ({ 15.0f, -40.0f });
    EXPECT_TRUE (knob.lookAndFeel.dragging);
    EXPECT_FALSE (knob.isMouseOver (false));
    EXPECT_GT (knob.getValue(), 0.5);
    EXPECT_TRUE (GuiTest::near (discPixel(), juce::Colours::white, 2));

    desktop.releaseMouseAt ({ 15.0f, -40.0f });
    // Releasing ends the drag, and since the mouse is outside the knob, the disc returns to grey.
    EXPECT_FALSE (knob.lookAndFeel.dragging);
    EXPECT_TRUE (GuiTest::near (discPixel(), Palette::grey, 2));
}

TEST_F (VectorKnob, TextBoxEditorTakesSixSignedDecimalCharacters)
{
    Tovrik::Knob knob;
    // The look-and-feel creates the label, and the unique_ptr takes ownership of it.
    std::unique_ptr<juce::Label> label (knob.lookAndFeel.createSliderTextBox (knob));
    ASSERT_NE (dynamic_cast<Tovrik::Knob::LookAndFeel::SliderLabelComp*> (label.get()), nullptr);
    EXPECT_EQ (label->getJustificationType(), juce::Justification (juce::Justification::centred));
    EXPECT_EQ (label->findColour (juce::Label::textColourId), knob.findColour (juce::Slider::textBoxTextColourId));

    label->setBounds (0, 0, 80, 20);
    label->setEditable (true);
    label->showEditor();
    auto* editor = label->getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    editor->setText ({}, false);
    // Letters are dropped and input stops at six characters, so -1a2.3x4567 becomes -12.34.
    editor->insertTextAtCaret ("-1a2.3x4567");
    EXPECT_EQ (editor->getText(), "-12.34");
}
