#pragma once

#include "TovrikButtonCopy.h"
#include "TovrikLookAndFeel.h"
#include "SharedConstants.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace Tovrik
{
// Copies one value row of the current program onto its other row. Paths, the active row,
// parameters and the amp model stay as they are; nobody is notified.
template <class Processor>
void copyRow (Processor& processor, int from, int to)
{
    auto& program = processor.programs[processor.currentProgram.load()];

    for (int i = 0; i < processor.paramInfos.size(); ++i)
        program.values[to][i] = program.values[from][i].load();
}

// The A/B row selector: two radio text buttons with the copy arrow between them. It keeps no
// row of its own; the buttons start from the current program's active row and then follow clicks.
template <class Processor>
class Page : public juce::Component
{
public:
    class LookAndFeel : public Tovrik::LookAndFeel
    {
    public:
        void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool) override
        {
            g.setFont (getTextButtonFont (button, button.getHeight()));

            if (button.isMouseOver())
                g.setColour (Palette::grey);
            else if (button.getToggleState())
                g.setColour (juce::Colours::white);
            else
                g.setColour (Palette::grey.darker (0.5f));

            g.drawFittedText (button.getButtonText(), 0, 0, button.getWidth(), button.getHeight(),
                              juce::Justification::centred, 1);
        }
    };

    explicit Page (Processor& processor)
        : buttonTexts ("A", "B")
    {
        copyButton = std::make_unique<Tovrik::Button::Copy>();
        copyButton->setBufferedToImage (true);
        addAndMakeVisible (*copyButton);

        for (int row = 0; row < 2; ++row)
        {
            buttons[row] = std::make_unique<juce::TextButton> (buttonTexts[row]);
            buttons[row]->setButtonText (buttonTexts[row]);
            buttons[row]->setRadioGroupId (99999, juce::sendNotification);
            buttons[row]->setClickingTogglesState (true);
            buttons[row]->setLookAndFeel (&lookAndFeel);
            addAndMakeVisible (*buttons[row]);
        }

        copyButton->onClick = [this, &processor]
        {
            if (buttons[0]->getToggleState())
                copyRow (processor, 0, 1);
            else if (buttons[1]->getToggleState())
                copyRow (processor, 1, 0);
        };

        const int active = processor.programs[processor.currentProgram.load()].activeChannel;
        buttons[active == 1 ? 1 : 0]->setToggleState (true, juce::sendNotification);
    }

    ~Page() override
    {
        for (auto& button : buttons)
            button->setLookAndFeel (nullptr);

        copyButton.reset();

        for (auto& button : buttons)
            button.reset();
    }

    void resized() override
    {
        auto area = getLocalBounds();
        buttons[0]->setBounds (area.removeFromLeft (30));
        copyButton->setBounds (area.removeFromLeft (12));
        buttons[1]->setBounds (area.removeFromLeft (30));
    }

    std::unique_ptr<juce::TextButton> buttons[2];
    std::unique_ptr<Tovrik::Button::Copy> copyButton;
    juce::StringArray buttonTexts;
    LookAndFeel lookAndFeel;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Page)
};
} // namespace Tovrik
