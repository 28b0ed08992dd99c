/*
 * Tests the editor's top strip and settings strip against the processor they share: the gear
 * button and settingsVisible, the settings knobs and oversampling toggles bound to their
 * parameters, the input meter, program and preset-name display, scaled layout, and the About box.
 * Each test builds an editor on the fixture's processor and calls timerCallback by hand. As a
 * result, the test only sees a change the processor signals through controlsNeedRefresh,
 * programChanged or presetCompareNeeded after an explicit tick. SetUp and TearDown remove the
 * settings file and reset the preset folder so no stored size, flag or preset carries over between
 * tests. TearDown also closes any modal window a test leaves open.
 */
#include "AboutBox.h"
#include "GuiTestSupport.h"
#include "SharedConstants.h"
#include "ZemplarBrosnaQXAudioProcessorEditor.h"

#include <cmath>
#include <memory>

namespace
{
using Editor = ZemplarBrosnaQXAudioProcessorEditor;
using TopStrip = Tovrik::Zemplar::Panel::Top<ZemplarBrosnaQXAudioProcessor, Editor>;
using SettingsStrip = Tovrik::Zemplar::Settings::Panel::Distortion<ZemplarBrosnaQXAudioProcessor, Editor>;
using AboutWindow = Tovrik::Zemplar::About::DialogWindow;

// The editor's settings file under the user's documents folder; the fixture deletes it before and
// after each test so each editor starts from no stored settings.
juce::File settingsFile()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
        .getChildFile ("Tovrik/Settings/ZemplarBrosnaQX.setting");
}

TopStrip& topOf (Editor& editor)
{
    // A strip that cannot be found among the editor's descendants is recorded as a failure by
    // EXPECT_NE; the caller still gets the dereferenced pointer.
    auto* top = GuiTest::findChild<TopStrip> (editor);
    EXPECT_NE (top, nullptr);
    return *top;
}

SettingsStrip& settingsOf (Editor& editor)
{
    auto* settings = GuiTest::findChild<SettingsStrip> (editor);
    EXPECT_NE (settings, nullptr);
    return *settings;
}

// The number of lit segments a meter shows, read from the centres of its segment outlines.
int litSegments (Tovrik::Meter& meter)
{
    const auto image = GuiTest::render (meter);
    int lit = 0;

    // Only entries 1 to 10 of meterOutlines and meterColours are examined, so entry 0 is never
    // read and the count ranges from 0 to 10.
    for (int i = 1; i <= 10; ++i)
    {
        const auto centre = meterOutlines[i].getBounds().getCentre();

        // A segment counts as lit only when the pixel at its outline centre is near that segment's
        // own colour with tolerance 1; any other shade, such as an unlit one, adds nothing.
        if (GuiTest::near (image.getPixelAt ((int) centre.x, (int) centre.y), meterColours[i], 1))
            ++lit;
    }

    return lit;
}

void setHostValue (juce::RangedAudioParameter& parameter, float plainValue)
{
    // The plain value is mapped into the parameter's 0..1 range first; for a choice parameter with
    // four options, plain 1.0 becomes 1/3 and selects index 1. Notifying the host is what the
    // tests expect to raise the processor's refresh flags.
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (plainValue));
}

class EditorStrips : public GuiTest::Fixture
{
protected:
    void SetUp() override
    {
        // A fresh, existing, empty preset folder is required; the ASSERT stops the test if it
        // cannot be created.
        settingsFile().deleteFile();
        getPresetFolder (false).deleteRecursively();
        ASSERT_TRUE (getPresetFolder (false).createDirectory().wasOk());
    }

    void TearDown() override
    {
        // Modal windows are closed one at a time, pumping messages after each so its exit is
        // handled before the next one is looked up; otherwise an About box or alert from one test
        // would still be modal in the next.
        while (auto* modal = juce::Component::getCurrentlyModalComponent())
        {
            modal->exitModalState (0);
            GuiTest::pumpMessages (20);
        }

        settingsFile().deleteFile();
        getPresetFolder (false).deleteRecursively();
    }

