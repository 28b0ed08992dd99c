/*
 * Tests the editor's top strip: layout and scaling, the A/B row buttons with their copy arrow, the
 * preset name, the gear and logo buttons, and a row switch made while an audio block holds the
 * callback lock. Most tests build a TickedEditor over the fixture's processor and reach the strip
 * through topPanelOf. setRow fills stored program rows with distinct values so that a switch or
 * copy shows, and Announcements listens to every processor parameter to count what a switch
 * pushes. Host-side changes reach the strip only after the test calls the editor's timerCallback,
 * and asynchronous results are waited for with GuiTest::pumpUntil.
 */
#include "EditorParts.h"
#include "SharedConstants.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
using GuiTest::TickedEditor;
using GuiTest::topPanelOf;

class TopStrip : public GuiTest::EditorFixture
{
protected:
    void SetUp() override
    {
        // Runs the base setup first, then creates the preset folder so the preset tests can write
        // files into it.
        EditorFixture::SetUp();
        getPresetFolder (false).createDirectory();
    }

    // Writes value into every parameter of one row of one program's stored values. The live
    // parameters are untouched, so a switch or copy is needed before they show it.
    void setRow (int row, float value, int program = 0)
    {
        for (int i = 0; i < ZemplarBrosnaQXAudioProcessor::numParams; ++i)
            processor.programs[program].values[row][i] = value;
    }
};

// Records every value the processor's parameters announce, in order.
struct Announcements : juce::AudioProcessorParameter::Listener
{
    // Listens to every parameter from construction to destruction, so it must not outlive the
    // processor. values keeps (parameter index, normalised value) pairs in arrival order, and
    // valuesOf filters them to one index.
    explicit Announcements (ZemplarBrosnaQXAudioProcessor& p) : processor (p)
    {
        for (auto* parameter : processor.getParameters())
            parameter->addListener (this);
    }

    ~Announcements() override
    {
        for (auto* parameter : processor.getParameters())
            parameter->removeListener (this);
    }

    void parameterValueChanged (int index, float value) override { values.push_back ({ index, value }); }
    void parameterGestureChanged (int, bool) override {}

    std::vector<float> valuesOf (int index) const
    {
        std::vector<float> result;

        for (const auto& [i, v] : values)
            if (i == index)
                result.push_back (v);

        return result;
    }

    ZemplarBrosnaQXAudioProcessor& processor;
    std::vector<std::pair<int, float>> values;
};

TEST_F (TopStrip, ChildrenLieAtTheirDesignRectanglesFromBackToFront)
{
    TickedEditor editor (processor);
    auto& top = topPanelOf (editor);

    EXPECT_EQ (top.getName(), "TOP");
    // Strip bounds in editor units at 650 x 530; the children below are listed back to front.
    EXPECT_EQ (top.getBounds(), juce::Rectangle<int> (0, 0, 650, 30));

    const std::vector<std::pair<juce::Component*, juce::Rectangle<int>>> expected {
        { top.logoButton.get(), { 0, 0, 30, 30 } },
        { top.presetMenu.get(), { 104, 4, 22, 22 } },
        { top.presetList.get(), { 130, 0, 397, 30 } },
        { top.page.get(), { 523, 0, 127, 30 } },
        { top.gearButton.get(), { 620, 0, 30, 30 } },
    };

    ASSERT_EQ (top.getNumChildComponents(), (int) expected.size());

    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (top.getChildComponent ((int) i), expected[i].first) << "child " << i;
        EXPECT_EQ (expected[i].first->getBounds(), expected[i].second) << "child " << i;
        EXPECT_TRUE (expected[i].first->isVisible()) << "child " << i;
    }

    // The page's children, mapped into strip coordinates: A at 523..553, the 12-wide copy arrow at
    // 553..565, B at 565..595.
    auto& page = *top.page;
    EXPECT_EQ (top.getLocalArea (&page, page.buttons[0]->getBounds()), juce::Rectangle<int> (523, 0, 30, 30));
    EXPECT_EQ (top.getLocalArea (&page, page.copyButton->getBounds()), juce::Rectangle<int> (553, 0, 12, 30));
    EXPECT_EQ (top.getLocalArea (&page, page.buttons[1]->getBounds()), juce::Rectangle<int> (565, 0, 30, 30));
    // A is checked by its caption and B by its component name.
    EXPECT_EQ (page.buttons[0]->getButtonText(), "A");
    EXPECT_EQ (page.buttons[1]->getName(), "B");

    auto& list = *top.presetList;
    // The combo fills the list's width; prev and next sit at 367 and 379 inside it, over the
    // combo's right part (379 + 12 = 391, below 397).
    EXPECT_EQ (list.presetCombo->getBounds(), juce::Rectangle<int> (0, 3, 397, 24));
    EXPECT_EQ (list.prevButton->getBounds(), juce::Rectangle<int> (367, 3, 12, 24));
    EXPECT_EQ (list.nextButton->getBounds(), juce::Rectangle<int> (379, 3, 12, 24));
    EXPECT_EQ (top.presetMenu->hamburgerButton->getBounds(), juce::Rectangle<int> (0, 0, 22, 22));
}

