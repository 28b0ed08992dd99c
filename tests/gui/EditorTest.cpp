/*
 * Tests the plugin's main editor window and the processor behind it. The window's first size comes
 * from guiScale and the stored default size, and resizes are constrained. The image layer is laid
 * out at half scale. LEDs follow the channel on each tick and other controls on the refresh flag.
 * Knobs, footswitches and drags must change parameters without echoing to the host. The settings
 * file is written and read, modals are dismissed and the look and feel is shared. EditorWindow
 * clears the settings file and preset folder around each test, and the tests drive timerCallback
 * by hand. FactoryCopy builds factory and user preset folders under a scratch root and checks what
 * copyFactoryPresetFolders copies and when it reports the copy as marked.
 */
#include "AlertBoxes.h"
#include "Artwork.h"
#include "EditorParts.h"
#include "EffectContainer.h"
#include "ProductInfo.h"
#include "ScratchFolder.h"
#include "UnprivilegedChild.h"
#include "ZemplarBrosnaQXAudioProcessorEditor.h"

#include <sys/stat.h>

#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace
{
using Editor = ZemplarBrosnaQXAudioProcessorEditor;

juce::File settingsFile()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
        .getChildFile ("Tovrik/Settings/ZemplarBrosnaQX.setting");
}

// File::create also creates missing parent folders, and the text then replaces whatever the file
// held before.
void writeSettings (const juce::String& text)
{
    ASSERT_TRUE (settingsFile().create().wasOk());
    ASSERT_TRUE (settingsFile().replaceWithText (text));
}

juce::String settingsWithDefaultSize (int width, int height)
{
    // A minimal settings document with the tags and attributes that SettingsFileRoundTrip shows
    // the editor writing; for 780 and 636 it stores defaultWidth="780" and defaultHeight="636".
    return "<?xml version=\"1.0\"?>\n<tovrikPluginProperty><PluginProperties defaultWidth=\"" + juce::String (width)
         + "\" defaultHeight=\"" + juce::String (height)
         + "\"/><PresetProperties v100Copied=\"true\"/></tovrikPluginProperty>";
}

juce::Component* childNamed (juce::Component& parent, const juce::String& name)
{
    // The first descendant whose component name matches exactly, or null when none does.
    return GuiTest::findChild<juce::Component> (parent, [&] (juce::Component& c) { return c.getName() == name; });
}

template <typename Type>
Type& control (juce::Component& editor, const juce::String& name)
{
    // A missing control, or one of a different type, throws, and gtest reports the uncaught
    // exception as a test failure.
    auto* typed = dynamic_cast<Type*> (childNamed (editor, name));

    if (typed == nullptr)
        throw std::runtime_error (("no control " + name).toStdString());

    return *typed;
}

juce::Image decode (const Artwork::Data& png)
{
    return juce::ImageFileFormat::loadFrom (png.data, png.size);
}

// The centre pixel of a frame of a two-frame LED strip.
juce::Colour ledFrameCentre (const Artwork::Data& png, int frame)
{
    const auto strip = decode (png);
    // The frames are square and stacked vertically, so frame f of a strip w pixels wide has its
    // centre at (w/2, f*w + w/2); with w = 56, frame 1's centre is (28, 84).
    return strip.getPixelAt (strip.getWidth() / 2, frame * strip.getWidth() + strip.getWidth() / 2);
}

struct CountingListener : juce::AudioProcessorParameter::Listener
{
    // Counts value changes and gesture begin or end calls the parameter reports to its listeners.
    void parameterValueChanged (int, float) override { ++changes; }
    void parameterGestureChanged (int, bool) override { ++gestures; }
    int changes = 0;
    int gestures = 0;
};

class EditorWindow : public GuiTest::Fixture
{
protected:
    // The five amp knobs by component name, with their parameters.
    std::vector<std::pair<const char*, juce::AudioParameterFloat*>> ampKnobs()
    {
        // The names must match the component names the editor gives its knobs, since controls are
        // found by name.
        return { { "cleanLevelKnob_", processor.cleanLevel }, { "driveGainKnob_", processor.driveGain },
                 { "driveLowKnob_", processor.driveLow },     { "driveHighKnob_", processor.driveHigh },
                 { "driveLevelKnob_", processor.driveLevel } };
    }

    void SetUp() override
    {
        settingsFile().deleteFile();
        // This fixture clears getPresetFolder (true), where the strips tests use getPresetFolder
        // (false).
        getPresetFolder (true).deleteRecursively();
    }

    void TearDown() override
    {
        settingsFile().deleteFile();
        getPresetFolder (true).deleteRecursively();
    }

