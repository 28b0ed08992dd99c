/*
 * Checks the settings strip: its layout, captions, value texts and paint when built alone, and,
 * inside a shown editor, how its knobs, oversampling toggles and meter follow the processor's
 * parameters. The SettingsStrip fixture builds a standalone strip over the fixture's processor
 * with an empty editor type, and openEditor gives a full editor with the strip shown for the tests
 * that need bindings and mouse input. A parameter change reaches the shown controls only when a
 * test calls the editor's timerCallback, so tests set a value, tick, then read toggle states or
 * pixels. HostValues records what one parameter reports to the host.
 */
#include "EditorParts.h"
#include "SettingsPanelDistortion.h"
#include "SharedConstants.h"
#include "ZemplarBrosnaQXAudioProcessor.h"

#include <vector>

namespace
{
// The strip only stores its editor; an empty stand-in is enough for the strip on its own.
struct TestEditor
{
};

using Strip = Tovrik::Zemplar::Settings::Panel::Distortion<ZemplarBrosnaQXAudioProcessor, TestEditor>;
using GuiTest::settingsPanelOf;
using GuiTest::TickedEditor;

// Reads the states in the order of oversamplingToggles, so index 0 is the "OFF" toggle and 3 the
// "8x" one, as LabelsAndToggleCaptions pins; tests compare the result with one-hot vectors.
std::vector<bool> toggleStates (const GuiTest::SettingsPanel& strip)
{
    std::vector<bool> states;

    for (auto& toggle : strip.oversamplingToggles)
        states.push_back (toggle->button->getToggleState());

    return states;
}

// Opaque meter pixels (lit segments) in a render of the strip.
int litMeterPixels (GuiTest::SettingsPanel& strip)
{
    // Scans only the meter's bounds in the strip's render and counts pixels whose green channel is
    // above 120: the green (0xbe) and yellow (0xd4) segment colours pass, while a pixel of the red
    // segment colour (green 0x20) does not.
    const auto image = GuiTest::render (strip);
    const auto area = strip.meter->getBounds();
    int lit = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y).getGreen() > 120)
                ++lit;

    return lit;
}

// The strip on its own, and inside the editor (shown) for what the editor binds and feeds.
class SettingsStrip : public GuiTest::EditorFixture
{
protected:
    // Sets settingsVisible before the editor is built, so the editor's strip starts shown, as the
    // knob and toggle tests need in order to reach it with the mouse.
    std::unique_ptr<TickedEditor> openEditor()
    {
        processor.settingsVisible = true;
        return std::make_unique<TickedEditor> (processor);
    }

    // Declared before strip, so it is constructed first: strip is initialised with a reference to
    // it, and processor comes from the fixture base, built before either.
    TestEditor editor;
    Strip strip { processor, editor };
};

// Records every value the host is told about for one parameter.
struct HostValues : juce::AudioProcessorParameter::Listener
{
    // Adds itself in the constructor and removes itself in the destructor, so an instance must not
    // outlive the parameter it watches; in the tests it is a local, gone before the fixture's
    // processor.
    explicit HostValues (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    ~HostValues() override { parameter.removeListener (this); }
    // Gesture calls are ignored, so values holds only the normalised values sent, in arrival
    // order.
    void parameterValueChanged (int, float value) override { values.push_back (value); }
    void parameterGestureChanged (int, bool) override {}

    juce::AudioProcessorParameter& parameter;
    std::vector<float> values;
};
} // namespace