TEST_F (TopStrip, FillsBlackAndScalesWithTheEditor)
{
    TickedEditor editor (processor);
    // Twice the 650 x 530 size. The strip keeps its 650 x 30 bounds but covers 1300 x 60 in the
    // editor, so the editor scales its children by a transform rather than by new bounds.
    editor.setSize (1300, 1060);

    auto& top = topPanelOf (editor);
    EXPECT_EQ (top.getBounds(), juce::Rectangle<int> (0, 0, 650, 30));
    EXPECT_EQ (top.getBoundsInParent(), juce::Rectangle<int> (0, 0, 1300, 60));
    EXPECT_EQ (editor.getLocalArea (top.logoButton.get(), top.logoButton->getLocalBounds()),
               juce::Rectangle<int> (0, 0, 60, 60));

    // Between the logo and the menu button nothing but the strip's own black shows.
    const auto image = GuiTest::renderOn (editor, juce::Colours::red);
    // Rendered over red so a transparent spot would show. Editor pixel (160, 30) is strip point
    // (80, 15), between the logo ending at 30 and the menu at 104; (1299, 59) is the scaled
    // strip's last pixel.
    EXPECT_TRUE (GuiTest::near (GuiTest::pixel (image, 160, 30), Palette::black));
    EXPECT_TRUE (GuiTest::near (GuiTest::pixel (image, 1299, 59), Palette::black));
}

TEST_F (TopStrip, HiddenGearIsStillLaidOut)
{
    TickedEditor editor (processor);
    // Built with these options the gear starts hidden, yet setBounds still gives it its rectangle
    // at 620.
    GuiTest::TopPanel top (processor, editor, { false, false, 650, 530 });
    top.setBounds (0, 0, 650, 30);
    EXPECT_FALSE (top.gearButton->isVisible());
    EXPECT_EQ (top.gearButton->getBounds(), juce::Rectangle<int> (620, 0, 30, 30));
}

TEST_F (TopStrip, ButtonsStartFromTheActiveRow)
{
    // activeChannel 1 selects row B, and the copy arrow's toggle state is on with it.
    processor.programs[0].activeChannel = 1;
    TickedEditor editor (processor);
    auto& page = *topPanelOf (editor).page;

    EXPECT_FALSE (page.buttons[0]->getToggleState());
    EXPECT_TRUE (page.buttons[1]->getToggleState());
    EXPECT_TRUE (page.copyButton->getToggleState());
}