    ZemplarBrosnaQXAudioProcessor processor;
};
} // namespace

TEST_F (EditorWindow, ProcessorCreatesTheEditorAtTheDesignSize)
{
    ASSERT_TRUE (processor.hasEditor());
    // The test owns the returned editor; the processor is told it is going before the editor is
    // deleted at the end.
    auto* editor = processor.createEditorIfNeeded();
    ASSERT_NE (dynamic_cast<Editor*> (editor), nullptr);
    EXPECT_EQ (editor->getWidth(), 650);
    EXPECT_EQ (editor->getHeight(), 530);

    // The constructor raises the flags and its first tick handles them.
    EXPECT_FALSE (processor.controlsNeedRefresh.load());
    EXPECT_FALSE (processor.programChanged.load());
    EXPECT_FALSE (processor.presetCompareNeeded.load());

    const auto image = GuiTest::render (*editor);
    // More than 10000 pixels brighter than 0.2 are required.
    EXPECT_GT (GuiTest::countPixels (image, [] (juce::Colour c) { return c.getBrightness() > 0.2f; }), 10000)
        << "the image layer is not drawn";

    processor.editorBeingDeleted (editor);
    delete editor;
}

TEST_F (EditorWindow, FirstSizeComesFromTheScaleAndTheDefaultSize)
{
    struct Case
    {
        float scale;
        int defaultWidth, defaultHeight; // 0: no settings file
        int width, height;
    };

    // A scale of 0.3 with no file falls back to the design size, while 2.5 is clamped to the 1300
    // x 1060 maximum. A stored default size is used whenever there is a file, here with scale 1.0
    // or 0.3. A scale of 460/650 gives the 460 x 375 minimum.
    const Case cases[] {
        { 1.0f, 0, 0, 650, 530 },
        { 1.0f, 780, 636, 780, 636 },
        { 0.3f, 0, 0, 650, 530 },
        { 0.3f, 780, 636, 780, 636 },
        { 2.5f, 0, 0, 1300, 1060 },
        { 460.0f / 650.0f, 0, 0, 460, 375 },
        { 1.5f, 0, 0, 975, 795 },
        // 1299 x 1060 is asked for; the constrainer keeps the width and fits the height to 650:530.
        { 919.0f / 650.0f, 919, 750, 1299, 1059 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.scale) + " " + juce::String (c.defaultWidth));
        settingsFile().deleteFile();

        if (c.defaultWidth > 0)
            writeSettings (settingsWithDefaultSize (c.defaultWidth, c.defaultHeight));

        processor.guiScale = c.scale;
        Editor editor (processor);
        EXPECT_EQ (editor.getWidth(), c.width);
        EXPECT_EQ (editor.getHeight(), c.height);
        // guiScale is rewritten from the size actually given, width / 650; for the 2.5 case it
        // becomes 1300 / 650 = 2.0.
        EXPECT_FLOAT_EQ (processor.guiScale.load(), (float) c.width / 650.0f);
    }
}

TEST_F (EditorWindow, ResizesKeepLimitsAndAspectRatioAndScaleTheImageLayer)
{
    Editor editor (processor);

    // The requests are too big, too small, too wide and too tall; each must end inside 460..1300
    // by 375..1060 with a width-to-height ratio within 0.003 of 650:530.
    const juce::Rectangle<int> requests[] { { 0, 0, 2000, 1800 }, { 0, 0, 300, 200 }, { 0, 0, 1000, 600 }, { 0, 0, 800, 900 } };

    for (const auto& request : requests)
    {
        editor.setBoundsConstrained (request);
        SCOPED_TRACE (editor.getBounds().toString());
        EXPECT_GE (editor.getWidth(), 460);
        EXPECT_LE (editor.getWidth(), 1300);
        EXPECT_GE (editor.getHeight(), 375);
        EXPECT_LE (editor.getHeight(), 1060);
        EXPECT_NEAR ((double) editor.getWidth() / editor.getHeight(), 650.0 / 530.0, 0.003);
        EXPECT_FLOAT_EQ (processor.guiScale.load(), (float) editor.getWidth() / 650.0f);
    }

    editor.setSize (975, 795);
    EXPECT_FLOAT_EQ (processor.guiScale.load(), 1.5f);

    // The image layer keeps its design layout and is drawn at half the window's scale.
    auto& layer = *GuiTest::findChild<EffectContainer> (editor);
    // The layer's own bounds are twice the design size, and its transform draws them into the 975
    // x 795 window, a factor of 0.75 = 1.5 / 2.
    EXPECT_EQ (layer.getBounds(), juce::Rectangle<int> (0, 0, 1300, 1060));
    EXPECT_EQ (layer.getBoundsInParent(), juce::Rectangle<int> (0, 0, 975, 795));
    auto& led = control<juce::Component> (editor, "driveLed_");
    const auto ledArea = editor.getLocalArea (&led, led.getLocalBounds().toFloat());
    // The LED at (725, 460) in layer coordinates lands at (543.75, 345) in the window.
    EXPECT_FLOAT_EQ (ledArea.getX(), 725.0f * 0.75f);
    EXPECT_FLOAT_EQ (ledArea.getY(), 460.0f * 0.75f);
    EXPECT_FLOAT_EQ (ledArea.getWidth(), 56.0f * 0.75f);
}

