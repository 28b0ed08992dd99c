#include "GuiSession.h"
#include "SameImage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

using namespace e2e;

namespace
{
// The image layer is drawn from a 1300 x 1060 design at half the window's scale; at scale 1
// every design point halves.
juce::Point<int> fromDesign (int x, int y) { return { x / 2, y / 2 }; }

// Centres of the controls' design rectangles.
const auto channelFootswitch = fromDesign (232 + 72, 704 + 72);
const auto cleanLed = fromDesign (210 + 28, 460 + 28);
const auto driveLed = fromDesign (725 + 28, 460 + 28);

float brightnessAt (const juce::Image& image, juce::Point<int> p) { return image.getPixelAt (p.x, p.y).getBrightness(); }

bool driveLit (const juce::Image& image)
{
    return image.isValid() && brightnessAt (image, driveLed) > brightnessAt (image, cleanLed) + 0.3f;
}

bool cleanLit (const juce::Image& image)
{
    return image.isValid() && brightnessAt (image, cleanLed) > brightnessAt (image, driveLed) + 0.3f;
}
// Top strip controls, at scale 1 where its 650 x 30 design is window pixels.
const juce::Point<int> logoButton { 15, 15 }, hamburgerButton { 115, 15 }, presetCombo { 300, 15 },
    nextButton { 515, 15 }, rowAButton { 538, 15 }, rowBButton { 580, 15 }, gearButton { 635, 15 };

// Where the preset name is drawn, clear of the step buttons.
const juce::Rectangle<int> presetNameArea { 170, 3, 310, 24 };
const juce::Rectangle<int> settingsStripArea { 0, 31, 650, 28 };
const juce::Rectangle<int> driveGainKnob { 172, 121, 100, 100 };
const auto driveGainCentre = driveGainKnob.getCentre();

juce::Image crop (const juce::Image& image, juce::Rectangle<int> area)
{
    return image.isValid() ? image.getClippedImage (area).createCopy() : juce::Image();
}

// Pixels that differ clearly between two images of one size.
int differingPixels (const juce::Image& a, const juce::Image& b)
{
    int count = 0;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            count += std::abs (p.getRed() - q.getRed()) + std::abs (p.getGreen() - q.getGreen())
                         + std::abs (p.getBlue() - q.getBlue())
                     > 48;
        }

    return count;
}

// A knob at the same place, give or take the one frame that the file's five decimals can shift
// it; knob positions a drag apart differ in hundreds of pixels.
bool sameKnob (const juce::Image& a, const juce::Image& b)
{
    return a.isValid() && b.isValid() && a.getBounds() == b.getBounds() && differingPixels (a, b) < 20;
}

bool otherKnob (const juce::Image& a, const juce::Image& b)
{
    return a.isValid() && b.isValid() && a.getBounds() == b.getBounds() && differingPixels (a, b) > 100;
}

bool isPlain (const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y) != image.getPixelAt (0, 0))
                return false;

    return true;
}

// Waits until an area shows what the condition asks for and has held still for a while (no
// hover bubble or repaint on the way); returns it, or an invalid image when it never does.
juce::Image settledArea (GuiSession& session, juce::Rectangle<int> area,
                         const std::function<bool (const juce::Image&)>& condition)
{
    juce::Image settled, previous;
    int stillFor = 0;

    session.waitFor ([&] (const juce::Image& window)
    {
        auto current = crop (window, area);
        stillFor = sameImage (current, previous) ? stillFor + 1 : 0;
        previous = current;

        if (stillFor >= 10 && condition (current))
        {
            settled = current;
            return true;
        }

        return false;
    });

    return settled;
}

juce::Point<int> toWindow (GuiSession& session, juce::Point<int> screenPoint)
{
    return screenPoint - session.windowBounds().getPosition();
}

// The values a preset file holds, by parameter identifier.
std::map<juce::String, double> presetValues (const juce::File& file)
{
    std::map<juce::String, double> values;

    if (auto xml = juce::XmlDocument::parse (file))
        for (auto* properties : xml->getChildIterator())
            for (auto* value : properties->getChildWithTagNameIterator ("Value"))
                values[value->getStringAttribute ("property")] = value->getAllSubText().trim().getDoubleValue();

    return values;
}