    // Clicks the centre of a descendant of an editor that is on the desktop.
    static void click (GuiTest::OnDesktop& desktop, Editor& editor, juce::Component& target)
    {
        // The target's centre is converted into the editor's space, the space the desktop mouse
        // calls below are given points in.
        const auto centre = editor.getLocalPoint (&target, target.getLocalBounds().getCentre().toFloat());
        desktop.moveMouseTo (centre);
        desktop.pressMouseAt (centre);
        desktop.releaseMouseAt (centre);
    }

    // Held by the fixture so it outlives every editor a test constructs on it.
    ZemplarBrosnaQXAudioProcessor processor;
};
} // namespace

TEST_F (EditorStrips, SettingsStripStartsAsTheStoredFlagSays)
{
    // Each stored value gets a fresh editor, so the constructor alone decides the strip's
    // visibility, while the top strip and gear button are visible in both cases.
    for (const bool shown : { false, true })
    {
        processor.settingsVisible = shown;
        Editor editor (processor);
        auto& settings = settingsOf (editor);
        EXPECT_EQ (settings.getParentComponent(), &editor);
        EXPECT_EQ (settings.isVisible(), shown);
        EXPECT_TRUE (topOf (editor).isVisible());
        EXPECT_TRUE (topOf (editor).gearButton->isVisible());
    }
}

TEST_F (EditorStrips, GearTogglesTheFlagAndTheSettingsStrip)
{
    processor.settingsVisible = false;
    Editor editor (processor);
    GuiTest::OnDesktop desktop (editor);
    auto& settings = settingsOf (editor);

    // Starting hidden, three clicks expect shown, hidden, shown; both the flag and the strip must
    // change at the click itself, with no tick in between.
    for (const bool expected : { true, false, true })
    {
        click (desktop, editor, *topOf (editor).gearButton);
        EXPECT_EQ (processor.settingsVisible.load(), expected);
        EXPECT_EQ (settings.isVisible(), expected);
    }
}

TEST_F (EditorStrips, SettingsControlsStartFromAndAssignTheirParameters)
{
    // The parameters are set before the editor exists, so its controls must take these as their
    // starting values; oversampling at plain 1.0 is the second of the four choices.
    setHostValue (*processor.inputVol, 0.25f);
    setHostValue (*processor.dryWet, 0.6f);
    setHostValue (*processor.oversampling, 1.0f);
    processor.settingsVisible = true;

    Editor editor (processor);
    GuiTest::OnDesktop desktop (editor);
    auto& settings = settingsOf (editor);
    EXPECT_NEAR (settings.inputKnob->getValue(), 0.25, 1e-5);
    EXPECT_NEAR (settings.dryWetKnob->getValue(), 0.6, 1e-5);

    // Exactly one toggle, index 1, is expected on.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (settings.oversamplingToggles[(size_t) i]->button->getToggleState(), i == 1) << i;

    // sendNotificationSync runs the knobs' listeners before returning, so the parameters already
    // hold the new values on the next lines.
    settings.inputKnob->setValue (0.75, juce::sendNotificationSync);
    settings.dryWetKnob->setValue (0.1, juce::sendNotificationSync);
    EXPECT_NEAR (processor.inputVol->get(), 0.75f, 1e-5f);
    EXPECT_NEAR (processor.dryWet->get(), 0.1f, 1e-5f);

    // The order jumps around, including from the last choice to the first, so every click moves
    // away from a different neighbour.
    for (const int choice : { 3, 0, 2, 1 })
    {
        click (desktop, editor, *settings.oversamplingToggles[(size_t) choice]);
        EXPECT_EQ (processor.oversampling->getIndex(), choice);
        // The assignment raises the refresh flag; the next tick leaves the chosen toggle alone on.
        editor.timerCallback();

        for (int i = 0; i < 4; ++i)
            EXPECT_EQ (settings.oversamplingToggles[(size_t) i]->button->getToggleState(), i == choice) << i;
    }
}