TEST_F (EditorWindow, ImageLayerControlsSitAtTheirDesignRectangles)
{
    Editor editor (processor);

    // These rectangles are in the image layer's coordinates, twice the design size.
    const std::pair<const char*, juce::Rectangle<int>> layout[] {
        { "cleanLevelKnob_", { 138, 243, 200, 200 } }, { "driveGainKnob_", { 344, 243, 200, 200 } },
        { "driveLowKnob_", { 550, 243, 200, 200 } },   { "driveHighKnob_", { 756, 243, 200, 200 } },
        { "driveLevelKnob_", { 963, 243, 200, 200 } }, { "onSwitch_", { 913, 624, 156, 224 } },
        { "channelTypeSwitch_", { 232, 704, 144, 144 } }, { "cleanLed_", { 210, 460, 56, 56 } },
        { "driveLed_", { 725, 460, 56, 56 } },
    };

    auto& layer = *GuiTest::findChild<EffectContainer> (editor);

    for (const auto& [name, bounds] : layout)
    {
        auto* c = childNamed (editor, name);
        ASSERT_NE (c, nullptr) << name;
        EXPECT_EQ (c->getParentComponent(), &layer) << name;
        EXPECT_EQ (c->getBounds(), bounds) << name;
        EXPECT_TRUE (c->isVisible()) << name;
    }

    // Knob popups are drawn inside the half-scale layer, so their font is twice the usual height.
    auto& knob = control<juce::Slider> (editor, "driveGainKnob_");
    // Asked through the knob, the font is 28, twice the 14 the editor's own look and feel gives; a
    // double-click sends the knob to 0.5.
    EXPECT_FLOAT_EQ (knob.getLookAndFeel().getSliderPopupFont (knob).getHeight(), 28.0f);
    EXPECT_FLOAT_EQ (editor.getLookAndFeel().getSliderPopupFont (knob).getHeight(), 14.0f);
    EXPECT_DOUBLE_EQ (knob.getDoubleClickReturnValue(), 0.5);
}

TEST_F (EditorWindow, LedsFollowTheChannelOnEveryTick)
{
    Editor editor (processor);
    auto& cleanLed = control<juce::Component> (editor, "cleanLed_");
    auto& driveLed = control<juce::Component> (editor, "driveLed_");

    const auto shows = [] (juce::Component& led, juce::Colour expected)
    {
        const auto image = GuiTest::render (led);
        // Pixel (28, 28) is the centre of a 56 x 56 LED, compared with tolerance 2.
        return GuiTest::near (GuiTest::pixel (image, 28, 28), expected, 2);
    };

    for (const int channel : { 0, 1, 0 })
    {
        SCOPED_TRACE (channel);
        // No refresh flag is needed for the LEDs: set without notifying anyone.
        static_cast<juce::AudioProcessorParameter*> (processor.channelType)->setValue ((float) channel);
        processor.controlsNeedRefresh = false;
        editor.timerCallback();

        // The two LEDs use opposite frames: on channel 0 the clean LED shows frame 0 and the drive
        // LED frame 1, and on channel 1 the other way round.
        EXPECT_TRUE (shows (cleanLed, ledFrameCentre (Artwork::cleanLed(), channel == 0 ? 0 : 1)));
        EXPECT_TRUE (shows (driveLed, ledFrameCentre (Artwork::driveLed(), channel == 0 ? 1 : 0)));
    }
}