TEST_F (SettingsStrip, ChildrenSitAtTheirDesignRectangles)
{
    // 650 x 31 is the size the design rectangles assume: each child starts at y = 1 and is 30
    // high, ending at the strip's bottom edge, 31.
    strip.setBounds (0, 0, 650, 31);
    EXPECT_EQ (strip.getName(), "FXSETTINGS");

    EXPECT_EQ (strip.inputLabel->getBounds(), juce::Rectangle<int> (5, 1, 38, 30));
    EXPECT_EQ (strip.inputKnob->getBounds(), juce::Rectangle<int> (43, 1, 30, 30));
    EXPECT_EQ (strip.meter->getBounds(), juce::Rectangle<int> (83, 1, 58, 30));
    EXPECT_EQ (strip.ovLabel_->getBounds(), juce::Rectangle<int> (220, 1, 90, 30));

    // Toggles step 30 pixels from x = 310, so i = 3 gives 400..430; each button fills its toggle
    // from local (0, 0), so the toggle's bounds are the click target.
    for (int i = 0; i < 4; ++i)
    {
        auto& toggle = *strip.oversamplingToggles[(size_t) i];
        EXPECT_EQ (toggle.getBounds(), juce::Rectangle<int> (310 + 30 * i, 1, 30, 30));
        EXPECT_EQ (toggle.button->getBounds(), juce::Rectangle<int> (0, 0, 30, 30));
    }

    // The right-hand group reads DRY at 550, the knob at 585, WET at 620; the wet label ends at
    // 650, the strip's right edge.
    EXPECT_EQ (strip.wetLabel->getBounds(), juce::Rectangle<int> (620, 1, 30, 30));
    EXPECT_EQ (strip.dryWetKnob->getBounds(), juce::Rectangle<int> (585, 1, 30, 30));
    EXPECT_EQ (strip.dryLabel->getBounds(), juce::Rectangle<int> (550, 1, 30, 30));

    // Back to front: knobs, toggles, meter, then the labels.
    const juce::Component* expectedOrder[] = { strip.inputKnob.get(), strip.dryWetKnob.get(),
                                               strip.oversamplingToggles[0].get(), strip.oversamplingToggles[1].get(),
                                               strip.oversamplingToggles[2].get(), strip.oversamplingToggles[3].get(),
                                               strip.meter.get(), strip.inputLabel.get(), strip.ovLabel_.get(),
                                               strip.dryLabel.get(), strip.wetLabel.get() };
    // Eleven children: 2 knobs, 4 toggles, the meter and 4 labels. Child 0 is painted first, so
    // the labels are painted last.
    ASSERT_EQ (strip.getNumChildComponents(), 11);

    for (int i = 0; i < 11; ++i)
    {
        EXPECT_EQ (strip.getChildComponent (i), expectedOrder[i]) << i;
        EXPECT_TRUE (strip.getChildComponent (i)->isVisible()) << i;
    }
}

TEST_F (SettingsStrip, LabelsAndToggleCaptions)
{
    EXPECT_EQ (strip.inputLabel->getText(), "INPUT");
    EXPECT_EQ (strip.ovLabel_->getText(), "OVERSAMPLING");
    EXPECT_EQ (strip.ovLabel_->getName(), "ovLabel_");
    EXPECT_EQ (strip.dryLabel->getText(), "DRY");
    EXPECT_EQ (strip.wetLabel->getText(), "WET");
    EXPECT_TRUE (strip.inputLabel->getName().isEmpty());
    EXPECT_TRUE (strip.wetLabel->getName().isEmpty());

    // Captions in toggle order. All four buttons share radio group 9435 and toggle themselves when
    // clicked, yet ClickOnFourXWhileTwoXIsOn shows the group clears no sibling, since each button
    // sits in its own toggle.
    const char* const captions[] = { "OFF", "2x", "4x", "8x" };

    for (int i = 0; i < 4; ++i)
    {
        auto& button = *strip.oversamplingToggles[(size_t) i]->button;
        EXPECT_EQ (button.getButtonText(), captions[i]);
        EXPECT_EQ (button.getRadioGroupId(), 9435);
        EXPECT_TRUE (button.getClickingTogglesState());
    }
}

