/*
 * Builds and lays out the settings strip's controls: the constructor makes two knobs through
 * makeKnob, each with its popup text function, plus four oversampling toggles in one radio group,
 * a meter and four labels. resized places them in three runs: one from the left edge, one centred
 * and one from the right edge. The controls are public members. The editor sets their values and
 * click or change callbacks after construction, and it sets the meter's level on each timer tick.
 */
#pragma once

#include "SettingsValueTexts.h"
#include "SharedConstants.h"
#include "TovrikControlToggle.h"
#include "TovrikMeter.h"
#include "TovrikVectorKnob.h"

#include <array>
#include <memory>

namespace Tovrik
{
namespace Zemplar
{
namespace Settings
{
namespace Panel
{
// The settings strip under the top strip: input knob and level meter, the oversampling
// choice, and the dry/wet knob. Laid out in a fixed 650 x 31 design; the editor scales it.
// The editor binds the controls to the parameters and feeds the meter.
template <typename Processor, typename Editor>
class Distortion : public juce::Component
{
public:
    using Toggle = Tovrik::Control::Toggle<Processor>;

    // The radio group id given to every oversampling toggle's button.
    static constexpr int oversamplingRadioGroup = 9435;

    Distortion (Processor& p, Editor& e)
        : processor (p), editor (e)
    {
        setName ("FXSETTINGS");

        // Alt-double-click returns the input knob to 0.5, which inputValueText shows as 0 dB. It
        // returns the dry/wet knob to 1.0, shown as "Dry =0%, Wet =100%".
        inputKnob = makeKnob (0.5, processor.inputVol->get(), inputValueText);
        dryWetKnob = makeKnob (1.0, processor.dryWet->get(), dryWetValueText);

        // Index i of this table is the text of toggle i. The editor writes the same i into the
        // oversampling choice when that toggle is clicked.
        static const char* const toggleTexts[] = { "OFF", "2x", "4x", "8x" };

        for (size_t i = 0; i < oversamplingToggles.size(); ++i)
        {
            auto& toggle = oversamplingToggles[i];
            toggle = std::make_unique<Toggle> (processor);
            addAndMakeVisible (*toggle);
            toggle->button->setButtonText (toggleTexts[i]);
            // Every button gets the same group id, and sendNotification is passed along with the
            // group change.
            toggle->button->setRadioGroupId (oversamplingRadioGroup, juce::sendNotification);
        }

        meter = std::make_unique<Tovrik::Meter>();
        addAndMakeVisible (*meter);

        // Only the oversampling label gets a component name; the other three labels are left
        // unnamed.
        inputLabel = makeLabel ({}, "INPUT");
        ovLabel_ = makeLabel ("ovLabel_", "OVERSAMPLING");
        dryLabel = makeLabel ({}, "DRY");
        wetLabel = makeLabel ({}, "WET");
    }

    // setOpacity changes the alpha of the colour just set, so the strip is 70% black over what
    // lies under it.
    void paint (juce::Graphics& g) override
    {
        g.setColour (Palette::black);
        g.setOpacity (0.7f);
        g.fillAll();
    }

    // The top row is trimmed off because the editor places this strip at y = 29, one row under the
    // 30-pixel top strip that covers it. In the 650 x 31 design, the controls sit in the 30 rows
    // from y = 1.
    void resized() override
    {
        const auto rows = getLocalBounds().withTrimmedTop (1);

        // Left run, worked through: a 5-pixel gap, the label at x 5 to 43, the knob at 43 to 73, a
        // 10-pixel gap, then the meter at 83 to 141.
        auto left = rows;
        left.removeFromLeft (5);
        inputLabel->setBounds (left.removeFromLeft (38));
        inputKnob->setBounds (left.removeFromLeft (30));
        left.removeFromLeft (10);
        meter->setBounds (left.removeFromLeft (58));

        auto centre = rows;
        // The centred group is 90 + 4 x 30 = 210 pixels wide, so at 650 it starts at (650 - 210) /
        // 2 = 220. The label spans 220 to 310 and the toggles span 310 to 430.
        centre.removeFromLeft (juce::roundToInt ((float) (centre.getWidth() - 210) * 0.5f));
        ovLabel_->setBounds (centre.removeFromLeft (90));

        for (auto& toggle : oversamplingToggles)
            toggle->setBounds (centre.removeFromLeft (30));

        // Right run, from the right edge: the wet label at 620 to 650, the knob at 585 to 615 and
        // the dry label at 550 to 580, with 5-pixel gaps between them.
        auto right = rows;
        wetLabel->setBounds (right.removeFromRight (30));
        right.removeFromRight (5);
        dryWetKnob->setBounds (right.removeFromRight (30));
        right.removeFromRight (5);
        dryLabel->setBounds (right.removeFromRight (30));
    }

    // The members are public so the editor can reach the controls directly to bind them.
    Processor& processor;
    Editor& editor;
    std::unique_ptr<juce::Label> inputLabel;
    std::unique_ptr<Tovrik::Knob> inputKnob;
    std::unique_ptr<Tovrik::Meter> meter;
    std::unique_ptr<juce::Label> ovLabel_;
    // "OFF", "2x", "4x", "8x": oversampling choices 0 to 3.
    std::array<std::unique_ptr<Toggle>, 4> oversamplingToggles;
    std::unique_ptr<juce::Label> dryLabel;
    std::unique_ptr<Tovrik::Knob> dryWetKnob;
    std::unique_ptr<juce::Label> wetLabel;

private:
    // The value is set without notification, so building the knob writes nothing back into the
    // parameter.
    std::unique_ptr<Tovrik::Knob> makeKnob (double doubleClickValue, float value, juce::String (*valueText) (float))
    {
        auto knob = std::make_unique<Tovrik::Knob>();
        knob->setDoubleClickReturnValue (true, doubleClickValue, juce::ModifierKeys::altModifier);
        knob->setValue (value, juce::dontSendNotification);
        // No parent yet, so the value popup is a desktop window of its own, unscaled and unclipped.
        knob->setPopupDisplayEnabled (true, true, getParentComponent(), 2000);
        // The plain function pointer is captured by value, and the slider's double is narrowed to
        // float for it.
        knob->textFromValueFunction = [valueText] (double v) { return valueText ((float) v); };
        addAndMakeVisible (*knob);
        return knob;
    }

    std::unique_ptr<juce::Label> makeLabel (const juce::String& name, const juce::String& text)
    {
        auto label = std::make_unique<juce::Label> (name);
        label->setText (text, juce::dontSendNotification);
        addAndMakeVisible (*label);
        return label;
    }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Distortion)
};
} // namespace Panel
} // namespace Settings
} // namespace Zemplar
} // namespace Tovrik