TEST_F (EditorStrips, HostChangesReachTheSettingsControlsAtTheNextRefreshingTick)
{
    Editor editor (processor);
    auto& settings = settingsOf (editor);

    for (const int choice : { 3, 1, 0 })
    {
        SCOPED_TRACE (choice);
        // inputVol takes 0.1 * (choice + 1): 0.4 for choice 3, 0.2 for 1 and 0.1 for 0, so every
        // pass changes both parameters.
        setHostValue (*processor.oversampling, (float) choice);
        setHostValue (*processor.inputVol, 0.1f * (float) (choice + 1));
        // ASSERT rather than EXPECT: the rest of the pass tests what the tick does with this flag.
        ASSERT_TRUE (processor.controlsNeedRefresh.load());
        editor.timerCallback();

        EXPECT_FALSE (processor.controlsNeedRefresh.load());
        EXPECT_NEAR (settings.inputKnob->getValue(), 0.1 * (choice + 1), 1e-5);

        for (int i = 0; i < 4; ++i)
            EXPECT_EQ (settings.oversamplingToggles[(size_t) i]->button->getToggleState(), i == choice) << i;
    }

    // Without the flag a tick leaves the controls as they are.
    static_cast<juce::AudioProcessorParameter*> (processor.dryWet)->setValue (0.2f);
    // The dryWet change above went through the base class's setValue, which skips the host
    // notification, and the flag is cleared as well, so the knob must keep the value it showed.
    processor.controlsNeedRefresh = false;
    const double shown = settings.dryWetKnob->getValue();
    editor.timerCallback();
    EXPECT_EQ (settings.dryWetKnob->getValue(), shown);
}

TEST_F (EditorStrips, MeterShowsTheInputPeakOnlyWhileTheEffectIsOn)
{
    Editor editor (processor);
    auto& meter = *settingsOf (editor).meter;

    struct Case { bool on; float peak; int lit; };
    // With the effect on, a peak of 0.65 lights six of the ten segments, 1.0 lights all ten and
    // 0.05 none; with it off the meter shows nothing whatever the peak.
    const Case cases[] { { true, 0.65f, 6 }, { false, 0.65f, 0 }, { false, 1.0f, 0 }, { true, 1.0f, 10 }, { true, 0.05f, 0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.on ? "on " : "off ") + juce::String (c.peak));
        setHostValue (*processor.onBypass, c.on ? 1.0f : 0.0f);
        // The peak is written straight into the preamp's field, so no audio has to run; the tick
        // reads it from there.
        processor.preamp.inputPeakLevel = c.peak;
        editor.timerCallback();
        EXPECT_EQ (litSegments (meter), c.lit);
    }
}

