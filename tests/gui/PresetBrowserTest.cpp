/*
 * Drives the preset list and preset menu of a real editor against a preset folder on disk: listing
 * order, link and depth limits, navigation buttons, loading, the modified mark, saving with
 * overwrite questions and save dialogs, window sizes and the menu's launch entries. The fixture
 * creates the folder and swaps LaunchSeam's launchers for recorders in SetUp, then resets both
 * seams in TearDown, so no test opens a browser, file manager or native dialog. Presets are
 * written from the processor's own state XML with every parameter set to one value, so a load
 * shows in parameter 3's value. Alerts and async combo notifications are waited for by pumping
 * messages.
 */
#include "EditorParts.h"
#include "LaunchSeam.h"
#include "SaveDialogSeam.h"

#include <unistd.h>
#include <vector>

namespace
{
using GuiTest::topPanelOf;
using Editor = GuiTest::TickedEditor;

class PresetBrowser : public GuiTest::EditorFixture
{
protected:
    // The base set-up runs first. If the preset folder cannot be created, the ASSERT ends the test
    // here.
    void SetUp() override
    {
        EditorFixture::SetUp();
        folder = getPresetFolder (false);
        ASSERT_TRUE (folder.createDirectory());

        // The recorders capture this, so TearDown must remove them before the fixture goes away.
        // toString (false) keeps only the bare address for comparison.
        Tovrik::LaunchSeam::replace ([this] (const juce::URL& url) { openedUrls.add (url.toString (false)); return true; },
                                     [this] (const juce::File& f) { openedFiles.add (f); return true; });
    }

    void TearDown() override
    {
        EditorFixture::TearDown();
        // Resets both seams with empty functions. This removes the recorders from SetUp and any
        // dialog stub a test installed.
        Tovrik::LaunchSeam::replace ({}, {});
        Tovrik::SaveDialogSeam::replace ({});
    }

    // Writes a preset file holding value for every parameter.
    juce::File writePreset (const juce::String& relativePath, float value, const juce::String& presetVersion = "1.0")
    {
        // The active channel's values are overwritten only while buildStateXml serialises them.
        // They are then restored, so writing a preset leaves the processor as it was.
        auto& program = processor.programs[processor.currentProgram.load()];
        const int row = program.activeChannel;
        float saved[ZemplarBrosnaQXAudioProcessor::numParams];

        for (int i = 0; i < ZemplarBrosnaQXAudioProcessor::numParams; ++i)
        {
            saved[i] = program.values[row][i];
            program.values[row][i] = value;
        }

        auto document = processor.buildStateXml (true);
        // presetVersion is set on the document's second child. This lets a test write a version
        // above the default "1.0".
        document.getChildElement (1)->setAttribute ("presetVersion", presetVersion);

        for (int i = 0; i < ZemplarBrosnaQXAudioProcessor::numParams; ++i)
            program.values[row][i] = saved[i];

        const auto file = folder.getChildFile (relativePath);
        // The parent is created so that relative paths with sub-folders, such as "A/inside
        // A.tbqxp", can be written. The same helper also writes non-preset names such as
        // notes.txt.
        file.getParentDirectory().createDirectory();
        EXPECT_TRUE (document.writeTo (file));
        return file;
    }

    // Returns a reference so a test can store a path directly, such as a bare name or a missing
    // file.
    juce::String& currentPath()
    {
        auto& program = processor.programs[processor.currentProgram.load()];
        return program.presetPath[program.activeChannel.load()];
    }

    // Every preset holds one value for all parameters, so parameter 3's value shows which preset
    // is loaded.
    float cleanLevelValue() { return processor.getParameters()[3]->getValue(); }

    static juce::AlertWindow* openAlert() { return GuiTest::currentModal<juce::AlertWindow>(); }

    static void answer (juce::AlertWindow& alert, const juce::String& buttonText)
    {
        // Buttons are matched by their exact text ("YES", "NO", "OK"). A failed ASSERT returns
        // only from this helper. pumpUntil then waits until the alert has gone, so the next check
        // starts without one.
        auto* button = GuiTest::findChild<juce::TextButton> (alert, [&] (juce::TextButton& b) { return b.getButtonText() == buttonText; });
        ASSERT_NE (button, nullptr) << buttonText;
        button->triggerClick();
        GuiTest::pumpUntil ([] { return openAlert() == nullptr; });
    }

