// Each view a user sees, reached as a user reaches it, compared with its reference image in
// references/ (ReferenceImages.h says how close a render must come and how to rewrite the
// references after an intended change of look).
#include "AboutBox.h"
#include "AlertBoxes.h"
#include "EditorParts.h"
#include "ReferenceImages.h"
#include "TovrikAnimationScrollingString.h"
#include "TovrikAnimationStrip.h"

namespace
{
using namespace GuiTest;

// What the screen shows of the editor's window and the windows in front of it, each at its
// place on the screen, over a black desktop.
juce::Image screenView (juce::Component& editor, const std::vector<juce::Component*>& windowsInFront = {})
{
    auto area = editor.getScreenBounds();

    for (auto* window : windowsInFront)
        area = area.getUnion (window->getScreenBounds());

    juce::Image image (juce::Image::RGB, area.getWidth(), area.getHeight(), true);
    juce::Graphics g (image);
    g.fillAll (juce::Colours::black);
    std::vector<juce::Component*> backToFront { &editor };
    backToFront.insert (backToFront.end(), windowsInFront.begin(), windowsInFront.end());

    for (auto* component : backToFront)
    {
        const juce::Graphics::ScopedSaveState state (g);
        g.setOrigin (component->getScreenPosition() - area.getPosition());
        // A window's paint may fill all it is given, as a window's own surface would allow.
        g.reduceClipRegion (component->getLocalBounds());
        component->paintEntireComponent (g, true);
    }

    return image;
}

// A click as a user makes it, then the pointer leaves the editor, so no hover state shows.
void clickAndLeave (OnDesktop& desktop, Editor& editor, juce::Component& target)
{
    click (desktop, centreIn (editor, target));
    desktop.moveMouseAway();
    pumpMessages (30);
}

juce::Image plainEditor (ZemplarBrosnaQXAudioProcessor& processor)
{
    TickedEditor editor (processor);
    OnDesktop desktop (editor);
    desktop.moveMouseAway();
    pumpMessages (30);
    return screenView (editor);
}

// "Resize to Large" from the preset menu.
juce::Image largeEditor (ZemplarBrosnaQXAudioProcessor& processor)
{
    TickedEditor editor (processor);
    OnDesktop desktop (editor);
    topPanelOf (editor).presetMenu->handlePresetMenuResult (6);
    EXPECT_EQ (editor.getBounds().getWidth(), 919);
    EXPECT_EQ (editor.getBounds().getHeight(), 750);
    desktop.moveMouseAway();
    pumpMessages (30);
    return screenView (editor);
}

// The gear opens the strip; the effect is on and the meter shows a level.
juce::Image settingsStrip (ZemplarBrosnaQXAudioProcessor& processor)
{
    TickedEditor editor (processor);
    OnDesktop desktop (editor);
    clickAndLeave (desktop, editor, *topPanelOf (editor).gearButton);
    EXPECT_TRUE (settingsPanelOf (editor).isVisible());

    processor.onBypass->setValueNotifyingHost (1.0f);
    processor.preamp.inputPeakLevel = 0.65f;
    editor.timerCallback();
    pumpMessages (30);
    return screenView (editor);
}

// The logo opens the box; its logo animation and scrolling credits are held at their first
// picture (AnimationsTest follows them in time).
juce::Image aboutBox (ZemplarBrosnaQXAudioProcessor& processor)
{
    TickedEditor editor (processor);
    OnDesktop desktop (editor);
    auto& logo = *topPanelOf (editor).logoButton;
    click (desktop, centreIn (editor, logo));

    auto* window = currentModal<Tovrik::Zemplar::About::DialogWindow>();
    auto* strip = window != nullptr ? findChild<Tovrik::Animation::Strip> (*window) : nullptr;
    auto* credits = window != nullptr ? findChild<Tovrik::Animation::ScrollingString> (*window) : nullptr;

    if (strip == nullptr || credits == nullptr)
        return {};

    strip->stopTimer();
    credits->stopTimer();
    desktop.moveMouseAway();
    pumpMessages (30);
    return screenView (editor, { window });
}

// The hamburger opens the preset menu, nothing highlighted.
juce::Image presetMenu (ZemplarBrosnaQXAudioProcessor& processor)
{
    TickedEditor editor (processor);
    OnDesktop desktop (editor);
    clickAndLeave (desktop, editor, *topPanelOf (editor).presetMenu->hamburgerButton);

    auto* menu = juce::Component::getCurrentlyModalComponent (0);

    if (menu == nullptr || menu == &editor)
        return {};

    return screenView (editor, { menu });
}

// An alert is a window of its own, placed by the framework: its own picture is the view.
juce::Image openAlert()
{
    auto* alert = currentModal<juce::AlertWindow>();

    if (alert == nullptr)
        return {};

    pumpMessages (30);
    return renderOn (*alert, juce::Colours::black);
}

bool manualInstalled()
{
    return ProductInfo::userManualsFolder.getChildFile (ProductInfo::productName + " Manual.pdf").existsAsFile();
}

// "User Manual" from the preset menu, with no manual installed.
juce::Image manualNotFound (ZemplarBrosnaQXAudioProcessor& processor)
{
    TickedEditor editor (processor);
    topPanelOf (editor).presetMenu->handlePresetMenuResult (9);
    return openAlert();
}

// The question "Save Preset" asks, here about a file at a fixed place (the real one would name
// the test's temporary home).
juce::Image overwriteQuestion (ZemplarBrosnaQXAudioProcessor& processor)
{
    TickedEditor editor (processor);
    Tovrik::showOverwriteQuestion ("Sunny Sky", juce::File ("/home/player/Documents/Tovrik/Presets/ZemplarBrosnaQX/Sunny Sky.tbqxp"),
                                   topPanelOf (editor).presetMenu.get(), {});
    return openAlert();
}

struct View
{
    const char* name;
    juce::Image (*render) (ZemplarBrosnaQXAudioProcessor&);
    bool needsMissingManual = false;
};

// Names the view in test names and messages.
void PrintTo (const View& view, std::ostream* stream) { *stream << view.name; }

class ViewReferences : public EditorFixture, public testing::WithParamInterface<View>
{
};

TEST_P (ViewReferences, MatchesItsReferenceImage)
{
    if (GetParam().needsMissingManual && manualInstalled())
        GTEST_SKIP() << "a manual is installed on this machine";

    EXPECT_TRUE (References::matchesReference (GetParam().render (processor), GetParam().name));
}

INSTANTIATE_TEST_SUITE_P (Views, ViewReferences,
                          testing::Values (View { "editor-650x530", plainEditor }, View { "editor-919x750", largeEditor },
                                           View { "editor-settings", settingsStrip }, View { "editor-about", aboutBox },
                                           View { "editor-preset-menu", presetMenu },
                                           View { "alert-manual-not-found", manualNotFound, true },
                                           View { "alert-overwrite", overwriteQuestion }),
                          [] (const testing::TestParamInfo<View>& info)
                          { return juce::String (info.param.name).replaceCharacter ('-', '_').toStdString(); });
} // namespace