TEST_F (EditorWindow, ControlsFollowTheParametersOnlyWhenTheRefreshFlagIsRaised)
{
    Editor editor (processor);
    auto& onSwitch = control<juce::Button> (editor, "onSwitch_");
    auto& channelSwitch = control<juce::Button> (editor, "channelTypeSwitch_");
    auto& level = control<juce::Slider> (editor, "driveLevelKnob_");
    // Both switches start on, their parameters at 1.0.
    ASSERT_TRUE (onSwitch.getToggleState());
    ASSERT_TRUE (channelSwitch.getToggleState());

    // Changed without the listener: nothing raises the flag, so a tick leaves the controls.
    static_cast<juce::AudioProcessorParameter*> (processor.driveLevel)->setValue (0.9f);
    editor.timerCallback();
    // 0.333 is the knob's value before the silent change.
    EXPECT_NEAR (level.getValue(), 0.333, 1e-6);

    // A host change raises the flag; the next tick brings every control in line and clears it.
    processor.onBypass->setValueNotifyingHost (0.0f);
    processor.channelType->setValueNotifyingHost (0.0f);
    processor.cleanLevel->setValueNotifyingHost (0.25f);
    ASSERT_TRUE (processor.controlsNeedRefresh.load());
    editor.timerCallback();

    EXPECT_FALSE (processor.controlsNeedRefresh.load());
    EXPECT_FALSE (onSwitch.getToggleState());
    EXPECT_FALSE (channelSwitch.getToggleState());
    EXPECT_NEAR (control<juce::Slider> (editor, "cleanLevelKnob_").getValue(), 0.25, 1e-5);
    EXPECT_NEAR (level.getValue(), 0.9, 1e-5);
    // driveGain was not touched, so the refresh leaves its knob at 0.176.
    EXPECT_NEAR (control<juce::Slider> (editor, "driveGainKnob_").getValue(), 0.176, 1e-5);
}

TEST_F (EditorWindow, KnobsAssignTheirParameterAndRepeatNothingToTheHost)
{
    Editor editor (processor);
    const auto knobs = ampKnobs();

    for (const auto& [name, parameter] : knobs)
    {
        SCOPED_TRACE (name);
        auto& knob = control<juce::Slider> (editor, name);
        CountingListener host;
        parameter->addListener (&host);

        // The host moves the parameter to a value the knob can show; before the next tick the
        // user drags the knob to that value.
        parameter->setValueNotifyingHost (0.75f);
        // The count is reset because setValueNotifyingHost itself reported a change to the
        // listener.
        host.changes = 0;
        knob.setValue (0.75, juce::sendNotificationSync);
        ASSERT_EQ ((float) knob.getValue(), parameter->get());
        // A knob set to the value its parameter already holds must send nothing on to the host.
        EXPECT_EQ (host.changes, 0);

        knob.setValue (0.8, juce::sendNotificationSync);
        // A real change reaches the host exactly once and is stored in the current program as
        // well.
        EXPECT_EQ (host.changes, 1);
        EXPECT_NEAR (parameter->get(), 0.8f, 1e-5f);
        EXPECT_NEAR (processor.getProgramValue (parameter->getParameterIndex()), 0.8f, 1e-5f);

        parameter->removeListener (&host);
    }
}

TEST_F (EditorWindow, AltClickReturnsEveryAmpKnobToTheMiddle)
{
    Editor editor (processor);
    GuiTest::OnDesktop desktop (editor);
    const auto knobs = ampKnobs();

    for (const auto& [name, parameter] : knobs)
    {
        SCOPED_TRACE (name);
        auto& knob = control<juce::Slider> (editor, name);
        *parameter = 0.9f;
        editor.timerCallback();
        ASSERT_NEAR (knob.getValue(), 0.9, 1e-5);

        // One click with alt held, no double-click.
        desktop.altClickAt (GuiTest::centreIn (editor, knob));
        EXPECT_FLOAT_EQ (parameter->get(), 0.5f);
        EXPECT_FLOAT_EQ (processor.getProgramValue (parameter->getParameterIndex()), 0.5f);
        EXPECT_DOUBLE_EQ (knob.getValue(), 0.5);
    }

    desktop.moveMouseAway();
}

TEST_F (EditorWindow, DraggingAnAmpKnobSendsValuesButNoGestures)
{
    Editor editor (processor);
    GuiTest::OnDesktop desktop (editor);
    const auto knobs = ampKnobs();

    for (const auto& [name, parameter] : knobs)
    {
        SCOPED_TRACE (name);
        auto& knob = control<juce::Slider> (editor, name);
        const float before = parameter->get();
        CountingListener host;
        parameter->addListener (&host);

        // Upwards turns the knob up.
        const auto centre = GuiTest::centreIn (editor, knob);
        desktop.moveMouseTo (centre);
        desktop.pressMouseAt (centre);

        // With the button held, each further press position moves the mouse 5 px higher, up to 40
        // px above the centre.
        for (float dy = 5.0f; dy <= 40.0f; dy += 5.0f)
            desktop.pressMouseAt (centre - juce::Point<float> (0.0f, dy));

        desktop.releaseMouseAt (centre - juce::Point<float> (0.0f, 40.0f));
        parameter->removeListener (&host);

        EXPECT_GT (parameter->get(), before);
        EXPECT_GT (host.changes, 0);
        // The editor leaves gestures alone: a host would otherwise hold the parameter touched.
        EXPECT_EQ (host.gestures, 0);
    }

    desktop.moveMouseAway();
}