TEST_F (SettingsStrip, PaintsTranslucentBlack)
{
    strip.setBounds (0, 0, 650, 31);
    // Rendered over white so the strip's alpha shows: 70 % black leaves 30 % of 255, 76.5, which
    // rounds to 0x4d. It is checked within 2 per channel at (180, 15), between the meter's end at
    // 141 and the label at 220.
    const auto image = GuiTest::renderOn (strip, juce::Colours::white);
    // Between the controls: 70 % black over white.
    EXPECT_TRUE (GuiTest::near (image.getPixelAt (180, 15), juce::Colour (0xff4d4d4d), 2))
        << image.getPixelAt (180, 15).toDisplayString (true);
}

TEST_F (SettingsStrip, InputValueText)
{
    struct Case { float value; const char* text; };
    // The expected texts fit 20·log10(2·value): 0.5 gives a gain of 1, +0.00 dB; 0.75 gives 1.5,
    // +3.52 dB; 0.25 gives 0.5, -6.02 dB. 0.000005 would be about -94 dB, yet it still reads "-INF
    // dB", so very small values fall to the infinite text.
    const Case cases[] = { { 0.5f, "+0.00 dB" }, { 1.0f, "+6.02 dB" }, { 0.25f, "-6.02 dB" }, { 0.0f, "-INF dB" },
                           { 0.000005f, "-INF dB" }, { 0.000001f, "-INF dB" }, { 0.75f, "+3.52 dB" } };

    for (const auto& c : cases)
        EXPECT_EQ (Tovrik::Zemplar::Settings::inputValueText (c.value), juce::String (c.text)) << c.value;

    // The minus is the plain hyphen-minus character.
    EXPECT_EQ (Tovrik::Zemplar::Settings::inputValueText (0.25f)[0], (juce::juce_wchar) 0x2d);
    // Checking the first character pins the sign for both a finite negative level and the "-INF"
    // text.
    EXPECT_EQ (Tovrik::Zemplar::Settings::inputValueText (0.0f)[0], (juce::juce_wchar) 0x2d);

    // The knob's popup shows it.
    EXPECT_EQ (strip.inputKnob->getTextFromValue (0.25), "-6.02 dB");
}

TEST_F (SettingsStrip, DryWetValueText)
{
    struct Case { float value; const char* text; };
    // Dry is (1 - value) and Wet is value, as percentages: 0.25 gives Dry 75 % and Wet 25 %.
    const Case cases[] = { { 1.0f, "Dry =0%, Wet =100%" }, { 0.5f, "Dry =50%, Wet =50%" },
                           { 0.0f, "Dry =100%, Wet =0%" }, { 0.25f, "Dry =75%, Wet =25%" } };

    for (const auto& c : cases)
        EXPECT_EQ (Tovrik::Zemplar::Settings::dryWetValueText (c.value), juce::String (c.text)) << c.value;

    // getTextFromValue on the knob yields the same text, so the popup and the function agree.
    EXPECT_EQ (strip.dryWetKnob->getTextFromValue (0.25), "Dry =75%, Wet =25%");
}

