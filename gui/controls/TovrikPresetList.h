/*
 * Declares the preset browser component template. Opening the combo rebuilds the list from disk:
 * scanPresetFolder walks the user preset folder depth first, filling the combo's menu and
 * presetFiles in step. Picking an item loads that file into the processor and records it as the
 * current preset path; the previous and next buttons select a neighbour, which loads the same way.
 * Selection, stepping and the modified mark all locate the current preset again by looking up
 * currentPresetPath in presetFiles.
 */
#pragma once

#include "AlertBoxes.h"
#include "CurrentPresetPath.h"
#include "DocumentScreening.h"
#include "ProductInfo.h"
#include "TovrikButtonNext.h"
#include "TovrikButtonPrev.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <filesystem>
#include <memory>

namespace Tovrik::List
{
// The preset browser: a combo box listing every preset of the user preset folder as a tree of
// sub-menus, with previous and next buttons at its right end. List index i, combo item id i + 1
// and presetFiles[i] name the same file.
template <class Processor, class Editor>
class Preset : public juce::Component
{
public:
    // Rebuilds the list from disk before the popup opens, so it always shows the folder as it is.
    class ComboBox : public juce::ComboBox
    {
    public:
        explicit ComboBox (Preset& owner) : list (owner)
        {
            setJustificationType (juce::Justification::centred);
            setBufferedToImage (true);
        }

        // Refreshing before the base class handles the press makes the popup open on the rebuilt
        // menu.
        void mouseDown (const juce::MouseEvent& e) override
        {
            list.refreshPresetList();
            juce::ComboBox::mouseDown (e);
        }

    private:
        Preset& list;
    };

    // Folder links can form cycles and trees can be huge: a folder that is one of its own
    // ancestors is not entered, and depth and entries are bounded.
    static constexpr int maxFolderDepth = 16;
    static constexpr int maxScanEntries = 10000;

    // One instance serves a whole scan; the recursion pushes and pops ancestors, and each
    // sub-folder or preset spends one entry.
    struct ScanBounds
    {
        juce::StringArray ancestors; // canonical paths from the top folder down
        int entriesLeft = maxScanEntries;
    };

    Preset (Processor& processorToUse, Editor& editorToUse)
        : processor (processorToUse), editor (editorToUse)
    {
        // The combo is added first so the buttons, added after it, sit on top of its right end.
        presetCombo = std::make_unique<ComboBox> (*this);
        addAndMakeVisible (*presetCombo);

        prevButton = std::make_unique<Tovrik::Button::Prev>();
        addAndMakeVisible (*prevButton);
        prevButton->onClick = [this] { step (-1); };

        nextButton = std::make_unique<Tovrik::Button::Next>();
        addAndMakeVisible (*nextButton);
        nextButton->onClick = [this] { step (1); };

        presetCombo->onChange = [this]
        {
            loadPresetAtIndex (presetCombo->getSelectedItemIndex());
            updateNavigationButtons (presetCombo->getSelectedItemIndex());
        };

        refreshPresetList();
    }

    void resized() override
    {
        // For 200 x 30 the combo spans y 3 to 27 over the full width, and the two 12 px buttons
        // sit at x 170 and 182, 6 px in from the right.
        const int width = getWidth();
        const int comboHeight = juce::jmax (0, getHeight() - 6);
        presetCombo->setBounds (0, 3, width, comboHeight);

        const int right = juce::jmax (0, width - 6);
        const int buttonsWidth = juce::jmin (24, right);
        const int prevWidth = juce::jmin (12, buttonsWidth);
        const int nextWidth = juce::jmin (12, buttonsWidth - prevWidth);
        prevButton->setBounds (right - buttonsWidth, 3, prevWidth, comboHeight);
        nextButton->setBounds (right - buttonsWidth + prevWidth, 3, nextWidth, comboHeight);
    }

    void refreshPresetList()
    {
        const auto folder = getPresetFolder (false);
        const auto wildcard = "*." + processor.presetExtension;

        presetFiles.clear();
        // Clearing and reselecting without notification keeps a refresh from loading a preset.
        presetCombo->clear (juce::dontSendNotification);

        // The counter starts at 0 and is bumped before each item, so with presetFiles emptied
        // above, id n names presetFiles[n - 1].
        int counter = 0;
        scanPresetFolder (*presetCombo->getRootMenu(), folder.getFullPathName(), counter, wildcard, presetFiles, true);

        presetCombo->setSelectedItemIndex (indexOfPreset (Tovrik::currentPresetPath (processor)), juce::dontSendNotification);
        updateNavigationButtons (presetCombo->getSelectedItemIndex());
        updateModifiedMark();
    }

    // A bare name is taken inside the user preset folder; the Init preset stands in for a path
    // that is not listed.
    int indexOfPreset (const juce::String& path) const
    {
        // An absolute path passes through getChildFile unchanged; if neither it nor the Init
        // preset is listed the result is -1.
        const auto index = presetFiles.indexOf (getPresetFolder (false).getChildFile (path));

        if (index >= 0)
            return index;

        return presetFiles.indexOf (getInitPresetFile (processor.presetExtension, false));
    }

    void setDisplayedPreset (const juce::String& path)
    {
        presetCombo->setText (fileAt (indexOfPreset (path)).getFileNameWithoutExtension(), juce::dontSendNotification);
    }