TEST_F (EditorStrips, HostProgramChangeMovesNameAndArrowButNotTheRowButtons)
{
    for (auto name : { "Alpha", "Beta" })
        ASSERT_TRUE (processor.buildStateXml (true).writeTo (getPresetFolder (false).getChildFile (juce::String (name) + ".tbqxp")));

    // Program 0 uses channel 0 with Alpha; program 1 has channel 1 active, with Alpha on channel 0
    // and Beta on channel 1.
    processor.programs[0].presetPath[0] = "Alpha.tbqxp";
    processor.programs[1].activeChannel = 1;
    processor.programs[1].presetPath[0] = "Alpha.tbqxp";
    processor.programs[1].presetPath[1] = "Beta.tbqxp";

    Editor editor (processor);
    auto& top = topOf (editor);
    auto& combo = *top.presetList->presetCombo;
    EXPECT_EQ (combo.getText(), "Alpha");
    ASSERT_FALSE (top.page->copyButton->getToggleState());
    ASSERT_TRUE (top.page->buttons[0]->getToggleState());

    processor.setCurrentProgram (1);
    // The program change only raises the flag; the strip catches up at the tick.
    ASSERT_TRUE (processor.programChanged.load());
    // Nothing follows before the tick.
    EXPECT_EQ (combo.getText(), "Alpha");
    editor.timerCallback();

    EXPECT_FALSE (processor.programChanged.load());
    // A trailing asterisk is stripped, so the check holds whether or not the name is shown as
    // modified after the switch.
    EXPECT_EQ (combo.getText().trimCharactersAtEnd ("*"), "Beta");
    EXPECT_TRUE (top.page->copyButton->getToggleState());
    // The row buttons are not moved by a program change: button 0 stays on and button 1 stays off.
    EXPECT_TRUE (top.page->buttons[0]->getToggleState());
    EXPECT_FALSE (top.page->buttons[1]->getToggleState());

    // Back to the first program: the name and the arrow follow row A again.
    processor.setCurrentProgram (0);
    editor.timerCallback();
    EXPECT_EQ (combo.getText().trimCharactersAtEnd ("*"), "Alpha");
    EXPECT_FALSE (top.page->copyButton->getToggleState());
}

TEST_F (EditorStrips, PresetCompareFlagUpdatesTheModifiedMarkAtTheNextTick)
{
    processor.programs[0].presetPath[0] = "Alpha.tbqxp";
    ASSERT_TRUE (processor.buildStateXml (true).writeTo (getPresetFolder (false).getChildFile ("Alpha.tbqxp")));

    Editor editor (processor);
    auto& combo = *topOf (editor).presetList->presetCombo;
    ASSERT_EQ (combo.getText(), "Alpha");

    // Changed without any flag: the mark waits for the compare flag.
    static_cast<juce::AudioProcessorParameter*> (processor.driveGain)->setValue (0.97f);
    // The program's stored value is set to match the parameter.
    processor.programs[0].values[0][processor.driveGain->getParameterIndex()] = 0.97f;
    processor.presetCompareNeeded = false;
    processor.controlsNeedRefresh = false;
    editor.timerCallback();
    EXPECT_EQ (combo.getText(), "Alpha");

    // With the flag raised, the tick clears it and the name changes to something longer that still
    // begins with "Alpha".
    processor.presetCompareNeeded = true;
    editor.timerCallback();
    EXPECT_FALSE (processor.presetCompareNeeded.load());
    EXPECT_NE (combo.getText(), "Alpha");
    EXPECT_TRUE (combo.getText().startsWith ("Alpha"));
}