TEST_F (SettingsStrip, KnobsStartFromTheParametersWithTheirPopupsOnTheDesktop)
{
    *processor.inputVol = 0.3f;
    *processor.dryWet = 0.6f;
    // The parameters are set before openEditor, so the knob values come from the editor's
    // construction, not from a timer tick.
    const auto editorWindow = openEditor();
    auto& fresh = settingsPanelOf (*editorWindow);
    EXPECT_NEAR (fresh.inputKnob->getValue(), 0.3, 1e-9);
    EXPECT_NEAR (fresh.dryWetKnob->getValue(), 0.6, 1e-9);

    for (auto* knob : { fresh.inputKnob.get(), fresh.dryWetKnob.get() })
    {
        EXPECT_TRUE (knob->isDoubleClickReturnEnabled());
        EXPECT_EQ (knob->getTextBoxPosition(), juce::Slider::NoTextBox);
    }

    // Double-click return values: input 0.5, which reads "+0.00 dB", and dry/wet 1.0, fully wet.
    EXPECT_EQ (fresh.inputKnob->getDoubleClickReturnValue(), 0.5);
    EXPECT_EQ (fresh.dryWetKnob->getDoubleClickReturnValue(), 1.0);

    // Under the mouse each knob shows its value popup as a window of its own on the desktop,
    // outside the editor, so the strip's scale and bounds neither shrink nor clip it.
    GuiTest::OnDesktop desktop (*editorWindow);

    // Each knob is hovered in turn. Its popup must exist on the desktop with no parent, be visible
    // and draw at least one opaque pixel, so an empty popup fails.
    for (auto* knob : { fresh.inputKnob.get(), fresh.dryWetKnob.get() })
    {
        desktop.moveMouseTo (GuiTest::centreIn (*editorWindow, *knob));
        auto* popup = knob->getCurrentPopupDisplay();
        ASSERT_NE (popup, nullptr);
        EXPECT_TRUE (popup->isOnDesktop());
        EXPECT_EQ (popup->getParentComponent(), nullptr);
        EXPECT_TRUE (popup->isVisible());
        EXPECT_GT (GuiTest::countPixels (GuiTest::render (*popup), GuiTest::isOpaque), 0);
    }

    // Moves the pointer off the editor before the desktop helper and the editor go out of scope.
    desktop.moveMouseAway();
}

TEST_F (SettingsStrip, AltClickReturnsKnobsToTheirDoubleClickValues)
{
    *processor.inputVol = 0.9f;
    *processor.dryWet = 0.2f;
    const auto editorWindow = openEditor();
    auto& shown = settingsPanelOf (*editorWindow);

    GuiTest::OnDesktop desktop (*editorWindow);
    // Alt-clicks at the knob's centre in editor coordinates. The checks then read the processor's
    // parameters, so the reset has to travel through the binding, not only move the slider.
    const auto altClick = [&] (juce::Component& knob) { desktop.altClickAt (GuiTest::centreIn (*editorWindow, knob)); };

    altClick (*shown.inputKnob);
    EXPECT_FLOAT_EQ (processor.inputVol->get(), 0.5f);
    // 0.5 is the input knob's return value, shown as "+0.00 dB" by inputValueText.
    EXPECT_EQ (shown.inputKnob->getTextFromValue (shown.inputKnob->getValue()), "+0.00 dB");

    altClick (*shown.dryWetKnob);
    EXPECT_FLOAT_EQ (processor.dryWet->get(), 1.0f);
    desktop.moveMouseAway();
}

TEST_F (SettingsStrip, ClickOnFourXWhileTwoXIsOn)
{
    const auto editorWindow = openEditor();
    auto& shown = settingsPanelOf (*editorWindow);
    // Moves oversampling to choice 1 ("2x") through the host path; convertTo0to1 turns the index
    // into a normalised value. The tick then copies it to the toggles and clears
    // controlsNeedRefresh, the flag the later click must set again.
    processor.oversampling->setValueNotifyingHost (processor.oversampling->convertTo0to1 (1.0f));
    editorWindow->timerCallback();
    ASSERT_EQ (toggleStates (shown), (std::vector<bool> { false, true, false, false }));
    ASSERT_FALSE (processor.controlsNeedRefresh.load());

    std::vector<int> handlers;

    for (int i = 0; i < 4; ++i)
    {
        auto& button = *shown.oversamplingToggles[(size_t) i]->button;
        // Wraps each bound handler. The editor's onClick is copied into the lambda before it is
        // replaced, so the original still runs after the index is recorded; capturing
        // button.onClick by reference would call the wrapper itself.
        button.onClick = [&handlers, i, bound = button.onClick] { handlers.push_back (i); bound(); };
    }

    // Created after the setup change to index 1, so it sees only what the click sends.
    HostValues host (*processor.oversampling);
    GuiTest::OnDesktop desktop (*editorWindow);
    const auto fourX = GuiTest::centreIn (*editorWindow, *shown.oversamplingToggles[2]->button);
    GuiTest::click (desktop, fourX);

    // Each button sits in its own toggle, so the framework's radio group finds no sibling to turn
    // off: only the clicked toggle's handler runs, and only choice 2 reaches the parameter.
    EXPECT_EQ (handlers, (std::vector<int> { 2 }));
    // Exactly one value: the normalised form of choice 2.
    ASSERT_EQ (host.values.size(), 1u);
    EXPECT_FLOAT_EQ (host.values[0], processor.oversampling->convertTo0to1 (2.0f));
    EXPECT_EQ (processor.oversampling->getIndex(), 2);
    EXPECT_TRUE (processor.controlsNeedRefresh.load());

    // The editor's next tick leaves "4x" alone on.
    editorWindow->timerCallback();
    EXPECT_EQ (toggleStates (shown), (std::vector<bool> { false, false, true, false }));

    // A click on the toggle that is already on assigns its own choice again: nothing is sent.
    desktop.pressMouseAt (fourX);
    desktop.releaseMouseAt (fourX);
    EXPECT_EQ (handlers, (std::vector<int> { 2, 2 }));
    EXPECT_EQ (host.values.size(), 1u);
    EXPECT_EQ (toggleStates (shown), (std::vector<bool> { false, false, true, false }));
    desktop.moveMouseAway();
}