TEST_F (EditorWindow, FootswitchClicksSetTheirParameters)
{
    Editor editor (processor);

    struct Case
    {
        const char* name;
        juce::AudioProcessorParameter* parameter;
    };

    for (const auto& c : { Case { "onSwitch_", processor.onBypass }, Case { "channelTypeSwitch_", processor.channelType } })
    {
        SCOPED_TRACE (c.name);
        auto& button = control<juce::Button> (editor, c.name);
        // Each switch's parameter starts at 1.0, and each click flips it.
        ASSERT_EQ (c.parameter->getValue(), 1.0f);

        button.triggerClick();
        // triggerClick posts the click as a message, so the test pumps until the parameter has
        // changed.
        ASSERT_TRUE (GuiTest::pumpUntil ([&] { return c.parameter->getValue() == 0.0f; }));
        EXPECT_FALSE (button.getToggleState());

        button.triggerClick();
        ASSERT_TRUE (GuiTest::pumpUntil ([&] { return c.parameter->getValue() == 1.0f; }));
        EXPECT_TRUE (button.getToggleState());
    }
}

TEST_F (EditorWindow, SettingsFileRoundTrip)
{
    {
        // The values set here are written to the settings file when the editor is destroyed at the
        // closing brace.
        Editor editor (processor);
        EXPECT_EQ (editor.defaultWidth_, 650);
        EXPECT_EQ (editor.defaultHeight_, 530);
        EXPECT_FALSE (editor.v100Copied_);
        editor.defaultWidth_ = 780;
        editor.defaultHeight_ = 636;
        editor.v100Copied_ = true;
    }

    const auto xml = juce::XmlDocument::parse (settingsFile());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "tovrikPluginProperty");
    // Exactly two children are expected, PluginProperties first and PresetProperties second.
    ASSERT_EQ (xml->getNumChildElements(), 2);
    EXPECT_EQ (xml->getChildElement (0)->getTagName(), "PluginProperties");
    EXPECT_EQ (xml->getChildElement (0)->getStringAttribute ("defaultWidth"), "780");
    EXPECT_EQ (xml->getChildElement (0)->getStringAttribute ("defaultHeight"), "636");
    EXPECT_EQ (xml->getChildElement (1)->getTagName(), "PresetProperties");
    EXPECT_EQ (xml->getChildElement (1)->getStringAttribute ("v100Copied"), "true");

    processor.guiScale = 1.0f;
    Editor next (processor);
    EXPECT_EQ (next.defaultWidth_, 780);
    EXPECT_EQ (next.defaultHeight_, 636);
    EXPECT_TRUE (next.v100Copied_);
    // At guiScale 1.0 the stored default size becomes the new editor's size.
    EXPECT_EQ (next.getBounds(), juce::Rectangle<int> (0, 0, 780, 636));
}

