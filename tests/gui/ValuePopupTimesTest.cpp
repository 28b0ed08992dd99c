#include "EditorParts.h"

#include <vector>

namespace
{
using GuiTest::settingsPanelOf;

// The time a knob's value popup stays after the mouse last moved over it: the popup's own
// timer, started by the hover.
int popupHoverTime (GuiTest::OnDesktop& desktop, juce::Component& editor, juce::Slider& knob)
{
    desktop.moveMouseTo (GuiTest::centreIn (editor, knob));
    auto* timer = dynamic_cast<juce::Timer*> (knob.getCurrentPopupDisplay());
    const int interval = timer != nullptr && timer->isTimerRunning() ? timer->getTimerInterval() : -1;
    desktop.moveMouseAway();
    return interval;
}
} // namespace

class ValuePopupTimes : public GuiTest::EditorFixture
{
};

// Every knob of the editor, the five amp knobs and the two of the settings strip, keeps its
// value popup for two seconds after the mouse last moved over it.
TEST_F (ValuePopupTimes, EveryKnobKeepsItsPopupForTwoSecondsAfterTheMouseStops)
{
    processor.settingsVisible = true;
    GuiTest::TickedEditor editor (processor);
    editor.stopTimer();
    GuiTest::OnDesktop desktop (editor);
    auto& settings = settingsPanelOf (editor);

    std::vector<std::pair<juce::String, juce::Slider*>> knobs { { "input", settings.inputKnob.get() },
                                                               { "dry/wet", settings.dryWetKnob.get() } };

    for (const auto* name : { "cleanLevelKnob_", "driveGainKnob_", "driveLowKnob_", "driveHighKnob_", "driveLevelKnob_" })
        knobs.emplace_back (name, GuiTest::findChild<juce::Slider> (editor, [name] (juce::Slider& s) { return s.getName() == name; }));

    for (const auto& [name, knob] : knobs)
    {
        SCOPED_TRACE (name);
        ASSERT_NE (knob, nullptr);
        EXPECT_EQ (popupHoverTime (desktop, editor, *knob), 2000);
    }
}