TEST_F (SettingsStrip, HostChangeOfOversamplingShowsAtTheNextRefresh)
{
    const auto editorWindow = openEditor();
    auto& shown = settingsPanelOf (*editorWindow);
    ASSERT_EQ (toggleStates (shown), (std::vector<bool> { true, false, false, false }));
    ASSERT_FALSE (processor.controlsNeedRefresh.load());

    // Normalised 1.0 is the last of the four choices. The input change rides on the same refresh.
    processor.oversampling->setValueNotifyingHost (1.0f); // index 3
    processor.inputVol->setValueNotifyingHost (0.8f);
    EXPECT_TRUE (processor.controlsNeedRefresh.load());
    // Until the editor ticks, the toggles keep showing the old choice, even though the flag is
    // set.
    EXPECT_EQ (toggleStates (shown), (std::vector<bool> { true, false, false, false }));

    editorWindow->timerCallback();
    EXPECT_EQ (toggleStates (shown), (std::vector<bool> { false, false, false, true }));
    EXPECT_NEAR (shown.inputKnob->getValue(), 0.8, 0.001);

    // Drawn: the "8x" bar orange, the others dark.
    const auto image = GuiTest::renderOn (shown, juce::Colours::black);

    for (int i = 0; i < 4; ++i)
    {
        // Samples each toggle's centre column, x = 310 + 30·i + 15, at strip row 1 + 21 = 22. Row
        // 21 inside a toggle lies in its bar (1, 20, 28, 2), as
        // ToggleBarAndCaptionFollowStateAndMouse pins. Only the 8x bar should be accentOrange; the
        // rest match grey.darker (1.0f).
        const auto bar = image.getPixelAt (310 + 30 * i + 15, 1 + 21);
        EXPECT_TRUE (GuiTest::near (bar, i == 3 ? Palette::accentOrange : Palette::grey.darker (1.0f), 2))
            << i << " " << bar.toDisplayString (true);
    }
}

TEST_F (SettingsStrip, MeterIsDarkWhileTheEffectIsOff)
{
    const auto editorWindow = openEditor();
    auto& shown = settingsPanelOf (*editorWindow);
    // A peak of 0.8 in the preamp gives the meter something to show. The level stays the same for
    // both ticks, so only onBypass differs between them.
    processor.preamp.inputPeakLevel = 0.8f;

    *processor.onBypass = true;
    editorWindow->timerCallback();
    EXPECT_GT (litMeterPixels (shown), 0);

    *processor.onBypass = false;
    editorWindow->timerCallback();
    EXPECT_EQ (litMeterPixels (shown), 0);

    // Level 0 leaves only the faint outline.
    const auto image = GuiTest::render (shown);
    const auto area = shown.meter->getBounds();
    // The backdrop is taken one pixel in from the meter's top-left corner. Every meter pixel's
    // alpha must stay within 25 of it, so no segment may be filled at level 0.
    const auto backdrop = image.getPixelAt (area.getX() + 1, area.getY() + 1);

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            ASSERT_LT (std::abs ((int) image.getPixelAt (x, y).getAlpha() - (int) backdrop.getAlpha()), 25) << x << "," << y;
}