TEST_F (TopStrip, ClickOnBWhileAIsOnAppliesAThenB)
{
    processor.prepareToPlay (48000.0, 256);
    setRow (0, 0.25f);
    setRow (1, 0.75f);
    processor.setCurrentProgram (0);

    TickedEditor editor (processor);
    GuiTest::OnDesktop desktop (editor);
    auto& page = *topPanelOf (editor).page;
    ASSERT_TRUE (page.buttons[0]->getToggleState());

    // Both flags are cleared after the editor is built, so the checks below show only what the
    // click set. The listeners attach last, so the editor's start-up pushes are not counted.
    processor.controlsNeedRefresh = false;
    processor.presetCompareNeeded = false;
    Announcements announcements (processor);
    GuiTest::HostReports host (processor);
    GuiTest::click (desktop, GuiTest::centreIn (editor, *page.buttons[1]));

    // The host learns that the program changed, so the project counts as modified.
    EXPECT_GT (host.changes, 0);
    EXPECT_TRUE (host.last.programChanged);
    EXPECT_TRUE (host.last.parameterInfoChanged);

    // Two full pushes: row A again (A's handler runs as A is turned off), then row B.
    EXPECT_EQ (announcements.values.size(), 2u * (size_t) ZemplarBrosnaQXAudioProcessor::numParams);
    // Parameter 3 shows the order of the pushes: 0.25 from row A, then 0.75 from row B.
    EXPECT_EQ (announcements.valuesOf (3), (std::vector<float> { 0.25f, 0.75f }));

    EXPECT_EQ (processor.programs[0].activeChannel.load(), 1);
    // cleanLevel holds row B's 0.75 in its own range, through convertFrom0to1.
    EXPECT_FLOAT_EQ (processor.cleanLevel->get(), processor.cleanLevel->convertFrom0to1 (0.75f));
    EXPECT_FALSE (page.buttons[0]->getToggleState());
    EXPECT_TRUE (page.buttons[1]->getToggleState());
    EXPECT_TRUE (page.copyButton->getToggleState());
    EXPECT_TRUE (processor.controlsNeedRefresh);
    EXPECT_TRUE (processor.presetCompareNeeded);
    EXPECT_TRUE (processor.dspSynced);
    EXPECT_FALSE (processor.isSuspended());

    // The button that is already on applies its row again, once.
    announcements.values.clear();
    // A second click on B gives valuesOf (3) one entry: one push.
    GuiTest::click (desktop, GuiTest::centreIn (editor, *page.buttons[1]));
    EXPECT_EQ (announcements.valuesOf (3), (std::vector<float> { 0.75f }));

    // Back to A: activeChannel returns to 0 and the arrow's toggle turns off.
    GuiTest::click (desktop, GuiTest::centreIn (editor, *page.buttons[0]));
    EXPECT_EQ (processor.programs[0].activeChannel.load(), 0);
    EXPECT_FALSE (page.copyButton->getToggleState());
}

TEST_F (TopStrip, RowSwitchShowsTheRowsPresetDirectly)
{
    // Writes two preset files from the current state, so the rows' presetPath entries name real
    // files.
    for (auto name : { "First", "Second" })
        ASSERT_TRUE (processor.buildStateXml (true).writeTo (getPresetFolder (false).getChildFile (juce::String (name) + ".tbqxp")));

    processor.programs[0].presetPath[0] = "First.tbqxp";
    processor.programs[0].presetPath[1] = "Second.tbqxp";
    TickedEditor editor (processor);
    auto& combo = *topPanelOf (editor).presetList->presetCombo;
    EXPECT_EQ (combo.getText(), "First");

    processor.programChanged = false;
    // juce::Button::triggerClick posts the click asynchronously, so the test pumps messages until
    // the combo shows row B's name. programChanged stays false: a row switch does not count as a
    // program change.
    topPanelOf (editor).page->buttons[1]->triggerClick();
    GuiTest::pumpUntil ([&] { return combo.getText() == "Second"; });

    EXPECT_EQ (combo.getText(), "Second");
    EXPECT_FALSE (processor.programChanged);
}

