#pragma once

#include "AlertBoxes.h"
#include "AtomicFile.h"
#include "CurrentPresetPath.h"
#include "FileReading.h"
#include "LaunchSeam.h"
#include "ProductInfo.h"
#include "SaveDialogSeam.h"
#include "TovrikButtonHamburger.h"
#include "ZemplarMenuLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>
#include <string>

namespace Tovrik::Zemplar::Menu
{
// The hamburger button and its popup: save, save as, preset folder, manual, web site, and the
// editor's sizes.
template <class Processor, class Editor>
class Preset : public juce::Component
{
public:
    // Key of the size sub-menu's title in menuTexts; item ids start at 1.
    static constexpr int sizeMenuTitle = 0;

    Preset (Processor& processorToUse, Editor& editorToUse, int baseWidthToUse, int baseHeightToUse)
        : processor (processorToUse), editor (editorToUse), baseWidth (baseWidthToUse), baseHeight (baseHeightToUse)
    {
        fillMenuTexts();
        hamburgerButton = std::make_unique<Tovrik::Button::Hamburger>();
        addAndMakeVisible (*hamburgerButton);
        hamburgerButton->onClick = [this] { showPresetMenu(); };
    }

    void paint (juce::Graphics&) override {}

    void resized() override
    {
        hamburgerButton->setBounds (getLocalBounds());
    }

    void fillMenuTexts()
    {
        menuTexts = { { 1, "Save Preset" },
                      { 2, "Save Preset As..." },
                      { 3, "Go to Preset Folder..." },
                      { 4, "Resize to Small" },
                      { 5, "Resize to Medium" },
                      { 6, "Resize to Large" },
                      { 7, "Resize to X-Large" },
                      { 8, "Set current as default" },
                      { 9, "User Manual" },
                      { 10, "Visit Tovrik" },
                      { sizeMenuTitle, "User Interface Size" } };
    }

    // The popup as it is shown: items, separators, the size sub-menu and the menu's look.
    juce::PopupMenu createPresetMenu()
    {
        juce::PopupMenu menu;
        const auto add = [this] (juce::PopupMenu& m, int id) { m.addItem (id, menuTexts[id], true, false); };

        add (menu, 1);
        add (menu, 2);
        menu.addSeparator();
        add (menu, 3);
        menu.addSeparator();
        add (menu, 9);
        menu.addSeparator();
        add (menu, 10);
        menu.addSeparator();

        juce::PopupMenu sizes;

        for (int id = 4; id <= 7; ++id)
            add (sizes, id);

        sizes.addSeparator();
        add (sizes, 8);
        menu.addSubMenu (menuTexts[sizeMenuTitle], sizes, true);
        menu.addSeparator();
        menu.setLookAndFeel (&menuLookAndFeel);
        return menu;
    }

    void showPresetMenu()
    {
        // The menu can outlive this component (an editor closing dismisses it later).
        createPresetMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (hamburgerButton.get()),
                                          [safe = juce::Component::SafePointer<Preset> (this)] (int id)
                                          {
                                              if (safe != nullptr)
                                                  safe->handlePresetMenuResult (id);
                                          });
    }

    void handlePresetMenuResult (int id)
    {
        switch (id)
        {
            case 1:
                savePresetInPlace();
                break;

            case 2:
                showSaveDialog();
                break;

            case 3:
                LaunchSeam::openFile (ProductInfo::presetsFolder.getChildFile (ProductInfo::productName));
                break;

            case 4: resizeEditor (0.7071); break;
            case 5: resizeEditor (1.0); break;
            case 6: resizeEditor (1.4142); break;
            case 7: editor.setSize (baseWidth * 2, baseHeight * 2); break;

            case 8:
            {
                auto* topLevel = getTopLevelComponent();
                editor.defaultWidth_ = topLevel->getWidth();
                editor.defaultHeight_ = topLevel->getHeight();
                editor.saveEditorSettings();
                break;
            }

            case 9:
                openUserManual();
                break;

            case 10:
                LaunchSeam::openUrl (juce::URL (ProductInfo::websiteUrl));
                break;

            default:
                break;
        }
    }

    // "User Manual": the manual installed in the folder under its product's name, else a warning.
    void openUserManual (const juce::File& manualsFolder = ProductInfo::userManualsFolder)
    {
        const auto manual = manualsFolder.getChildFile (ProductInfo::productName + " Manual.pdf");

        if (manual.existsAsFile())
            LaunchSeam::openFile (manual);
        else
            showManualNotFoundAlert (nullptr);
    }