TEST_F (EditorStrips, StripsScaleWithTheEditorAndTheTopStripCoversTheSettingsFirstRow)
{
    processor.settingsVisible = true;
    Editor editor (processor);
    editor.setVisible (true);
    auto& top = topOf (editor);
    auto& settings = settingsOf (editor);

    for (const float scale : { 1.0f, 1.5f, 2.0f })
    {
        SCOPED_TRACE (scale);
        // 650 x 530 is the design size, so each pass sets the editor to that size times the scale,
        // for example 975 x 795 at 1.5.
        editor.setSize ((int) (650.0f * scale), (int) (530.0f * scale));

        // Laid out in their designs, scaled by their transforms about the editor's origin.
        EXPECT_EQ (top.getBounds(), juce::Rectangle<int> (0, 0, 650, 30));
        // The settings strip starts at design row 29, inside the 30-row top strip, so the two
        // overlap by one design row whatever the scale.
        EXPECT_EQ (settings.getBounds(), juce::Rectangle<int> (0, 29, 650, 31));
        const auto topArea = editor.getLocalArea (&top, top.getLocalBounds().toFloat());
        const auto settingsArea = editor.getLocalArea (&settings, settings.getLocalBounds().toFloat());
        EXPECT_EQ (topArea, juce::Rectangle<float> (0.0f, 0.0f, 650.0f * scale, 30.0f * scale));
        EXPECT_EQ (settingsArea, juce::Rectangle<float> (0.0f, 29.0f * scale, 650.0f * scale, 31.0f * scale));

        // The top strip lies in front, so the shared row belongs to it.
        EXPECT_GT (editor.getIndexOfChildComponent (&top), editor.getIndexOfChildComponent (&settings));
        // The settings strip's first screen row, which the top strip's last design row also covers.
        const int sharedRow = (int) std::ceil (29.0f * scale);

        for (const int x : { 70, 300, 480 })
        {
            auto* hit = editor.getComponentAt (juce::Point<int> ((int) ((float) x * scale), sharedRow));
            EXPECT_TRUE (hit == &top || top.isParentOf (hit)) << x;
            // Design row 45 lies inside the settings strip only, which spans 29 to 60.
            auto* below = editor.getComponentAt (juce::Point<int> ((int) ((float) x * scale), (int) (45.0f * scale)));
            EXPECT_TRUE (below == &settings || settings.isParentOf (below)) << x;
        }
    }

    // At scale 1.5 the strips cover their scaled areas in the rendered editor: the top strip's
    // opaque black above, the settings strip's translucent black over the image layer below.
    editor.setSize (975, 795);
    // The editor is rendered with and without the settings strip, and the two images are compared
    // pixel by pixel.
    const auto shown = GuiTest::render (editor);
    settings.setVisible (false);
    const auto hidden = GuiTest::render (editor);
    settings.setVisible (true);

    int darkened = 0, changedAbove = 0;

    for (int x = 0; x < 975; x += 3)
    {
        // At 975 x 795 the settings strip spans screen rows 43.5 to 90, so row 70 lies under it
        // alone. Rows 10 and 40 lie under the top strip only, and 95 lies below both. Every third
        // column is sampled, 325 in all, and more than 100 of them must darken by over 0.01.
        if (shown.getPixelAt (x, 70).getBrightness() + 0.01f < hidden.getPixelAt (x, 70).getBrightness())
            ++darkened;

        for (const int y : { 10, 40 })
            if (shown.getPixelAt (x, y) != hidden.getPixelAt (x, y))
                ++changedAbove;
    }

    EXPECT_GT (darkened, 100);
    EXPECT_EQ (changedAbove, 0);
    EXPECT_EQ (shown.getPixelAt (800, 95), hidden.getPixelAt (800, 95)) << "the settings strip reaches below 90 px";
}

TEST_F (EditorStrips, LogoOpensTheAboutBoxWhichAResizeOrTheEditorsEndCloses)
{
    // Both are on the heap so the destruction pass can delete them mid-loop, the desktop wrapper
    // before the editor it was built on.
    auto editor = std::make_unique<Editor> (processor);
    auto desktop = std::make_unique<GuiTest::OnDesktop> (*editor);

    for (const bool byResize : { true, false })
    {
        SCOPED_TRACE (byResize ? "resize" : "destruction");
        click (*desktop, *editor, *topOf (*editor).logoButton);

        // The SafePointer turns null when the window is deleted, which lets the test wait for it
        // to close.
        juce::Component::SafePointer<AboutWindow> window (GuiTest::currentModal<AboutWindow>());
        ASSERT_NE (window, nullptr);
        EXPECT_NE (dynamic_cast<Tovrik::Zemplar::About::Content<Editor>*> (window->getContentComponent()), nullptr);
        // Pumping messages first shows the window does not close by itself.
        GuiTest::pumpMessages (30);
        ASSERT_NE (window, nullptr);

        if (byResize)
        {
            // 780 x 636 is the design size at scale 1.2.
            editor->setSize (780, 636);
        }
        else
        {
            desktop.reset();
            editor.reset();
        }

        // The destruction pass runs second because no editor is left after it.
        EXPECT_TRUE (GuiTest::pumpUntil ([&] { return window == nullptr; }));
        EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
    }
}