TEST_F (TopStrip, CopyArrowCopiesInTheDirectionTheButtonsShow)
{
    struct Case
    {
        int onButton; // -1: neither
        int from, to;
    };

    // Each case gives the button that is on and the expected copy source and target; -1 means no
    // button is on and nothing is copied.
    for (const auto& c : { Case { 0, 0, 1 }, Case { 1, 1, 0 }, Case { -1, -1, -1 } })
    {
        // The rows are reset on each pass, because the previous case's copy overwrote one of them,
        // and each case builds a new editor.
        setRow (0, 0.125f);
        setRow (1, 0.875f);
        processor.programs[0].presetPath[0] = "a.tbqxp";
        processor.programs[0].presetPath[1] = "b.tbqxp";
        processor.programs[0].activeChannel = 0;

        TickedEditor editor (processor);
        auto& page = *topPanelOf (editor).page;

        // activeChannel 0 turns A on at construction, so the case with neither on must turn A off.
        // The other cases set their button on without a notification.
        if (c.onButton >= 0)
            page.buttons[c.onButton]->setToggleState (true, juce::dontSendNotification);
        else
            page.buttons[0]->setToggleState (false, juce::dontSendNotification);

        const float parameterBefore = processor.getParameters()[3]->getValue();
        page.copyButton->onClick();

        const auto& program = processor.programs[0];

        for (int i = 0; i < ZemplarBrosnaQXAudioProcessor::numParams; ++i)
        {
            // Expected values after the copy: A onto B (from 0) leaves both rows at 0.125, B onto
            // A (from 1) leaves both at 0.875, and -1 leaves 0.125 and 0.875 as they were.
            const float a = c.from == 1 ? 0.875f : 0.125f;
            const float b = c.from == 0 ? 0.125f : 0.875f;
            EXPECT_FLOAT_EQ (program.values[0][i], a) << "case " << c.onButton << " value " << i;
            EXPECT_FLOAT_EQ (program.values[1][i], b) << "case " << c.onButton << " value " << i;
        }

        // The copy changes only the rows' values: the preset paths, the active row and live
        // parameter 3 all keep theirs.
        EXPECT_EQ (program.presetPath[0], "a.tbqxp");
        EXPECT_EQ (program.presetPath[1], "b.tbqxp");
        EXPECT_EQ (program.activeChannel.load(), 0);
        EXPECT_EQ (processor.getParameters()[3]->getValue(), parameterBefore);
    }
}

TEST_F (TopStrip, GearTogglesTheFlagAndTheSettingsStrip)
{
    processor.settingsVisible = false;
    TickedEditor editor (processor);
    GuiTest::OnDesktop desktop (editor);
    auto& gear = *topPanelOf (editor).gearButton;
    ASSERT_FALSE (GuiTest::settingsPanelOf (editor).isVisible());

    // Three clicks alternate the flag starting from false, and the strip's visibility follows each
    // time; the gear itself never stays toggled on.
    for (bool expected : { true, false, true })
    {
        GuiTest::click (desktop, GuiTest::centreIn (editor, gear));
        EXPECT_EQ (processor.settingsVisible.load(), expected);
        EXPECT_EQ (GuiTest::settingsPanelOf (editor).isVisible(), expected);
        EXPECT_FALSE (gear.getToggleState());
    }
}

TEST_F (TopStrip, LogoOpensTheAboutBoxWithTheOptionsCreditFlag)
{
    TickedEditor editor (processor);
    GuiTest::OnDesktop desktop (editor);
    GuiTest::click (desktop, GuiTest::centreIn (editor, *topPanelOf (editor).logoButton));
    EXPECT_FALSE (topPanelOf (editor).logoButton->getToggleState());

    // The SafePointer clears itself when the window is deleted, which the end of the test waits
    // for after closing the modal.
    juce::Component::SafePointer<Tovrik::Zemplar::About::DialogWindow> window (
        GuiTest::currentModal<Tovrik::Zemplar::About::DialogWindow>());
    ASSERT_NE (window, nullptr);
    auto* content = dynamic_cast<Tovrik::Zemplar::About::Content<GuiTest::Editor>*> (window->getContentComponent());
    ASSERT_NE (content, nullptr);

    // Without the library credit the format credits hold three lines of 12 px, not four.
    const auto image = GuiTest::render (*content);
    // Row 4 of the about content holds the format credits. inkIn counts bright pixels in one 12 px
    // line of it, so line index 2 (the third) has text and index 3 (the fourth) is empty.
    const auto formats = content->getRows()[4];
    const auto inkIn = [&] (int line)
    {
        return GuiTest::countPixels (image.getClippedImage (formats.withTrimmedTop (line * 12).withHeight (12)),
                                     [] (juce::Colour c) { return c.getBrightness() > 0.3f; });
    };
    EXPECT_GT (inkIn (2), 0);
    EXPECT_EQ (inkIn (3), 0);

    // Ends the modal state, then pumps messages until the window is deleted, so it does not
    // outlive the test.
    window->exitModalState (0);
    EXPECT_TRUE (GuiTest::pumpUntil ([&] { return window == nullptr; }));
}