TEST_F (SettingsStrip, ToggleBarAndCaptionFollowStateAndMouse)
{
    // A toggle built alone over the processor, outside any strip, so its drawing can be checked at
    // its own 30 x 30 size.
    Tovrik::Control::Toggle<ZemplarBrosnaQXAudioProcessor> toggle (processor);
    toggle.setBounds (0, 0, 30, 30);
    toggle.button->setButtonText ("4x");
    EXPECT_EQ (toggle.button->getBounds(), juce::Rectangle<int> (0, 0, 30, 30));

    // For a 30 px button the look-and-feel font is 15 px Open Sans semi-bold, with 0.01 extra
    // kerning.
    const auto font = toggle.lookAndFeel.getTextButtonFont (*toggle.button, 30);
    EXPECT_FLOAT_EQ (font.getHeight(), 15.0f);
    EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), 0.01f);
    EXPECT_EQ (font.getTypefacePtr(), Fonts::openSansSemiBold);

    // Returns the highest blue value in rows 8..17, the caption band. The bar rows 20 and 21 lie
    // below it, so only caption ink counts.
    const auto brightest = [] (const juce::Image& image)
    {
        int best = 0;

        for (int y = 8; y < 18; ++y)
            for (int x = 0; x < 30; ++x)
                best = juce::jmax (best, (int) image.getPixelAt (x, y).getBlue());

        return best;
    };

    toggle.button->setToggleState (true, juce::dontSendNotification);
    auto image = GuiTest::renderOn (toggle, juce::Colours::black);
    // The bar (1, 20, 28, 2), nothing below it or in the 2 px above it.
    EXPECT_EQ (GuiTest::boundsOfPixels (image, [] (juce::Colour c) { return GuiTest::near (c, Palette::accentOrange, 2); }),
               juce::Rectangle<int> (1, 20, 28, 2));
    // Nothing brighter than 0.05 reaches past row 21, so nothing is drawn below the bar.
    EXPECT_EQ (GuiTest::boundsOfPixels (image, [] (juce::Colour c) { return c.getBrightness() > 0.05f; }).getBottom(), 22);
    // The caption stays inside (0, 8, 30, 10).
    const auto caption = GuiTest::boundsOfPixels (image, [] (juce::Colour c) { return c.getBlue() > 60; });
    EXPECT_TRUE (juce::Rectangle<int> (0, 8, 30, 10).contains (caption)) << caption.toString();
    // On and idle, the caption's blue is grey's own 0xa4, within 3. Hovered it reaches 255;
    // pressed it drops to grey.darker (0.5f); after release and leave it is back to grey.
    EXPECT_NEAR (brightest (image), Palette::grey.getBlue(), 3);

    GuiTest::OnDesktop desktop (toggle);
    desktop.moveMouseTo ({ 15.0f, 12.0f });
    EXPECT_EQ (brightest (GuiTest::renderOn (toggle, juce::Colours::black)), 255);
    desktop.pressMouseAt ({ 15.0f, 12.0f });
    EXPECT_NEAR (brightest (GuiTest::renderOn (toggle, juce::Colours::black)), Palette::grey.darker (0.5f).getBlue(), 3);
    desktop.releaseMouseAt ({ 15.0f, 12.0f });
    desktop.moveMouseAway();
    EXPECT_NEAR (brightest (GuiTest::renderOn (toggle, juce::Colours::black)), Palette::grey.getBlue(), 3);
}