// With ZBQX_E2E_VIEWS set to a folder, the run leaves its views there as PNG files.
void keepView (const juce::Image& image, const char* name)
{
    const auto* folder = std::getenv ("ZBQX_E2E_VIEWS");

    if (folder == nullptr || ! image.isValid())
        return;

    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (folder).getChildFile (name);
    file.deleteFile();
    juce::FileOutputStream stream (file);
    EXPECT_TRUE (stream.openedOk() && juce::PNGImageFormat().writeImageToStream (image, stream)) << name;
}
} // namespace

TEST (GuiScriptedRun, ClickingTheChannelFootswitchLightsTheDriveLed)
{
    GuiSession session ({ "--set", "ZBQX_000100=0" });
    ASSERT_TRUE (session.isOpen());

    // Started on the Clean channel (a new instance plays Drive).
    ASSERT_TRUE (session.waitFor (cleanLit));

    session.click (channelFootswitch);
    EXPECT_TRUE (session.waitFor (driveLit)) << "the Drive LED did not light after the click";

    session.click (channelFootswitch);
    EXPECT_TRUE (session.waitFor (cleanLit)) << "the Clean LED did not light after the second click";

    EXPECT_EQ (0, session.close()) << session.hostErrors();
}

TEST (GuiScriptedRun, SaveChangeReloadAndSwitchRowsAsAUser)
{
    const auto presetFolder = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
                                  .getChildFile ("Tovrik/Presets/ZemplarBrosnaQX");
    // A new instance's rows name this preset; the user's folder is there, still empty.
    const auto savedPreset = presetFolder.getChildFile ("Sunny Sky.tbqxp");
    presetFolder.deleteRecursively();
    ASSERT_TRUE (presetFolder.createDirectory());

    GuiSession session;
    ASSERT_TRUE (session.isOpen());
    session.moveMouseAway();

    const auto isAnything = [] (const juce::Image& image) { return image.isValid(); };
    const auto plainView = [&]
    {
        juce::Image view;
        session.waitFor ([&] (const juce::Image& window) { view = window; return true; });
        return view;
    }();
    keepView (plainView, "editor.png");

    const auto defaultKnob = settledArea (session, driveGainKnob, isAnything);
    const auto blankName = settledArea (session, presetNameArea, isAnything);
    ASSERT_TRUE (defaultKnob.isValid() && blankName.isValid());
    EXPECT_TRUE (isPlain (blankName)) << "a preset name shows while the preset folder is empty";

    // A distinctive drive gain: dragged upwards.
    session.drag (driveGainCentre, driveGainCentre.translated (0, -40));
    session.moveMouseAway();
    const auto savedKnob = settledArea (session, driveGainKnob,
                                        [&] (const juce::Image& knob) { return otherKnob (knob, defaultKnob); });
    ASSERT_TRUE (savedKnob.isValid()) << "the knob did not follow the drag";

    // Save: the hamburger's menu, "Save Preset", then "YES" to the overwrite question.
    session.click (hamburgerButton);
    const auto menu = session.waitForOtherWindow();
    ASSERT_FALSE (menu.isEmpty()) << "the preset menu did not open";
    keepView (session.captureScreen (session.windowBounds().getUnion (menu)), "editor-preset-menu.png");
    // A slow machine may show the menu before it takes clicks: try the item again while the
    // menu is still the only window.
    juce::Rectangle<int> question;

    for (int attempt = 0; attempt < 3 && question.isEmpty(); ++attempt)
    {
        session.hoverAndClick (toWindow (session, { menu.getCentreX(), menu.getY() + 10 }));
        question = session.waitForOtherWindow ([&] (juce::Rectangle<int> w) { return w != menu; }, 7000);
    }

    ASSERT_FALSE (question.isEmpty()) << "no overwrite question";

    // "YES" is the left one of the two buttons centred along its bottom.
    bool answered = false;

    for (int attempt = 0; attempt < 3 && ! answered; ++attempt)
    {
        session.hoverAndClick (toWindow (session, { question.getCentreX() - 45, question.getBottom() - 38 }));
        answered = session.waitForNoOtherWindow (7000);
    }

    ASSERT_TRUE (answered) << "the question stayed open";

    // The file holds the row as it is now: the gain as dragged, the rest as a new instance has it.
    const auto deadline = juce::Time::getMillisecondCounter() + 20000;

    while (! savedPreset.existsAsFile() && juce::Time::getMillisecondCounter() < deadline)
        juce::Thread::sleep (30);

    ASSERT_TRUE (savedPreset.existsAsFile()) << "nothing saved in " << presetFolder.getFullPathName();
    auto saved = presetValues (savedPreset);
    ASSERT_EQ (10u, saved.size()) << savedPreset.loadFileAsString();
    EXPECT_GT (saved["ZBQX_000300"], 0.176 + 0.1) << "the gain in the file is not the dragged one";
    EXPECT_NEAR (0.5, saved["ZBQX_000200"], 1e-4);
    EXPECT_EQ (1.0, saved["ZBQX_000100"]);

    // The list shows the saved preset's name.
    const auto savedName = settledArea (session, presetNameArea, [] (const juce::Image& name) { return ! isPlain (name); });
    ASSERT_TRUE (savedName.isValid()) << "no preset name after the save";

    // Another change: the "*" mark comes up next to the name.
    session.drag (driveGainCentre, driveGainCentre.translated (0, 30));
    session.moveMouseAway();
    const auto changedKnob = settledArea (session, driveGainKnob, [&] (const juce::Image& knob)
                                          { return otherKnob (knob, savedKnob) && otherKnob (knob, defaultKnob); });
    EXPECT_TRUE (changedKnob.isValid()) << "the knob did not follow the second drag";
    const auto markedName = settledArea (session, presetNameArea, [&] (const juce::Image& name)
                                         { return ! sameImage (name, savedName) && ! isPlain (name); });
    EXPECT_TRUE (markedName.isValid()) << "the name did not change after the change of value";
    EXPECT_EQ (saved, presetValues (savedPreset)) << "a change of value rewrote the file";

    // A second preset with the same values, then a reload through the list: the knob goes back.
    ASSERT_TRUE (savedPreset.copyFileTo (presetFolder.getChildFile ("Another.tbqxp")));
    session.click (presetCombo);
    const auto list = session.waitForOtherWindow();
    ASSERT_FALSE (list.isEmpty()) << "the preset list did not open";
    // The list holds "Another" above "Sunny Sky*", one 24-pixel row each.
    bool chosen = false;

    for (int attempt = 0; attempt < 3 && ! chosen; ++attempt)
    {
        session.hoverAndClick (toWindow (session, { list.getCentreX(), list.getY() + 12 }));
        chosen = session.waitForNoOtherWindow (7000);
    }

    ASSERT_TRUE (chosen) << "the preset list stayed open";
    EXPECT_TRUE (settledArea (session, driveGainKnob, [&] (const juce::Image& knob) { return sameKnob (knob, savedKnob); })
                     .isValid())
        << "loading the other preset did not bring the saved gain back";

    // Stepping on to the saved preset: its name without the mark, the knob as saved.
    session.click (nextButton);
    session.moveMouseAway();
    EXPECT_TRUE (settledArea (session, presetNameArea, [&] (const juce::Image& name) { return sameImage (name, savedName); })
                     .isValid())
        << "the saved preset's name did not come back unmarked";
    EXPECT_TRUE (settledArea (session, driveGainKnob, [&] (const juce::Image& knob) { return sameKnob (knob, savedKnob); })
                     .isValid());

    // Row B still holds a new instance's values; row A the saved ones.
    session.click (rowBButton);
    session.moveMouseAway();
    EXPECT_TRUE (settledArea (session, driveGainKnob, [&] (const juce::Image& knob) { return sameKnob (knob, defaultKnob); })
                     .isValid())
        << "row B does not show its own gain";
    session.click (rowAButton);
    session.moveMouseAway();
    EXPECT_TRUE (settledArea (session, driveGainKnob, [&] (const juce::Image& knob) { return sameKnob (knob, savedKnob); })
                     .isValid())
        << "row A did not come back";
    EXPECT_TRUE (settledArea (session, presetNameArea, [&] (const juce::Image& name) { return sameImage (name, savedName); })
                     .isValid());

    // The gear shows the settings strip over the image layer.
    const auto hiddenSettings = settledArea (session, settingsStripArea, isAnything);
    session.click (gearButton);
    session.moveMouseAway();
    EXPECT_TRUE (settledArea (session, settingsStripArea, [&] (const juce::Image& strip) { return ! sameImage (strip, hiddenSettings); })
                     .isValid())
        << "the gear did not show the settings strip";
    keepView (session.capture(), "editor-settings.png");

    // The logo opens the About box in front of the editor.
    session.click (logoButton);
    const auto about = session.waitForOtherWindow();
    EXPECT_FALSE (about.isEmpty()) << "the About box did not open";
    EXPECT_TRUE (session.windowBounds().contains (about));

    EXPECT_EQ (0, session.close()) << session.hostErrors();
}