    // The texts of a menu's entries; sub-menus as "[title]" followed by their entries and "[/]".
    static juce::StringArray outline (const juce::PopupMenu& menu)
    {
        juce::StringArray result;

        // false means not recursive. Sub-menus are walked by hand so their "[title]" and "[/]"
        // markers can be added.
        for (juce::PopupMenu::MenuItemIterator it (menu, false); it.next();)
        {
            const auto& item = it.getItem();

            if (item.subMenu != nullptr)
            {
                result.add ("[" + item.text + "]");
                result.addArray (outline (*item.subMenu));
                result.add ("[/]");
            }
            else if (! item.isSeparator)
            {
                // Separators are skipped. Each item carries its id after '#', so the outline
                // checks ids as well as order.
                result.add (item.text + "#" + juce::String (item.itemID));
            }
        }

        return result;
    }

    juce::File folder;
    juce::StringArray openedUrls;
    juce::Array<juce::File> openedFiles;
};

TEST_F (PresetBrowser, FoldersFirstInNaturalOrderThenPresets)
{
    for (auto sub : { "b", "A", "10" })
        ASSERT_TRUE (folder.getChildFile (sub).createDirectory());

    writePreset ("9/nine.tbqxp", 0.1f);
    writePreset ("A/inside A.tbqxp", 0.1f);
    writePreset ("Preset 10.tbqxp", 0.1f);
    writePreset ("preset 2.tbqxp", 0.1f);
    writePreset ("v1.2 bank/x.tbqxp", 0.1f);
    // Hidden and foreign files are not listed.
    writePreset (".hidden.tbqxp", 0.1f);
    writePreset (".secret/deep.tbqxp", 0.1f);
    writePreset ("notes.txt", 0.1f);
    writePreset ("old.tbqxp.bak", 0.1f);

    Editor editor (processor);
    auto& list = *topPanelOf (editor).presetList;

    // Folders come first, in natural, case-insensitive order ("9" before "10", "A" before "b"),
    // each followed by its contents. Empty folders stay. Top-level presets follow ("preset 2"
    // before "Preset 10"). Ids number the presets 1 to 5 in menu order. Hidden files, files in
    // hidden folders and other extensions are absent.
    EXPECT_EQ (outline (*list.presetCombo->getRootMenu()).joinIntoString ("|"),
               "[9]|nine#1|[/]|[10]|[/]|[A]|inside A#2|[/]|[b]|[/]|[v1.2 bank]|x#3|[/]|preset 2#4|Preset 10#5");

    // presetFiles holds only the five listed presets, in the same order as the menu.
    ASSERT_EQ (list.presetFiles.size(), 5);
    EXPECT_EQ (list.presetFiles[0], folder.getChildFile ("9/nine.tbqxp"));
    EXPECT_EQ (list.presetFiles[3], folder.getChildFile ("preset 2.tbqxp"));
    EXPECT_EQ (list.presetFiles[4], folder.getChildFile ("Preset 10.tbqxp"));

    for (int i = 0; i < list.presetFiles.size(); ++i)
    {
        // Combo index i carries id i + 1, and its text is the file name without extension.
        EXPECT_EQ (list.presetCombo->getItemId (i), i + 1);
        EXPECT_EQ (list.presetCombo->getItemText (i), list.presetFiles[i].getFileNameWithoutExtension());
    }
}

TEST_F (PresetBrowser, FolderLinksBackToAnAncestorAreNotFollowed)
{
    writePreset ("Loop/in loop.tbqxp", 0.1f);
    writePreset ("Real/real.tbqxp", 0.1f);
    writePreset ("top.tbqxp", 0.1f);
    // "back" points at the root by absolute path, "up" at Loop's parent through "..", and "self"
    // at Real through "."; none of them show in the menu.
    ASSERT_EQ (symlink (folder.getFullPathName().toRawUTF8(), folder.getChildFile ("Loop/back").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (symlink ("..", folder.getChildFile ("Loop/up").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (symlink (".", folder.getChildFile ("Real/self").getFullPathName().toRawUTF8()), 0);
    // A link to a folder that is no ancestor is an ordinary sub-folder.
    ASSERT_EQ (symlink (folder.getChildFile ("Real").getFullPathName().toRawUTF8(),
                        folder.getChildFile ("Loop/alias").getFullPathName().toRawUTF8()), 0);

    Editor editor (processor);
    auto& list = *topPanelOf (editor).presetList;

    // "alias" leads to Real, which is not its ancestor, so real.tbqxp is listed twice with
    // separate ids, #1 and #3.
    EXPECT_EQ (outline (*list.presetCombo->getRootMenu()).joinIntoString ("|"),
               "[Loop]|[alias]|real#1|[/]|in loop#2|[/]|[Real]|real#3|[/]|top#4");
}

TEST_F (PresetBrowser, DeepFolderTreesAreBounded)
{
    auto deep = folder;

    // Builds a path of 40 nested "d" folders.
    for (int depth = 0; depth < 40; ++depth)
        deep = deep.getChildFile ("d");

    writePreset (deep.getRelativePathFrom (folder) + "/bottom.tbqxp", 0.1f);
    writePreset ("d/shallow.tbqxp", 0.1f);

    Editor editor (processor);
    auto& list = *topPanelOf (editor).presetList;
    // Only the shallow preset is listed, so the scan stops somewhere below depth 40.
    ASSERT_EQ (list.presetFiles.size(), 1);
    EXPECT_EQ (list.presetFiles[0].getFileName(), "shallow.tbqxp");
}

TEST_F (PresetBrowser, NavigationButtonsFollowTheIndex)
{
    struct Case
    {
        int presets, index;
        bool prev, next;
    };

    // Each case is preset count, index, prev enabled, next enabled. With no presets, only prev is
    // on. Index 0 turns prev off, the last index turns next off, and -1 with presets turns both
    // on.
    for (const auto& c : { Case { 0, -1, true, false }, Case { 1, 0, false, true }, Case { 3, 0, false, true },
                           Case { 3, 2, true, false }, Case { 3, 1, true, true }, Case { 3, -1, true, true } })
    {
        // Each case starts from an empty folder, and the editor made below lists only that case's
        // presets.
        folder.deleteRecursively();
        folder.createDirectory();

        for (int i = 0; i < c.presets; ++i)
            writePreset ("p" + juce::String (i) + ".tbqxp", 0.1f);

        Editor editor (processor);
        auto& list = *topPanelOf (editor).presetList;
        // Called directly with the index, so the button rule is tested apart from loading.
        list.updateNavigationButtons (c.index);
        EXPECT_EQ (list.prevButton->isEnabled(), c.prev) << c.presets << " presets, index " << c.index;
        EXPECT_EQ (list.nextButton->isEnabled(), c.next) << c.presets << " presets, index " << c.index;
    }
}

TEST_F (PresetBrowser, EmptyFolderShowsNothing)
{
    Editor editor (processor);
    auto& list = *topPanelOf (editor).presetList;

    // This matches the { 0, -1 } navigation case: no selection, no text, prev on, next off.
    EXPECT_EQ (list.presetCombo->getSelectedItemIndex(), -1);
    EXPECT_EQ (list.presetCombo->getText(), "");
    EXPECT_TRUE (list.prevButton->isEnabled());
    EXPECT_FALSE (list.nextButton->isEnabled());
}

TEST_F (PresetBrowser, UnlistedPathFallsBackToInit)
{
    writePreset ("Init.tbqxp", 0.1f);
    writePreset ("Other.tbqxp", 0.1f);
    // The stored path names a file that does not exist.
    currentPath() = "Missing.tbqxp";

    {
        Editor editor (processor);
        auto& combo = *topPanelOf (editor).presetList->presetCombo;
        // The trailing '*' is trimmed because this test checks only which entry is shown, not the
        // modified mark.
        EXPECT_EQ (combo.getText().trimCharactersAtEnd ("*"), "Init");
        EXPECT_EQ (topPanelOf (editor).presetList->indexOfPreset ("Missing.tbqxp"), 0);
    }

    // The inner block has already destroyed the first editor. Without Init, the next editor
    // selects nothing.
    folder.getChildFile ("Init.tbqxp").deleteFile();
    Editor editor (processor);
    auto& combo = *topPanelOf (editor).presetList->presetCombo;
    EXPECT_EQ (combo.getSelectedItemIndex(), -1);
    EXPECT_EQ (combo.getText(), "");
}

TEST_F (PresetBrowser, BareFactoryPathFindsShowsAndSavesTheFileInTheFolder)
{
    const auto file = writePreset ("Sunny Sky.tbqxp", 0.3f);
    writePreset ("Aaa.tbqxp", 0.3f);
    currentPath() = "Sunny Sky.tbqxp";

    Editor editor (processor);
    auto& list = *topPanelOf (editor).presetList;
    // The bare name is found in the folder. "Aaa" sorts first, so Sunny Sky is at index 1.
    EXPECT_EQ (list.presetCombo->getSelectedItemIndex(), 1);
    EXPECT_EQ (list.presetCombo->getText().trimCharactersAtEnd ("*"), "Sunny Sky");

    processor.setParameterValue (4, 0.9f);
    // Saving through the bare path writes the folder's file. The path stays bare, the file matches
    // the processor, and the mark goes.
    topPanelOf (editor).presetMenu->savePresetToFile (currentPath());

    EXPECT_EQ (currentPath(), "Sunny Sky.tbqxp");
    const auto saved = DocumentScreening::parseFile (file);
    ASSERT_NE (saved, nullptr);
    EXPECT_FALSE (processor.isPresetModified (saved.get()));
    EXPECT_EQ (list.presetCombo->getText(), "Sunny Sky");
}

TEST_F (PresetBrowser, ModifiedMarkAppearsAfterAChangeAndGoesAfterSavePresetYes)
{
    writePreset ("First.tbqxp", 0.2f);
    const auto second = writePreset ("Second.tbqxp", 0.2f);
    Editor editor (processor);
    auto& list = *topPanelOf (editor).presetList;

    // Loading by index stores the full path, not the bare name.
    list.loadPresetAtIndex (1);
    EXPECT_EQ (currentPath(), second.getFullPathName());
    // timerCallback is called by hand to refresh the combo text, since these tests do not wait for
    // the editor's timer.
    editor.timerCallback();
    EXPECT_EQ (list.presetCombo->getText(), "Second");

    processor.setParameterValue (5, 0.8f);
    editor.timerCallback();
    // After a change, the '*' appears on both the shown text and the item's text, and the
    // selection stays on the item.
    EXPECT_EQ (list.presetCombo->getText(), "Second*");
    EXPECT_EQ (list.presetCombo->getItemText (1), "Second*");
    EXPECT_EQ (list.presetCombo->getSelectedItemIndex(), 1);

    // Menu result 1 is Save Preset. Because the file exists, it asks before overwriting, and the
    // question is the alert's name.
    topPanelOf (editor).presetMenu->handlePresetMenuResult (1);
    ASSERT_TRUE (GuiTest::pumpUntil ([] { return openAlert() != nullptr; }));
    EXPECT_EQ (openAlert()->getName(), "Second is already exist.");
    answer (*openAlert(), "YES");

    editor.timerCallback();
    EXPECT_EQ (list.presetCombo->getText(), "Second");
    EXPECT_EQ (list.presetCombo->getItemText (1), "Second");
    // After YES the file holds the current values, so the preset no longer counts as modified.
    EXPECT_FALSE (processor.isPresetModified (DocumentScreening::parseFile (second).get()));
}

TEST_F (PresetBrowser, OverwriteQuestionAnsweredNoWritesNothing)
{
    const auto file = writePreset ("Keep.tbqxp", 0.2f);
    currentPath() = "Keep.tbqxp";
    Editor editor (processor);
    const auto before = file.loadFileAsString();

    processor.setParameterValue (5, 0.8f);
    topPanelOf (editor).presetMenu->handlePresetMenuResult (1);
    ASSERT_TRUE (GuiTest::pumpUntil ([] { return openAlert() != nullptr; }));
    answer (*openAlert(), "NO");

    // After NO the file's text is unchanged, byte for byte.
    EXPECT_EQ (file.loadFileAsString(), before);
}

TEST_F (PresetBrowser, ChoosingTheShownEntryReloadsNothing)
{
    writePreset ("One.tbqxp", 0.2f);
    writePreset ("Two.tbqxp", 0.6f);
    Editor editor (processor);
    auto& combo = *topPanelOf (editor).presetList->presetCombo;

    // Selecting with an async notification means the load happens only once messages are pumped.
    combo.setSelectedItemIndex (0, juce::sendNotificationAsync);
    GuiTest::pumpUntil ([&] { return std::abs (cleanLevelValue() - 0.2f) < 1e-6f; });
    ASSERT_FLOAT_EQ (cleanLevelValue(), 0.2f);

    // A change that the file does not hold, marked; choosing the same entry keeps it.
    processor.setParameterValue (3, 0.5f);
    editor.timerCallback();
    ASSERT_EQ (combo.getText(), "One*");
    // Re-choosing the shown entry after an unsaved change is ignored: after 50 pumped messages the
    // changed 0.5 is still there.
    combo.setSelectedItemIndex (0, juce::sendNotificationAsync);
    GuiTest::pumpMessages (50);
    EXPECT_FLOAT_EQ (cleanLevelValue(), 0.5f);

    combo.setSelectedItemIndex (1, juce::sendNotificationAsync);
    GuiTest::pumpUntil ([&] { return std::abs (cleanLevelValue() - 0.6f) < 1e-6f; });
    EXPECT_FLOAT_EQ (cleanLevelValue(), 0.6f);
    // Moving away to Two and back to One does reload One's 0.2.
    combo.setSelectedItemIndex (0, juce::sendNotificationAsync);
    GuiTest::pumpUntil ([&] { return std::abs (cleanLevelValue() - 0.2f) < 1e-6f; });
    EXPECT_FLOAT_EQ (cleanLevelValue(), 0.2f);
}

TEST_F (PresetBrowser, SteppingLoadsNeighboursAndOutsideLoadsNothing)
{
    const auto one = writePreset ("One.tbqxp", 0.2f);
    const auto two = writePreset ("Two.tbqxp", 0.6f);
    currentPath() = "One.tbqxp";
    Editor editor (processor);
    auto& list = *topPanelOf (editor).presetList;
    // HostReports counts the processor's notifications to the host and keeps the last one.
    GuiTest::HostReports host (processor);

    list.nextButton->triggerClick();
    ASSERT_TRUE (GuiTest::pumpUntil ([&] { return currentPath() == two.getFullPathName(); }));
    EXPECT_FLOAT_EQ (cleanLevelValue(), 0.6f);

    // The host learns that the program changed, so the project counts as modified.
    EXPECT_GT (host.changes, 0);
    EXPECT_TRUE (host.last.programChanged);
    EXPECT_FALSE (list.nextButton->isEnabled());

    // Past the end: the selection is cleared and nothing loads.
    list.nextButton->onClick();
    GuiTest::pumpUntil ([&] { return list.presetCombo->getSelectedItemIndex() == -1; });
    EXPECT_EQ (list.presetCombo->getSelectedItemIndex(), -1);
    EXPECT_EQ (currentPath(), two.getFullPathName());
    // Stepping past the end clears the selection, keeps the path and sets presetCompareNeeded.
    EXPECT_TRUE (processor.presetCompareNeeded);

    // The next timer tick reselects Two from the stored path.
    editor.timerCallback();
    EXPECT_EQ (list.presetCombo->getSelectedItemIndex(), 1);

    list.prevButton->triggerClick();
    ASSERT_TRUE (GuiTest::pumpUntil ([&] { return currentPath() == one.getFullPathName(); }));
    EXPECT_FLOAT_EQ (cleanLevelValue(), 0.2f);
}

TEST_F (PresetBrowser, NewerPresetVersionAppliesValuesAndNamesTheFile)
{
    // The preset is written with presetVersion "2.0", above the default "1.0".
    writePreset ("Future.tbqxp", 0.7f, "2.0");
    Editor editor (processor);
    topPanelOf (editor).presetList->loadPresetAtIndex (0);

    // The values are applied at once. The alert, named after the file, follows asynchronously and
    // is dismissed.
    EXPECT_FLOAT_EQ (cleanLevelValue(), 0.7f);
    ASSERT_TRUE (GuiTest::pumpUntil ([] { return openAlert() != nullptr; }));
    EXPECT_EQ (openAlert()->getName(), "Future.tbqxp");
    answer (*openAlert(), "OK");
}

TEST_F (PresetBrowser, UnreadableFilesChangeNoValueButBecomeThePath)
{
    const auto broken = folder.getChildFile ("Broken.tbqxp");
    // One file is malformed XML. The other is well formed but its Properties name a different
    // deviceProductID.
    ASSERT_TRUE (broken.replaceWithText ("<tovrikPatch><unclosed"));
    const auto foreign = folder.getChildFile ("Foreign.tbqxp");
    ASSERT_TRUE (foreign.replaceWithText ("<tovrikPatch version=\"1.0\"><DeviceName>x</DeviceName>"
                                          "<Properties deviceProductID=\"com.example.other\"/></tovrikPatch>"));
    processor.setParameterValue (3, 0.4f);
    Editor editor (processor);
    auto& list = *topPanelOf (editor).presetList;

    for (const auto& file : { broken, foreign })
    {
        list.loadPresetAtIndex (list.presetFiles.indexOf (file));
        // Neither file changes parameter 3 from its 0.4, yet each becomes the stored path, and no
        // alert follows.
        EXPECT_FLOAT_EQ (cleanLevelValue(), 0.4f) << file.getFileName();
        EXPECT_EQ (currentPath(), file.getFullPathName());
        GuiTest::pumpMessages (20);
        EXPECT_EQ (openAlert(), nullptr);
    }
}

TEST_F (PresetBrowser, FourSizesAndSetCurrentAsDefault)
{
    Editor editor (processor);
    auto& menu = *topPanelOf (editor).presetMenu;

    const std::pair<int, juce::Rectangle<int>> sizes[] { { 4, { 460, 375 } }, { 5, { 650, 530 } },
                                                          { 6, { 919, 750 } }, { 7, { 1300, 1060 } } };

    // Menu ids 4 to 7 set the editor to these four sizes.
    for (const auto& [id, size] : sizes)
    {
        menu.handlePresetMenuResult (id);
        EXPECT_EQ (editor.getWidth(), size.getWidth()) << id;
        EXPECT_EQ (editor.getHeight(), size.getHeight()) << id;
    }

    // Id 6 followed by 8 stores the Large size as the default. The settings file is then read back
    // at once.
    menu.handlePresetMenuResult (6);
    menu.handlePresetMenuResult (8);
    EXPECT_EQ (editor.defaultWidth_, 919);
    EXPECT_EQ (editor.defaultHeight_, 750);
    // Written at once, not only when the editor closes.
    const auto settings = juce::XmlDocument::parse (GuiTest::editorSettingsFile());
    ASSERT_NE (settings, nullptr);
    ASSERT_NE (settings->getChildByName ("PluginProperties"), nullptr);
    EXPECT_EQ (settings->getChildByName ("PluginProperties")->getIntAttribute ("defaultWidth"), 919);
    EXPECT_EQ (settings->getChildByName ("PluginProperties")->getIntAttribute ("defaultHeight"), 750);
}

TEST_F (PresetBrowser, MenuItemsInOrderWithTheirSeparators)
{
    Editor editor (processor);
    auto& presetMenu = *topPanelOf (editor).presetMenu;

    // Items as "id text", separators as "--", the sub-menu between "[title]" and "[/]".
    std::function<juce::StringArray (const juce::PopupMenu&)> layout = [&] (const juce::PopupMenu& menu)
    {
        juce::StringArray lines;

        for (juce::PopupMenu::MenuItemIterator it (menu, false); it.next();)
        {
            const auto& item = it.getItem();

            if (item.isSeparator)
            {
                lines.add ("--");
            }
            else if (item.subMenu != nullptr)
            {
                lines.add ("[" + item.text + "]");
                lines.addArray (layout (*item.subMenu));
                lines.add ("[/]");
            }
            else
            {
                lines.add (juce::String (item.itemID) + " " + item.text);
                EXPECT_TRUE (item.isEnabled) << item.text;
                EXPECT_FALSE (item.isTicked) << item.text;
            }
        }

        return lines;
    };

    const juce::StringArray expected { "1 Save Preset", "2 Save Preset As...", "--", "3 Go to Preset Folder...", "--",
                                       "9 User Manual", "--", "10 Visit Tovrik", "--", "[User Interface Size]",
                                       "4 Resize to Small", "5 Resize to Medium", "6 Resize to Large",
                                       "7 Resize to X-Large", "--", "8 Set current as default", "[/]", "--" };
    EXPECT_EQ (layout (presetMenu.createPresetMenu()).joinIntoString ("|"), expected.joinIntoString ("|"));

    // The hamburger opens it, drawn by the menu's own look-and-feel.
    GuiTest::OnDesktop desktop (editor);
    GuiTest::click (desktop, GuiTest::centreIn (editor, *presetMenu.hamburgerButton));
    // The hamburger click opens the menu as a modal window, asynchronously.
    ASSERT_TRUE (GuiTest::pumpUntil ([] { return juce::Component::getCurrentlyModalComponent (0) != nullptr; }));
    auto* window = juce::Component::getCurrentlyModalComponent (0);
    EXPECT_EQ (&window->getLookAndFeel(), &presetMenu.menuLookAndFeel);
    // Closing the window and pumping messages lets it go before the editor is destroyed.
    window->exitModalState (0);
    GuiTest::pumpMessages (20);
}

TEST_F (PresetBrowser, FolderAndWebGoThroughTheLaunchSeam)
{
    Editor editor (processor);
    auto& menu = *topPanelOf (editor).presetMenu;

    // Id 3 opens the folder through the file launcher, id 10 opens the website through the URL
    // launcher, and 0 (menu dismissed) does nothing.
    menu.handlePresetMenuResult (3);
    menu.handlePresetMenuResult (10);
    menu.handlePresetMenuResult (0);

    ASSERT_EQ (openedFiles.size(), 1);
    EXPECT_EQ (openedFiles[0], ProductInfo::presetsFolder.getChildFile ("ZemplarBrosnaQX"));
    EXPECT_EQ (openedUrls, juce::StringArray (ProductInfo::websiteUrl));
}

TEST_F (PresetBrowser, MissingManualShowsTheAlertAndOpensNothing)
{
    const auto manual = ProductInfo::userManualsFolder.getChildFile ("ZemplarBrosnaQX Manual.pdf");

    // The missing-manual alert can only be seen when no manual is installed.
    if (manual.existsAsFile())
        GTEST_SKIP() << "a manual is installed on this machine";

    Editor editor (processor);
    topPanelOf (editor).presetMenu->handlePresetMenuResult (9);

    ASSERT_TRUE (GuiTest::pumpUntil ([] { return openAlert() != nullptr; }));
    // The alert names the product, and no file is handed to the launcher.
    EXPECT_EQ (openAlert()->getDescription(), "Zemplar Brosna QX. User Manual not found");
    EXPECT_TRUE (openedFiles.isEmpty());
    answer (*openAlert(), "OK");
}

TEST_F (PresetBrowser, UserManualOpensOnlyTheManualOfThisProduct)
{
    struct Case
    {
        const char* installed;
        bool asFolder;
        bool opens;
    };

    // Only a regular file with exactly this name and a .pdf extension opens. Another name, another
    // extension, or a folder with the right name gives the not-found alert.
    const Case cases[] = {
        { "ZemplarBrosnaQX Manual.pdf", false, true },
        { "ZemplarBrosnaQX User Manual.pdf", false, false },
        { "Zemplar Brosna QX Manual.pdf", false, false },
        { "ZemplarBrosnaQX Manual.txt", false, false },
        { "ZemplarBrosnaQX Manual.pdf", true, false },
    };

    // The folder a test points the menu at stands in for the common manuals folder.
    EXPECT_EQ (ProductInfo::userManualsFolder.getFullPathName(), "/opt/Tovrik/User Manuals");
    Editor editor (processor);
    auto& menu = *topPanelOf (editor).presetMenu;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.installed) + (c.asFolder ? " (a folder)" : ""));
        // getNonexistentChildFile avoids an existing folder. Each case gets a fresh folder and
        // deletes it at the end.
        const auto manuals = juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                                 .getNonexistentChildFile ("manuals", "", false);
        const auto installed = manuals.getChildFile (c.installed);
        ASSERT_TRUE (c.asFolder ? installed.createDirectory().wasOk() : installed.create().wasOk());
        openedFiles.clear();

        // openUserManual takes the folder to search, so the test can point it at the temporary
        // one.
        menu.openUserManual (manuals);

        if (c.opens)
        {
            EXPECT_EQ (openedFiles, juce::Array<juce::File> (installed));
            EXPECT_EQ (openAlert(), nullptr);
        }
        else
        {
            EXPECT_TRUE (openedFiles.isEmpty());
            ASSERT_TRUE (GuiTest::pumpUntil ([] { return openAlert() != nullptr; }));
            EXPECT_EQ (openAlert()->getDescription(), "Zemplar Brosna QX. User Manual not found");
            answer (*openAlert(), "OK");
        }

        ASSERT_TRUE (manuals.deleteRecursively());
    }
}

TEST_F (PresetBrowser, SaveDialogCancelledWritesNothing)
{
    currentPath() = "Sunny Sky.tbqxp";
    std::vector<Tovrik::SaveDialogSeam::Request> dialogs;
    Tovrik::SaveDialogSeam::replace ([&] (const Tovrik::SaveDialogSeam::Request& request, Tovrik::SaveDialogSeam::Done done)
                                     {
                                         dialogs.push_back (request);
                                         // Answering with a default File means the dialog was
                                         // cancelled.
                                         done ({});
                                     });
    Editor editor (processor);
    topPanelOf (editor).presetMenu->handlePresetMenuResult (2);
    GuiTest::pumpMessages (20);

    // The dialog did open, titled "Save", in the preset folder and offering preset files only.
    ASSERT_EQ (dialogs.size(), 1u);
    EXPECT_EQ (dialogs[0].title, "Save");
    EXPECT_EQ (dialogs[0].initialLocation, folder);
    EXPECT_EQ (dialogs[0].filePatterns, "*.tbqxp");
    EXPECT_EQ (currentPath(), "Sunny Sky.tbqxp");
    // Nothing was written, the path is unchanged, and the chooser object is kept.
    EXPECT_TRUE (folder.findChildFiles (juce::File::findFiles, true).isEmpty());
    EXPECT_NE (topPanelOf (editor).presetMenu->fileChooser, nullptr);
}

TEST_F (PresetBrowser, SaveDialogAnsweredWritesAndShowsTheNewPreset)
{
    // The folder is deleted first so the stub can check that saving recreates it before the dialog
    // opens.
    folder.deleteRecursively();
    const auto target = folder.getChildFile ("Mine/New one.tbqxp");
    Tovrik::SaveDialogSeam::replace ([&] (const Tovrik::SaveDialogSeam::Request&, Tovrik::SaveDialogSeam::Done done)
                                     {
                                         // The folder is made before the dialog opens.
                                         EXPECT_TRUE (folder.isDirectory());
                                         target.getParentDirectory().createDirectory();
                                         done (target);
                                     });
    Editor editor (processor);
    processor.setParameterValue (6, 0.35f);
    topPanelOf (editor).presetMenu->handlePresetMenuResult (2);

    // The stub answers at once, so the file is checked without pumping. It then becomes the stored
    // path and the shown entry.
    ASSERT_TRUE (target.existsAsFile());
    EXPECT_EQ (currentPath(), target.getFullPathName());
    EXPECT_EQ (topPanelOf (editor).presetList->presetCombo->getText(), "New one");
    EXPECT_FALSE (processor.isPresetModified (DocumentScreening::parseFile (target).get()));
    EXPECT_TRUE (processor.presetCompareNeeded);
}

TEST_F (PresetBrowser, FailedSaveKeepsThePathAndSaysSo)
{
    writePreset ("Kept.tbqxp", 0.2f);
    currentPath() = "Kept.tbqxp";
    // A path whose parent is a regular file cannot be written, whoever runs the test.
    const auto blocker = folder.getChildFile ("not a folder");
    // A regular file with a directory-like name, used as the target's parent.
    ASSERT_TRUE (blocker.replaceWithText ("x"));
    const auto target = blocker.getChildFile ("Lost.tbqxp");

    Tovrik::SaveDialogSeam::replace ([&] (const Tovrik::SaveDialogSeam::Request&, Tovrik::SaveDialogSeam::Done done) { done (target); });
    Editor editor (processor);
    auto& combo = *topPanelOf (editor).presetList->presetCombo;
    const auto shown = combo.getText();
    // presetCompareNeeded is cleared first, so a failed save that set it would show.
    processor.presetCompareNeeded = false;

    topPanelOf (editor).presetMenu->handlePresetMenuResult (2);

    EXPECT_FALSE (target.exists());
    // After the failure, the path, the shown text and the flag are unchanged. The alert's
    // description names the target.
    EXPECT_EQ (currentPath(), "Kept.tbqxp");
    EXPECT_EQ (combo.getText(), shown);
    EXPECT_FALSE (processor.presetCompareNeeded);
    ASSERT_TRUE (GuiTest::pumpUntil ([] { return openAlert() != nullptr; }));
    EXPECT_TRUE (openAlert()->getDescription().contains (target.getFullPathName()));
    answer (*openAlert(), "OK");
}

TEST_F (PresetBrowser, ListIsReadFromDiskWhenItOpens)
{
    writePreset ("Early.tbqxp", 0.2f);
    Editor editor (processor);
    GuiTest::OnDesktop desktop (editor);
    auto& list = *topPanelOf (editor).presetList;
    ASSERT_EQ (list.presetFiles.size(), 1);

    writePreset ("Late.tbqxp", 0.2f);
    // The mouse is pressed 100 px left of the combo's centre.
    const auto where = GuiTest::centreIn (editor, *list.presetCombo) - juce::Point<float> (100.0f, 0.0f);
    desktop.pressMouseAt (where);

    // Pressing rereads the folder, so "Late" is listed before any popup shows.
    EXPECT_EQ (list.presetFiles.size(), 2);
    EXPECT_EQ (list.presetCombo->getNumItems(), 2);
    desktop.releaseMouseAt (where);

    // Releasing may have opened the popup; it is closed so the test ends with no modal window.
    if (auto* modal = juce::Component::getCurrentlyModalComponent (0))
        modal->exitModalState (0);

    GuiTest::pumpMessages (20);
}
} // namespace