    // "Save Preset": the current preset path comes from the project and may name any file, so
    // it is written over, after the question, only when it names a preset file or nothing yet;
    // anything else goes to the Save dialog.
    void savePresetInPlace()
    {
        if (! canSaveInPlace (Tovrik::currentPresetPath (processor)))
        {
            showSaveDialog();
            return;
        }

        const auto target = presetTarget (Tovrik::currentPresetPath (processor));
        showOverwriteQuestion (target.getFileNameWithoutExtension(), target, this,
                               [safe = juce::Component::SafePointer<Preset> (this)] (int result)
                               {
                                   if (safe == nullptr || result != 1)
                                       return;

                                   // The path, or what it names, may have changed while the question was open.
                                   if (safe->canSaveInPlace (Tovrik::currentPresetPath (safe->processor)))
                                       safe->savePresetToFile (Tovrik::currentPresetPath (safe->processor));
                                   else
                                       safe->showSaveDialog();
                               });
    }

    // The file a preset path names, as the system resolves it: a full path stands as it is, a
    // relative one is taken in the user preset folder, and links and ".." lead where they lead.
    static juce::File presetTarget (const juce::String& path)
    {
        const auto joined = juce::File::isAbsolutePath (path) ? path : getPresetFolder (false).getFullPathName() + "/" + path;
        return juce::File (juce::String::fromUTF8 (FileReading::resolve (joined.toStdString()).c_str()));
    }

    // Written over in place only when the file it names has the preset extension and is a
    // regular file or does not exist yet; never a folder, a FIFO, a device or another kind of
    // file.
    bool canSaveInPlace (const juce::String& path) const
    {
        const auto target = presetTarget (path);
        return target.hasFileExtension (processor.presetExtension)
            && FileReading::kindOf (target.getFullPathName().toStdString()) != FileReading::Kind::other;
    }

    // "Save Preset As...": the chosen file, wherever it is, becomes the current preset.
    void showSaveDialog()
    {
        const auto folder = getPresetFolder (false);

        if (! folder.isDirectory())
            folder.createDirectory();

        SaveDialogSeam::launch (fileChooser,
                                { "Save", ProductInfo::presetsFolder.getChildFile (ProductInfo::productName),
                                  "*." + processor.presetExtension },
                                [safe = juce::Component::SafePointer<Preset> (this)] (const juce::File& result)
                                {
                                    if (safe == nullptr || result.getFileName().isEmpty())
                                        return;

                                    // A name typed without the extension gets it, as a saved
                                    // preset must have it to be listed and saved again.
                                    const auto extension = safe->processor.presetExtension;
                                    safe->savePresetToFile (result.hasFileExtension (extension)
                                                                ? result.getFullPathName()
                                                                : result.getFullPathName() + "." + extension);
                                });
    }

    // Writes the current row as a preset file and makes it the current preset. The file is
    // replaced whole or not at all; a write that fails changes nothing and says so.
    void savePresetToFile (const juce::String& path)
    {
        const auto target = presetTarget (path);
        const auto text = processor.buildStateXml (true).toString (juce::XmlElement::TextFormat()).toStdString();
        std::string error;

        if (! AtomicFile::replace (target.getFullPathName().toStdString(), text.data(), text.size(), error))
        {
            showMessageBox (ProductInfo::displayName, "The preset could not be saved to\n" + target.getFullPathName(),
                            this, {}, juce::MessageBoxIconType::WarningIcon);
            return;
        }

        Tovrik::setCurrentPresetPath (processor, path);
        processor.presetCompareNeeded = true;

        auto& list = *editor.topPanel_->presetList;
        list.refreshPresetList();
        list.setDisplayedPreset (path);
    }

    Processor& processor;
    Editor& editor;
    int baseWidth;
    int baseHeight;
    Menu::LookAndFeel menuLookAndFeel;
    std::unique_ptr<Tovrik::Button::Hamburger> hamburgerButton;
    std::unique_ptr<juce::FileChooser> fileChooser;
    std::map<int, juce::String> menuTexts;

private:
    void resizeEditor (double factor)
    {
        editor.setSize (juce::roundToInt (baseWidth * factor), juce::roundToInt (baseHeight * factor));
    }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Preset)
};
} // namespace Tovrik::Zemplar::Menu