TEST_F (EditorWindow, SettingsFileIsReadTolerantly)
{
    struct Case
    {
        const char* text;
        int width, height;
        bool copied;
    };

    // A different root tag is still read, the order of the children does not matter and "1" reads
    // as true. A missing PresetProperties reads as false. Empty elements, truncated XML, text that
    // is not XML and an empty file all give 650 x 530 and false.
    const Case cases[] {
        { "<otherRoot><PluginProperties defaultWidth=\"780\" defaultHeight=\"636\"/>"
          "<PresetProperties v100Copied=\"true\"/></otherRoot>", 780, 636, true },
        { "<tovrikPluginProperty><PresetProperties v100Copied=\"1\"/>"
          "<PluginProperties defaultWidth=\"520\" defaultHeight=\"424\"/></tovrikPluginProperty>", 520, 424, true },
        { "<tovrikPluginProperty><PluginProperties defaultWidth=\"780\" defaultHeight=\"636\"/></tovrikPluginProperty>",
          780, 636, false },
        { "<tovrikPluginProperty><PluginProperties/><PresetProperties/></tovrikPluginProperty>", 650, 530, false },
        { "<tovrikPluginProperty><PluginProperties defaultWidth=\"780\"", 650, 530, false },
        { "not a settings file at all", 650, 530, false },
        { "", 650, 530, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        writeSettings (c.text);
        processor.guiScale = 1.0f;
        Editor editor (processor);
        EXPECT_EQ (editor.defaultWidth_, c.width);
        EXPECT_EQ (editor.defaultHeight_, c.height);
        EXPECT_EQ (editor.v100Copied_, c.copied);
        // With guiScale 1.0 the editor's width follows the default width it read.
        EXPECT_EQ (editor.getWidth(), c.width);
    }

    // A settings path that is a folder reads as no file.
    settingsFile().deleteFile();
    // A folder stands at the settings path in place of a file.
    ASSERT_TRUE (settingsFile().createDirectory().wasOk());
    {
        Editor editor (processor);
        EXPECT_EQ (editor.defaultWidth_, 650);
    }
    // deleteRecursively because the settings path is now a folder.
    settingsFile().deleteRecursively();
}

TEST_F (EditorWindow, ResizeAndDestructionDismissAnOpenModalWithZero)
{
    std::optional<int> answer;
    auto editor = std::make_unique<Editor> (processor);

    // The question is shown with the editor as its parent; the callback stores whatever answer it
    // gets.
    Tovrik::showOverwriteQuestion ("Sunny Sky", juce::File ("/Sunny Sky.tbqxp"), editor.get(), [&] (int r) { answer = r; });
    ASSERT_NE (GuiTest::currentModal<juce::AlertWindow>(), nullptr);
    // Resizing the editor must dismiss the question with answer 0 and leave no modal component.
    editor->setSize (975, 795);
    ASSERT_TRUE (GuiTest::pumpUntil ([&] { return answer.has_value(); }));
    EXPECT_EQ (*answer, 0);
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent (0), nullptr);

    answer.reset();
    Tovrik::showOverwriteQuestion ("Sunny Sky", juce::File ("/Sunny Sky.tbqxp"), editor.get(), [&] (int r) { answer = r; });
    ASSERT_NE (GuiTest::currentModal<juce::AlertWindow>(), nullptr);
    // Destroying the editor must do the same.
    editor.reset();
    ASSERT_TRUE (GuiTest::pumpUntil ([&] { return answer.has_value(); }));
    EXPECT_EQ (*answer, 0);
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent (0), nullptr);
}

TEST_F (EditorWindow, ItsLookAndFeelIsTheDefaultForWindowsOutsideIt)
{
    Editor editor (processor);
    // The timer is stopped so no tick runs while messages are pumped below.
    editor.stopTimer();
    auto& own = editor.getLookAndFeel();
    auto* tovrik = dynamic_cast<Tovrik::LookAndFeel*> (&own);
    ASSERT_NE (tovrik, nullptr);
    EXPECT_FALSE (tovrik->greyResizerGrip);
    // The editor's look and feel is also the global default one.
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &own);

    // An alert without a parent and the About box take it.
    Tovrik::showManualNotFoundAlert (nullptr);
    auto* alert = GuiTest::currentModal<juce::AlertWindow>();
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (&alert->getLookAndFeel(), &own);
    alert->exitModalState (0);
    // The test waits until no modal component is left before opening the About box.
    ASSERT_TRUE (GuiTest::pumpUntil ([] { return juce::Component::getCurrentlyModalComponent (0) == nullptr; }));

    // triggerClick posts the click, so the test pumps until the About box is modal.
    GuiTest::topPanelOf (editor).logoButton->triggerClick();
    ASSERT_TRUE (GuiTest::pumpUntil ([] { return juce::Component::getCurrentlyModalComponent (0) != nullptr; }));
    auto* about = juce::Component::getCurrentlyModalComponent (0);
    EXPECT_EQ (&about->getLookAndFeel(), &own);
    about->exitModalState (0);
    GuiTest::pumpMessages (20);
}

TEST_F (EditorWindow, AmpKnobsShowTheirValuePopupsInsideTheImageLayer)
{
    Editor editor (processor);
    // The timer is stopped so no tick runs while the popups are checked.
    editor.stopTimer();
    auto& layer = *GuiTest::findChild<EffectContainer> (editor);
    GuiTest::OnDesktop desktop (editor);

    for (const auto* name : { "cleanLevelKnob_", "driveGainKnob_", "driveLowKnob_", "driveHighKnob_", "driveLevelKnob_" })
    {
        SCOPED_TRACE (name);
        auto& knob = control<juce::Slider> (editor, name);
        ASSERT_EQ (knob.getCurrentPopupDisplay(), nullptr);

        // Shown under the mouse, as a child of the image layer, drawn in the bubble's colours.
        desktop.moveMouseTo (GuiTest::centreIn (editor, knob));
        auto* popup = knob.getCurrentPopupDisplay();
        ASSERT_NE (popup, nullptr);
        EXPECT_EQ (popup->getParentComponent(), &layer);
        EXPECT_TRUE (popup->isVisible());
        // The popup must draw at least one opaque pixel.
        EXPECT_GT (GuiTest::countPixels (GuiTest::render (*popup), GuiTest::isOpaque), 0);

        // Away from the knob it goes.
        desktop.moveMouseAway();
        // Moving the mouse away must remove the popup.
        EXPECT_EQ (knob.getCurrentPopupDisplay(), nullptr);
    }
}