    void updateModifiedMark()
    {
        const int index = indexOfPreset (Tovrik::currentPresetPath (processor));
        const auto file = fileAt (index);

        // An unlisted file, or one deleted since the scan, leaves the text as it is.
        if (! file.existsAsFile())
            return;

        const auto document = DocumentScreening::parseFile (file);
        const auto name = file.getFileNameWithoutExtension();

        // The check re-parses the file on disk on every call.
        if (processor.isPresetModified (document.get()))
        {
            presetCombo->changeItemText (index + 1, name + "*");
            presetCombo->setText (name + "*", juce::dontSendNotification);
        }
        else if (presetCombo->getText() != name)
        {
            presetCombo->changeItemText (index + 1, name);
            presetCombo->setText (name, juce::dontSendNotification);
        }
    }

    void loadPresetAtIndex (int index)
    {
        // These flags and the host refresh are set before the file check, so they take effect even
        // when nothing loads.
        processor.controlsNeedRefresh = true;
        processor.presetCompareNeeded = true;
        processor.updateHostDisplay();

        const auto file = fileAt (index);

        if (! file.existsAsFile())
            return;

        const auto document = DocumentScreening::parseFile (file);
        const int result = processor.loadStateXml (document.get(), true);
        // The path is recorded whatever loadStateXml returns; only the newer-version result raises
        // an alert.
        Tovrik::setCurrentPresetPath (processor, file.getFullPathName());

        if (result == Processor::loadNewerPreset)
            showNewerVersionAlert (file.getFileName(), nullptr, {});
    }

    void updateNavigationButtons (int index)
    {
        // With 5 items, index 0 disables previous and index 4 disables next.
        const int last = presetCombo->getNumItems() - 1;
        const bool first = index == 0;
        const bool atEnd = ! first && index == last;

        prevButton->setEnabled (! first);
        nextButton->setEnabled (! atEnd);
    }

    // Fills a menu from a folder: its sub-folders first (when asked), each as a sub-menu of its
    // own tree, then its presets; item ids continue from the counter in depth-first order.
    juce::PopupMenu scanPresetFolder (juce::PopupMenu& menu, const juce::String& folderPath, int& counter,
                                      const juce::String& wildcard, juce::Array<juce::File>& files,
                                      bool includeSubFolders, ScanBounds* bounds = nullptr)
    {
        ScanBounds topBounds;

        if (bounds == nullptr)
            bounds = &topBounds;

        const juce::File folder (folderPath);
        bounds->ancestors.add (canonicalPath (folder));

        // The ancestor list includes the folder being scanned, so a folder 16 levels deep still
        // lists sub-folders, but those scan only their presets.
        if (includeSubFolders && bounds->ancestors.size() <= maxFolderDepth)
        {
            auto subFolders = folder.findChildFiles (juce::File::findDirectories | juce::File::ignoreHiddenFiles,
                                                     false, "*");
            std::sort (subFolders.begin(), subFolders.end(), compareFileNamesNatural);

            for (const auto& subFolder : subFolders)
            {
                if (bounds->entriesLeft <= 0)
                    break;

                // A sub-folder resolving to a folder already on the path is skipped, which stops
                // link cycles.
                if (bounds->ancestors.contains (canonicalPath (subFolder)))
                    continue;

                // Entering a sub-folder spends an entry, so the 10000 limit counts folders and
                // presets together.
                --bounds->entriesLeft;
                juce::PopupMenu subMenu;
                const auto filled = scanPresetFolder (subMenu, folder.getChildFile (subFolder.getFileName()).getFullPathName(),
                                                      counter, wildcard, files, true, bounds);
                menu.addSubMenu (subFolder.getFileName(), filled, true);
            }
        }

        auto presets = folder.findChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, false, wildcard);
        std::sort (presets.begin(), presets.end(), compareFileNamesNatural);

        for (const auto& preset : presets)
        {
            if (bounds->entriesLeft <= 0)
                break;

            --bounds->entriesLeft;
            ++counter;
            menu.addItem (counter, preset.getFileNameWithoutExtension(), true, false);
            files.add (preset);
        }

        // Popping on the way out keeps siblings from looking like ancestors.
        bounds->ancestors.remove (bounds->ancestors.size() - 1);
        return menu;
    }

    // Digit runs compare by value and letters ignore case: "preset 2" before "Preset 10".
    static bool compareFileNamesNatural (juce::File a, juce::File b)
    {
        return a.getFileName().compareNatural (b.getFileName(), false) < 0;
    }

    Processor& processor;
    Editor& editor;
    std::unique_ptr<Tovrik::Button::Prev> prevButton;
    std::unique_ptr<Tovrik::Button::Next> nextButton;
    juce::Array<juce::File> presetFiles;
    std::unique_ptr<ComboBox> presetCombo;

private:
    juce::File fileAt (int index) const
    {
        // An out-of-range index, such as -1 from indexOfPreset, yields a default-constructed File
        // instead of reading past the array.
        return juce::isPositiveAndBelow (index, presetFiles.size()) ? presetFiles.getReference (index) : juce::File();
    }

    void step (int delta)
    {
        // Steps from the current preset's index rather than the combo's selection; the
        // asynchronous notification runs onChange, and so the load, after this click returns.
        presetCombo->setSelectedItemIndex (indexOfPreset (Tovrik::currentPresetPath (processor)) + delta, juce::sendNotificationAsync);
    }

    static juce::String canonicalPath (const juce::File& folder)
    {
        std::error_code error;
        // The non-throwing overload reports failure, for example on a missing folder, through
        // error, and the unresolved path is used instead.
        const auto canonical = std::filesystem::canonical (folder.getFullPathName().toStdString(), error);
        return error ? folder.getFullPathName() : juce::String (canonical.string());
    }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Preset)
};
} // namespace Tovrik::List