TEST_F (TopStrip, HostProgramChangeMovesNameAndArrowButNotTheButtons)
{
    for (auto name : { "Alpha", "Beta" })
        ASSERT_TRUE (processor.buildStateXml (true).writeTo (getPresetFolder (false).getChildFile (juce::String (name) + ".tbqxp")));

    processor.programs[0].presetPath[0] = "Alpha.tbqxp";
    // Program 1 has row B active, row B's preset Beta, and rows of 0.1 and 0.9, so the copy's
    // direction can be read from the values.
    processor.programs[1].activeChannel = 1;
    processor.programs[1].presetPath[1] = "Beta.tbqxp";
    setRow (0, 0.1f, 1);
    setRow (1, 0.9f, 1);

    TickedEditor editor (processor);
    auto& top = topPanelOf (editor);
    EXPECT_EQ (top.presetList->presetCombo->getText(), "Alpha");

    // setCurrentProgram raises programChanged. The editor's tick consumes it, as the flag reading
    // false afterwards shows.
    processor.setCurrentProgram (1);
    ASSERT_TRUE (processor.programChanged);
    editor.timerCallback();

    // Program 1's values differ from the file, so the name may carry the modified mark.
    EXPECT_EQ (top.presetList->presetCombo->getText().trimCharactersAtEnd ("*"), "Beta");
    // After the change the name and the arrow follow program 1's row B, while the A/B buttons keep
    // A on.
    EXPECT_TRUE (top.page->copyButton->getToggleState());
    EXPECT_TRUE (top.page->buttons[0]->getToggleState());
    EXPECT_FALSE (top.page->buttons[1]->getToggleState());
    EXPECT_FALSE (processor.programChanged);

    // The copy goes the way the buttons show: row A onto row B of the new program.
    top.page->copyButton->onClick();
    // Index 4 of both rows now holds 0.1: row A was copied onto row B, as the buttons show,
    // although program 1's active row is B.
    EXPECT_FLOAT_EQ (processor.programs[1].values[1][4], 0.1f);
    EXPECT_FLOAT_EQ (processor.programs[1].values[0][4], 0.1f);
}

TEST_F (TopStrip, ButtonTextShowsToggleAndHover)
{
    TickedEditor editor (processor);
    auto& page = *topPanelOf (editor).page;
    page.buttons[0]->setToggleState (true, juce::dontSendNotification);

    // Returns the highest brightness of any pixel in the button's render.
    const auto brightest = [] (const juce::Image& image)
    {
        float best = 0.0f;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                best = juce::jmax (best, image.getPixelAt (x, y).getBrightness());

        return best;
    };

    const auto on = GuiTest::renderOn (*page.buttons[0], juce::Colours::black);
    const auto off = GuiTest::renderOn (*page.buttons[1], juce::Colours::black);
    // On, the text is near full white; off, it matches grey.darker (0.5f). Hovering the on button
    // brings it down to grey.
    EXPECT_GT (brightest (on), 0.97f);
    EXPECT_NEAR (brightest (off), Palette::grey.darker (0.5f).getBrightness(), 0.03f);

    GuiTest::OnDesktop desktop (editor);
    desktop.moveMouseTo (GuiTest::centreIn (editor, *page.buttons[0]));
    ASSERT_TRUE (page.buttons[0]->isMouseOver());
    const auto hovered = GuiTest::renderOn (*page.buttons[0], juce::Colours::black);
    EXPECT_NEAR (brightest (hovered), Palette::grey.getBrightness(), 0.03f);
}

