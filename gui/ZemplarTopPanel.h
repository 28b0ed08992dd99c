#pragma once

#include "AboutBox.h"
#include "TovrikButtonGear.h"
#include "TovrikButtonLogo.h"
#include "TovrikPage.h"
#include "TovrikPresetList.h"
#include "ZemplarPresetMenu.h"
#include "SharedConstants.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace Tovrik::Zemplar::Panel
{
// The 30-pixel bar along the top of the editor, laid out in a 650 x 30 design that the editor
// scales: logo, preset menu, preset list, A/B selector and gear. The editor binds the gear.
template <class Processor, class Editor>
class Top : public juce::Component
{
public:
    struct Options
    {
        bool showGear;
        bool showLibraryCredit;
        int baseWidth;
        int baseHeight;
    };

    Top (Processor& processorToUse, Editor& editorToUse, Options optionsToUse)
        : processor (processorToUse), editor (editorToUse), options (optionsToUse)
    {
        setName (SectionNames::TOP);

        logoButton = std::make_unique<Tovrik::Button::Logo>();
        logoButton->onClick = [this] { Tovrik::Zemplar::launchAboutBox (editor, options.showLibraryCredit); };
        addAndMakeVisible (*logoButton);

        presetMenu = std::make_unique<Menu::Preset<Processor, Editor>> (processor, editor, options.baseWidth,
                                                                         options.baseHeight);
        addAndMakeVisible (*presetMenu);

        presetList = std::make_unique<List::Preset<Processor, Editor>> (processor, editor);
        addAndMakeVisible (*presetList);

        page = std::make_unique<Page<Processor>> (processor);
        addAndMakeVisible (*page);
        page->buttons[0]->onClick = [this] { selectRow (0, true); };
        page->buttons[1]->onClick = [this] { selectRow (1, true); };

        gearButton = std::make_unique<Tovrik::Button::Gear>();

        if (options.showGear)
            addAndMakeVisible (*gearButton);
        else
            addChildComponent (*gearButton);
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (Palette::black);
    }

    void resized() override
    {
        logoButton->setBounds (0, 0, 30, 30);
        presetMenu->setBounds (juce::Rectangle<int> (100, 0, 30, 30).reduced (4));
        gearButton->setBounds (getWidth() - 30, 0, 30, 30);
        page->setBounds (getWidth() - 127, 0, 127, 30);

        const int listX = 130;
        const int listWidth = juce::jmin (page->getX() - presetMenu->getRight(), 520);
        presetList->setBounds (listX, 0, juce::jmax (0, listWidth), 30);
    }

    // Makes a row of the current program active (applying its values when apply is set) and
    // shows its preset and copy direction.
    void selectRow (int row, bool apply)
    {
        auto& program = processor.programs[processor.currentProgram.load()];

        if (apply)
        {
            // As a program change: the values go to the row unheard, then one push, which the
            // amp model fades out and in. The audio thread's lock is never taken here.
            program.activeChannel = row;
            processor.dspSynced = false;

            for (int i = 0; i < processor.getParameters().size(); ++i)
                processor.setParameterValue (i, processor.getProgramValue (i));

            processor.syncDspIfPrepared();
            processor.controlsNeedRefresh = true;
            processor.presetCompareNeeded = true;
            processor.updateHostDisplay();
        }

        showRow (row);
    }

    // Shows a row's preset and sets the copy arrow from it, without touching the A and B buttons.
    void showRow (int row)
    {
        presetList->setDisplayedPreset (processor.getPresetPath (processor.currentProgram.load(), row));
        page->copyButton->setToggleState (row != 0, juce::dontSendNotification);
    }

    Processor& processor;
    Editor& editor;
    Options options;
    std::unique_ptr<Tovrik::Button::Logo> logoButton;
    std::unique_ptr<Menu::Preset<Processor, Editor>> presetMenu;
    std::unique_ptr<List::Preset<Processor, Editor>> presetList;
    std::unique_ptr<Page<Processor>> page;
    std::unique_ptr<Tovrik::Button::Gear> gearButton;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Top)
};
} // namespace Tovrik::Zemplar::Panel