namespace
{
class FactoryCopy : public GuiTest::EditorFixture
{
protected:
    // The file and any missing parent folders are created, and the text replaces any earlier
    // contents.
    juce::File makeFile (const juce::File& folder, const juce::String& relativePath, const juce::String& text)
    {
        const auto file = folder.getChildFile (relativePath);
        EXPECT_TRUE (file.create().wasOk());
        EXPECT_TRUE (file.replaceWithText (text));
        return file;
    }

    // In the run's temporary home.
    const juce::File root = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("factory-copy");
    // The factory and user folders both lie under root, so TearDown's one deletion removes
    // everything a test made.
    juce::File factory = root.getChildFile ("Default Presets/ZemplarBrosnaQX");
    juce::File user = root.getChildFile ("Presets/ZemplarBrosnaQX");

    void TearDown() override
    {
        // root is removed before the base fixture's own teardown.
        root.deleteRecursively();
        EditorFixture::TearDown();
    }
};
} // namespace

TEST_F (FactoryCopy, FactoryFolderLiesUnderTheCommonApplicationData)
{
    // Compared by path only: nothing is read from or written to the real folder.
    EXPECT_EQ (Editor::factoryPresetFolder().getFullPathName(), "/opt/Tovrik/Default Presets/ZemplarBrosnaQX");
}

TEST_F (FactoryCopy, EditorCopiesIntoTheUsersPresetFolderAndRemembersIt)
{
    // Only a Ver.1.0.0 folder exists, with one preset directly inside it and one in a subfolder.
    makeFile (factory, "Ver.1.0.0/Sunny Sky.tbqxp", "factory");
    makeFile (factory, "Ver.1.0.0/Crunch/Grit.tbqxp", "nested");
    const auto userFolder = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
                                .getChildFile ("Tovrik/Presets/ZemplarBrosnaQX");

    {
        Editor editor (processor);
        editor.stopTimer();
        ASSERT_FALSE (editor.v100Copied_);
        // The editor's copy targets the user's documents preset folder and sets v100Copied_ once
        // it has copied.
        editor.copyFactoryPresets (factory);
        EXPECT_TRUE (editor.v100Copied_);
    }

    EXPECT_EQ (userFolder.getChildFile ("Sunny Sky.tbqxp").loadFileAsString(), "factory");
    EXPECT_EQ (userFolder.getChildFile ("Crunch/Grit.tbqxp").loadFileAsString(), "nested");

    // The mark reaches the settings file, so the next editor copies nothing.
    const auto settings = juce::XmlDocument::parse (GuiTest::editorSettingsFile());
    ASSERT_NE (settings, nullptr);
    ASSERT_NE (settings->getChildByName ("PresetProperties"), nullptr);
    EXPECT_EQ (settings->getChildByName ("PresetProperties")->getStringAttribute ("v100Copied"), "true");

    ASSERT_TRUE (userFolder.deleteRecursively());
    Editor next (processor);
    next.stopTimer();
    EXPECT_TRUE (next.v100Copied_);
    // The new editor read the mark, so its copy does nothing even though the user folder is gone.
    next.copyFactoryPresets (factory);
    EXPECT_FALSE (userFolder.exists());
}

TEST_F (FactoryCopy, VersionFolderIsCopiedOnceAndMarked)
{
    makeFile (factory, "Ver.1.0.0/Sunny Sky.tbqxp", "factory");
    makeFile (factory, "Ver.1.0.0/Crunch/Grit.tbqxp", "nested");
    makeFile (factory, "All/Other.tbqxp", "all");
    makeFile (user, "Sunny Sky.tbqxp", "edited by the user");
    makeFile (user, "Mine.tbqxp", "mine");

    // Copying the version folder returns true. It overwrites the user's edited copy of a factory
    // preset and keeps the user's own preset, and the All folder is not copied because the user
    // folder already exists.
    EXPECT_TRUE (Editor::copyFactoryPresetFolders (factory, user, false));
    EXPECT_EQ (user.getChildFile ("Sunny Sky.tbqxp").loadFileAsString(), "factory");
    EXPECT_EQ (user.getChildFile ("Crunch/Grit.tbqxp").loadFileAsString(), "nested");
    EXPECT_EQ (user.getChildFile ("Mine.tbqxp").loadFileAsString(), "mine");
    EXPECT_FALSE (user.getChildFile ("Other.tbqxp").exists());

    // Once marked, nothing is copied again, even into a deleted user folder.
    ASSERT_TRUE (user.deleteRecursively());
    // With true passed as the third argument, the call returns true without copying anything.
    EXPECT_TRUE (Editor::copyFactoryPresetFolders (factory, user, true));
    EXPECT_FALSE (user.exists());
}

