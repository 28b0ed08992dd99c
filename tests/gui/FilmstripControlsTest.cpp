/*
 * Tests the controls drawn from filmstrips: a knob, a footswitch, a plain four-state button and an
 * image used as an LED. Each control is rendered headlessly and read back by the colour at its
 * centre. Every strip is synthetic, with solid frameColour frames, so the centre pixel gives the
 * index of the frame shown. Magenta rows sit below the last frame, and since magenta's red channel
 * is above every frameColour's, reading one gives -1. Mouse and repaint checks put the component
 * on the desktop through OnDesktop and pump the message loop.
 */
#include "GuiTestSupport.h"
#include "Tovrik4StateButton3PDT.h"
#include "TovrikImage.h"
#include "TovrikKnob10.h"

namespace
{
// Adds nothing to GuiTest::Fixture; it gives the tests their suite name and keeps the GUI side
// alive for each test.
class Filmstrips : public GuiTest::Fixture
{
};

// Counts repaint requests that reach the component's paint.
class CountingImage : public TovrikImage
{
public:
    using TovrikImage::TovrikImage;
    // Incremented on every paint call, so a test can compare counts taken before and after pumping
    // messages.
    int paints = 0;
    void paint (juce::Graphics& g) override
    {
        ++paints;
        // Still draws the frame, so shownFrame reads this component the same as a plain
        // TovrikImage.
        TovrikImage::paint (g);
    }
};

// The plain four-state button is built by nothing in the program; the test builds one to check
// its own frame rule.
class PlainButton : public Tovrik4StateButton
{
public:
    using Tovrik4StateButton::Tovrik4StateButton;
};
} // namespace

TEST_F (Filmstrips, KnobShowsTheCeilingFrameOfItsValue)
{
    TovrikKnob10 knob ("knob");
    knob.setBounds (0, 0, 8, 8);
    // 101 frames of 4 by 4 pixels, indices 0 to 100, plus 3 magenta rows below them.
    knob.setFilmstrip (GuiTest::solidFilmstrip (101, 4, 4, 3), 101);
    knob.setRange (0.0, 1.0, 0.0); // continuous, so values between the popup's steps can be set

    // The frame is the ceiling of value times 100: 0.004 gives 0.4, which goes up to 1. In double
    // arithmetic 0.07 times 100 is just above 7, so it goes up to 8, while 0.0699 gives 6.99 and
    // so 7.
    const std::pair<double, int> cases[] { { 0.0, 0 }, { 1.0, 100 }, { 0.5, 50 }, { 0.004, 1 }, { 0.07, 8 }, { 0.0699, 7 } };

    for (const auto& [value, frame] : cases)
    {
        knob.setValue (value, juce::dontSendNotification);
        EXPECT_EQ (GuiTest::shownFrame (knob, 101), frame) << value;
    }

    // Disabled knobs look the same.
    knob.setEnabled (false);
    knob.setValue (0.5, juce::dontSendNotification);
    const auto image = GuiTest::render (knob);
    // A disabled knob must still be fully opaque at its centre and show frame 50, the same as when
    // enabled.
    EXPECT_EQ (GuiTest::pixel (image, 4, 4).getAlpha(), 255);
    EXPECT_EQ (GuiTest::frameIndexOf (GuiTest::pixel (image, 4, 4), 101), 50);
}