TEST_F (TopStrip, CopyArrowPointsRightWhenOffAndLeftWhenOn)
{
    TickedEditor editor (processor);
    auto& arrow = *topPanelOf (editor).page->copyButton;

    // Alpha-weighted mean x of the arrow's render, using pixel centres (x + 0.5). It is -1 when
    // nothing is drawn, which the ASSERT_GT lines catch.
    const auto centreOfInk = [&]
    {
        const auto image = GuiTest::render (arrow);
        double sum = 0, weight = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto a = image.getPixelAt (x, y).getFloatAlpha();
                sum += a * (x + 0.5);
                weight += a;
            }

        return weight > 0 ? sum / weight : -1.0;
    };

    arrow.setToggleState (false, juce::dontSendNotification);
    const auto right = centreOfInk();
    arrow.setToggleState (true, juce::dontSendNotification);
    const auto left = centreOfInk();

    // A triangle's ink lies nearer its base than its tip: a right-pointing one weighs left of
    // the button's middle, a left-pointing one right of it.
    const double middle = arrow.getWidth() / 2.0;
    // The arrow is 12 wide, so middle is 6: pointing right must weigh below 5.5, pointing left
    // above 6.5.
    ASSERT_GT (right, 0.0);
    ASSERT_GT (left, 0.0);
    EXPECT_LT (right, middle - 0.5);
    EXPECT_GT (left, middle + 0.5);
}
} // namespace

// The A/B switch goes the way a program change goes (the values, then one push the amp model
// fades around): it never takes the lock a format client holds around every block. Here a
// block is in progress on another thread for the whole switch.
TEST_F (TopStrip, RowSwitchNeverWaitsForABlockInProgress)
{
    // The rows differ so the switch shows: afterwards preamp parameter 3 must read row B's 0.75.
    setRow (0, 0.25f);
    setRow (1, 0.75f);
    processor.setCurrentProgram (0);
    processor.prepareToPlay (48000.0, 512);
    TickedEditor editor (processor);
    auto& top = topPanelOf (editor);

    std::mutex gate;
    std::condition_variable changed;
    bool held = false, switched = false, switchedWhileHeld = false;
    // The audio thread holds the callback lock for the whole switch. It sets held under gate and
    // wakes the main thread, then waits up to 3 s for switched; while waiting it releases gate but
    // not the callback lock.
    std::thread audio ([&]
    {
        const juce::ScopedLock block (processor.getCallbackLock());
        std::unique_lock<std::mutex> lock (gate);
        held = true;
        changed.notify_all();
        // Bounded: a switch that waits for this lock ends the wait here, and fails below.
        switchedWhileHeld = changed.wait_for (lock, std::chrono::seconds (3), [&] { return switched; });
    });

    {
        // Waits until the lock is held before switching; the predicate covers a wake-up that comes
        // before held is set.
        std::unique_lock<std::mutex> lock (gate);
        changed.wait (lock, [&] { return held; });
    }
    // Had selectRow blocked on the callback lock, it would return only after the 3 s wait timed
    // out, leaving switchedWhileHeld false.
    top.selectRow (1, true);
    {
        // switched is set under gate so the audio thread's predicate sees it; the notify follows
        // after the lock is released.
        const std::lock_guard<std::mutex> lock (gate);
        switched = true;
    }
    changed.notify_all();
    audio.join();

    // True only if the switch finished while the block still held the lock.
    EXPECT_TRUE (switchedWhileHeld);
    EXPECT_EQ (processor.programs[0].activeChannel.load(), 1);
    EXPECT_TRUE (processor.dspSynced);
    EXPECT_FLOAT_EQ (processor.preamp.getParameter (3), 0.75f);
    EXPECT_FALSE (processor.isSuspended());
}