TEST_F (FactoryCopy, CommonFolderFillsOnlyAMissingUserFolderAndIsNeverMarked)
{
    makeFile (factory, "All/Sunny Sky.tbqxp", "all");

    // With only an All folder, the presets fill the missing user folder and the call returns
    // false.
    EXPECT_FALSE (Editor::copyFactoryPresetFolders (factory, user, false));
    EXPECT_EQ (user.getChildFile ("Sunny Sky.tbqxp").loadFileAsString(), "all");

    makeFile (factory, "All/Later.tbqxp", "later");
    // Once the user folder exists, later files in All are not copied.
    EXPECT_FALSE (Editor::copyFactoryPresetFolders (factory, user, false));
    EXPECT_FALSE (user.getChildFile ("Later.tbqxp").exists());
}

TEST_F (FactoryCopy, NoFactoryFolderCopiesNothing)
{
    // Without a factory folder the call returns false and creates no user folder.
    EXPECT_FALSE (Editor::copyFactoryPresetFolders (factory, user, false));
    EXPECT_FALSE (user.exists());
}

TEST_F (FactoryCopy, FailedVersionCopyStaysUnmarked)
{
    makeFile (factory, "Ver.1.0.0/Sunny Sky.tbqxp", "factory");
    // A file where the user folder should be: nothing can be copied into it.
    makeFile (root, "Presets/ZemplarBrosnaQX", "in the way");

    // The call returns false and leaves the file in the user folder's place unchanged.
    EXPECT_FALSE (Editor::copyFactoryPresetFolders (factory, user, false));
    EXPECT_EQ (user.loadFileAsString(), "in the way");
}

// A factory folder with a file the user cannot read: the copy that brought the others over is
// marked, so the next opening copies nothing and the user's edit of a copied preset stays. The
// unreadable file becomes no preset. Run by a user without privilege, as root reads any file.
TEST_F (FactoryCopy, UsersEditSurvivesAFactoryFileTheyCannotRead)
{
    const ScratchFolder scratch;
    const auto from = scratch.file().getChildFile ("Default Presets/ZemplarBrosnaQX");
    const auto to = scratch.file().getChildFile ("Presets/ZemplarBrosnaQX");

    for (const char* name : { "p0.tbqxp", "p1.tbqxp", "p2.tbqxp", "secret.tbqxp" })
        makeFile (from, juce::String ("Ver.1.0.0/") + name, "<factory/>");

    // Mode 0 makes secret.tbqxp unreadable. The scratch folder and the user folder's parent are
    // opened to everyone so the unprivileged child can reach them and write there.
    ASSERT_EQ (::chmod (from.getChildFile ("Ver.1.0.0/secret.tbqxp").getFullPathName().toRawUTF8(), 0), 0);
    ASSERT_EQ (::chmod (scratch.path().c_str(), 0777), 0);
    ASSERT_TRUE (to.getParentDirectory().createDirectory().wasOk());
    ASSERT_EQ (::chmod (to.getParentDirectory().getFullPathName().toRawUTF8(), 0777), 0);

    // Two openings of the editor, with the user's edit between them.
    const int result = UnprivilegedChild::run (to.getParentDirectory().getFullPathName().toStdString(), [&]
    {
        const bool first = Editor::copyFactoryPresetFolders (from, to, false);

        if (! to.getChildFile ("p0.tbqxp").replaceWithText ("<edited by the user/>"))
            return 90;

        const bool second = Editor::copyFactoryPresetFolders (from, to, first);
        return (first ? 1 : 0) + (second ? 2 : 0);
    });

    // A result of -3 is taken to mean the child could not reach the scratch folder, and the test
    // is skipped.
    if (result == -3)
        GTEST_SKIP() << "a user without privilege cannot reach " << scratch.path();

    EXPECT_EQ (result, 3) << "1 and 2: the first and the second opening marked the copy";
    EXPECT_EQ (to.getChildFile ("p0.tbqxp").loadFileAsString(), juce::String ("<edited by the user/>"));
    EXPECT_EQ (to.getChildFile ("p2.tbqxp").loadFileAsString(), juce::String ("<factory/>"));
    EXPECT_FALSE (to.getChildFile ("secret.tbqxp").exists());
}