TEST_F (Filmstrips, KnobSettingsAndValueTexts)
{
    TovrikKnob10 knob ("cleanLevel");
    EXPECT_EQ (knob.getName(), "cleanLevel");
    // TovrikKnob10 sets rotary vertical drag, no text box and a step of 0.001 when it is
    // constructed.
    EXPECT_EQ (knob.getSliderStyle(), juce::Slider::RotaryVerticalDrag);
    EXPECT_EQ (knob.getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_EQ (knob.getInterval(), 0.001);

    // The text is the value times ten with trailing zeros dropped: 0.735 reads 7.35 and 1.0 reads
    // 10.
    const std::pair<double, const char*> texts[] { { 1.0, "10" }, { 0.5, "5" }, { 0.735, "7.35" }, { 0.0, "0" } };

    for (const auto& [value, text] : texts)
        EXPECT_EQ (knob.getTextFromValue (value), text) << value;

    // Parsing skips leading plus signs and spaces, reads the number and divides it by ten, so "+
    // 7.5" gives 0.75; the next line shows that letters after the number are ignored.
    EXPECT_DOUBLE_EQ (knob.getValueFromText ("+ 7.5"), 0.75);
    EXPECT_DOUBLE_EQ (knob.getValueFromText ("  3abc"), 0.3);
    knob.setTextValueSuffix (" pts");
    // With a suffix set, the suffix after the number is ignored too, and two plus signs still
    // parse, so 2.5 gives 0.25.
    EXPECT_DOUBLE_EQ (knob.getValueFromText ("++ 2.5 pts"), 0.25);

    TovrikKnob plain ("plain");
    // The base TovrikKnob keeps a continuous range; only the 10 variant sets the 0.001 step.
    EXPECT_EQ (plain.getInterval(), 0.0);
}

TEST_F (Filmstrips, FootswitchFramesFollowStateAndPress)
{
    Tovrik4StateButton3PDT footswitch ("onSwitch_");
    footswitch.setBounds (0, 0, 10, 10);
    // Four 5 by 5 frames plus two extra rows; the centre of the 10 by 10 footswitch is pixel (5,
    // 5).
    footswitch.setFilmstrip (GuiTest::solidFilmstrip (4, 5, 5, 2));

    // state: toggle, button state -> frame; hovering never matters.
    const std::tuple<bool, juce::Button::ButtonState, int> cases[] {
        { false, juce::Button::buttonNormal, 0 }, { false, juce::Button::buttonOver, 0 }, { false, juce::Button::buttonDown, 1 },
        { true, juce::Button::buttonNormal, 2 },  { true, juce::Button::buttonOver, 2 },  { true, juce::Button::buttonDown, 3 },
    };

    for (const auto& [on, state, frame] : cases)
    {
        footswitch.setToggleState (on, juce::dontSendNotification);
        footswitch.setState (state);
        // By the table, the frame is 2 when on plus 1 when down, so on and down together give 3.
        EXPECT_EQ (GuiTest::shownFrame (footswitch, 4), frame) << on << " " << (int) state;
    }

    // Not toggling: always the first frame.
    footswitch.setClickingTogglesState (false);
    // With clicking set not to toggle, even a toggled-on, held-down switch shows frame 0.
    footswitch.setToggleState (true, juce::dontSendNotification);
    footswitch.setState (juce::Button::buttonDown);
    EXPECT_EQ (GuiTest::shownFrame (footswitch, 4), 0);
}

TEST_F (Filmstrips, DisabledFootswitchIsDimmedInItsFrame)
{
    Tovrik4StateButton3PDT footswitch ("channelTypeSwitch_");
    footswitch.setBounds (0, 0, 10, 10);
    footswitch.setFilmstrip (GuiTest::solidFilmstrip (4, 5, 5));
    footswitch.setToggleState (true, juce::dontSendNotification);
    footswitch.setEnabled (false);

    const auto shown = GuiTest::pixel (GuiTest::render (footswitch), 5, 5);
    // A disabled footswitch draws its frame at 40 % opacity, which is 102 of 255, with 2 of slack
    // for round-off. Made opaque again, the colour is still frame 2, for toggled on and not
    // pressed.
    EXPECT_NEAR (shown.getAlpha(), 102, 2);
    EXPECT_TRUE (GuiTest::near (shown.withAlpha ((juce::uint8) 255), GuiTest::frameColour (2), 3));
}

TEST_F (Filmstrips, PlainFourStateButtonUsesHoverFrames)
{
    PlainButton button ("plain");
    button.setBounds (0, 0, 10, 10);
    button.setFilmstrip (GuiTest::solidFilmstrip (4, 5, 5));
    // The frame size comes from the strip: 20 rows over 4 frames give a height of 5, and the width
    // equals the strip's width.
    EXPECT_EQ (button.getFrameHeight(), 5);
    EXPECT_EQ (button.getFrameWidth(), 5);

    // Unlike the footswitch, hovering counts here. Off shows 0 at rest and 1 on hover or press; on
    // shows 3 at rest and 2 on hover or press.
    const std::tuple<bool, juce::Button::ButtonState, int> toggling[] {
        { false, juce::Button::buttonNormal, 0 }, { false, juce::Button::buttonOver, 1 }, { false, juce::Button::buttonDown, 1 },
        { true, juce::Button::buttonOver, 2 },    { true, juce::Button::buttonNormal, 3 }, { true, juce::Button::buttonDown, 2 },
    };

    for (const auto& [on, state, frame] : toggling)
    {
        button.setToggleState (on, juce::dontSendNotification);
        button.setState (state);
        EXPECT_EQ (GuiTest::shownFrame (button, 4), frame) << on << " " << (int) state;
    }

    // The toggle state is still on from the last case, yet with toggling off the frame follows
    // only the button state: 0, 1, 2.
    button.setClickingTogglesState (false);
    const std::pair<juce::Button::ButtonState, int> plain[] { { juce::Button::buttonNormal, 0 }, { juce::Button::buttonOver, 1 },
                                                              { juce::Button::buttonDown, 2 } };

    for (const auto& [state, frame] : plain)
    {
        button.setState (state);
        EXPECT_EQ (GuiTest::shownFrame (button, 4), frame) << (int) state;
    }
}

TEST_F (Filmstrips, ClickingAFootswitchTogglesIt)
{
    Tovrik4StateButton3PDT footswitch ("onSwitch_");
    footswitch.setSize (20, 20);
    footswitch.setFilmstrip (GuiTest::solidFilmstrip (4, 5, 5));
    // Going on the desktop gives the footswitch a peer, which OnDesktop needs to deliver mouse
    // events.
    GuiTest::OnDesktop desktop (footswitch);

    desktop.moveMouseTo ({ 10.0f, 10.0f });
    desktop.pressMouseAt ({ 10.0f, 10.0f });
    // While pressed and still off, the switch shows frame 1.
    EXPECT_EQ (GuiTest::shownFrame (footswitch, 4), 1);
    desktop.releaseMouseAt ({ 10.0f, 10.0f });
    EXPECT_TRUE (footswitch.getToggleState());
    // The release toggled it on and it is no longer down, so it shows frame 2.
    EXPECT_EQ (GuiTest::shownFrame (footswitch, 4), 2);
    desktop.moveMouseAway();
}

TEST_F (Filmstrips, LedRoundsHalvesToEvenAndRepaintsOnlyOnChange)
{
    CountingImage led ("cleanLed_");
    led.setBounds (0, 0, 6, 6);
    // Two 3 by 3 frames plus one extra row, so a value maps onto index 0 or 1.
    led.setFilmstrip (GuiTest::solidFilmstrip (2, 3, 3, 1), 2);

    // The value is rounded half to even and kept in range: 0.5 lands on 0, anything above it on 1,
    // and -3.0 on 0.
    const std::pair<double, int> cases[] { { 0.0, 0 }, { 0.5, 0 }, { 0.5000001, 1 }, { 1.0, 1 }, { -3.0, 0 }, { 0.49, 0 } };

    for (const auto& [value, frame] : cases)
    {
        led.setFrameFromValue (value);
        EXPECT_EQ (GuiTest::shownFrame (led, 2), frame) << value;
    }

    // Repaints are requests to the peer: count them through a desktop window.
    GuiTest::OnDesktop desktop (led);
    // Setting a known frame and pumping first means any pending repaint is already counted in the
    // baseline.
    led.setFrameFromValue (0.0);
    GuiTest::pumpMessages (100);
    const int beforeChange = led.paints;
    led.setFrameFromValue (1.0);
    GuiTest::pumpMessages (100);
    const int afterChange = led.paints;
    EXPECT_GT (afterChange, beforeChange);
    // 0.9 rounds to frame 1, the frame already shown, so neither of these calls should cause a
    // paint.
    led.setFrameFromValue (0.9);
    led.setFrameFromValue (1.0);
    GuiTest::pumpMessages (100);
    EXPECT_EQ (led.paints, afterChange);
}

TEST_F (Filmstrips, ControlsWithoutAnImageDrawNothing)
{
    TovrikKnob knob ("knob");
    Tovrik4StateButton3PDT footswitch ("switch");
    TovrikImage led ("led");

    // With no filmstrip set, each control must render to a fully transparent image.
    for (juce::Component* c : std::initializer_list<juce::Component*> { &knob, &footswitch, &led })
    {
        c->setBounds (0, 0, 8, 8);
        EXPECT_EQ (GuiTest::countPixels (GuiTest::render (*c), GuiTest::isVisible), 0) << c->getName();
    }

    // An empty image with a frame count still draws nothing, even after the LED is given a value.
    knob.setFilmstrip (juce::Image(), 101);
    led.setFilmstrip (juce::Image(), 2);
    led.setFrameFromValue (1.0);
    EXPECT_EQ (GuiTest::countPixels (GuiTest::render (knob), GuiTest::isVisible), 0);
    EXPECT_EQ (GuiTest::countPixels (GuiTest::render (led), GuiTest::isVisible), 0);
}
