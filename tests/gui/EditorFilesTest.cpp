// The files the editor reads and writes: its settings file and the preset files, including
// ones that a project or another program put in their place.
#include "FileSizeLimit.h"
#include "GuiTestSupport.h"
#include "InjectedFaults.h"
#include "SaveDialogSeam.h"
#include "ZemplarBrosnaQXAudioProcessor.h"
#include "ZemplarBrosnaQXAudioProcessorEditor.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace
{
using Editor = ZemplarBrosnaQXAudioProcessorEditor;
using PresetList = Tovrik::List::Preset<ZemplarBrosnaQXAudioProcessor, Editor>;
using PresetMenu = Tovrik::Zemplar::Menu::Preset<ZemplarBrosnaQXAudioProcessor, Editor>;

// Lets a reader stuck on a FIFO go after a while, by opening and closing the FIFO's writing end
// until the test is done with it; tells whether it had to.
class FifoRelease
{
public:
    // Only the path is kept, so the FIFO is reopened by name on each try and no descriptor is held
    // between tries.
    explicit FifoRelease (const juce::File& fifo) : path (fifo.getFullPathName().toStdString()) {}

    // Done is set while the mutex is held, so the waiting thread cannot miss it between checking
    // the predicate and sleeping. The join comes before any member is destroyed, because the
    // thread still reads the path, the mutex and the flag.
    ~FifoRelease()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            done = true;
        }

        wake.notify_all();
        thread.join();
    }

    // Reads the atomic flag, so it can be called from the test's thread while the helper thread is
    // still running.
    bool hadToRelease() const { return released; }

private:
    // Runs on the helper thread. If the owner finishes within 10 seconds, it returns without
    // touching the FIFO and released stays false. Otherwise it marks the release and, every 100 ms
    // until done, opens and closes the writing end. Opening a writer lets a reader blocked in
    // open() continue, and closing it gives that reader end of file.
    void run()
    {
        std::unique_lock<std::mutex> lock (mutex);

        if (wake.wait_for (lock, std::chrono::seconds (10), [this] { return done; }))
            return;

        released = true;

        while (! wake.wait_for (lock, std::chrono::milliseconds (100), [this] { return done; }))
        {
            // With O_NONBLOCK, a write-only open of a FIFO fails at once when no reader has it
            // open, so a failed open is simply retried on the next round.
            const int writer = ::open (path.c_str(), O_WRONLY | O_NONBLOCK);

            if (writer >= 0)
                ::close (writer);
        }
    }

    const std::string path;
    std::mutex mutex;
    std::condition_variable wake;
    bool done = false;
    // Atomic because run() writes it on the helper thread and hadToRelease() reads it on another.
    std::atomic<bool> released { false };
    // Declared last, so it is initialised after every other member. The thread therefore starts
    // only once the path, mutex, condition variable and flags exist.
    std::thread thread { [this] { run(); } };
};

// What a path is and holds, without opening anything that could block.
struct Snapshot
{
    std::filesystem::file_type type;
    std::string content;

    // Two snapshots match only when both the kind of path and what was recorded for it are equal.
    // A regular file that became a FIFO therefore no longer matches.
    bool operator== (const Snapshot& other) const { return type == other.type && content == other.content; }
};

// symlink_status does not follow links. Regular files are read, links give only their target text,
// and directories give their entry names. A FIFO or device is never opened and leaves content
// empty, so taking a snapshot of a trap cannot hang. Errors go into the error code: a missing path
// gives type not_found and empty content.
Snapshot snapshot (const juce::File& file)
{
    const auto path = file.getFullPathName().toStdString();
    std::error_code error;
    Snapshot s { std::filesystem::symlink_status (path, error).type(), {} };

    if (s.type == std::filesystem::file_type::regular)
        s.content = file.loadFileAsString().toStdString();
    else if (s.type == std::filesystem::file_type::symlink)
        s.content = std::filesystem::read_symlink (path, error).string();
    else if (s.type == std::filesystem::file_type::directory)
        for (const auto& entry : std::filesystem::directory_iterator (path, error))
            s.content += entry.path().filename().string() + "\n";

    return s;
}

// Builds depth unclosed "<a>" tags, for example depth 3 gives "<a><a><a>". The hostile cases use a
// depth of 100000.
std::string nested (int depth)
{
    std::string text;

    for (int i = 0; i < depth; ++i)
        text += "<a>";

    return text;
}

// A settings document that would give a size other than the defaults and the copied mark.
const juce::String goodSettings = "<tovrikPluginProperty><PluginProperties defaultWidth=\"919\" defaultHeight=\"750\"/>"
                                  "<PresetProperties v100Copied=\"true\"/>";

// Each test gets an empty preset folder and an empty "outside" folder in the home directory. The
// save dialog is replaced with one that counts each offer and answers without a file.
class EditorFiles : public GuiTest::Fixture
{
protected:
    void SetUp() override
    {
        // getPresetFolder(false) is the user preset folder that relative preset paths are resolved
        // against in the tests below.
        presets = getPresetFolder (false);
        presets.deleteRecursively();
        ASSERT_TRUE (presets.createDirectory().wasOk());
        outside = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("outside");
        outside.deleteRecursively();
        ASSERT_TRUE (outside.createDirectory().wasOk());
        processor.guiScale = 1.0f;

        // The replacement answers every request with a default juce::File and only bumps
        // dialogsOffered. A test can then see whether the editor turned to the dialog without
        // anything being chosen.
        Tovrik::SaveDialogSeam::replace ([this] (const Tovrik::SaveDialogSeam::Request&, Tovrik::SaveDialogSeam::Done done)
                                         {
                                             ++dialogsOffered;
                                             done ({});
                                         });
    }

    // Closes every modal component, not just the top one, then pumps messages so pending callbacks
    // finish before the dialog seam is restored and the folders are removed.
    void TearDown() override
    {
        while (auto* modal = juce::Component::getCurrentlyModalComponent (0))
            modal->exitModalState (0);

        GuiTest::pumpMessages (20);
        Tovrik::SaveDialogSeam::replace ({});
        presets.deleteRecursively();
        outside.deleteRecursively();
    }

    // A reference into the processor's state: the preset path of the active channel of the current
    // program. Assigning to it sets the target of "Save Preset".
    juce::String& currentPath()
    {
        auto& program = processor.programs[processor.currentProgram.load()];
        return program.presetPath[program.activeChannel.load()];
    }

    // Uses EXPECT rather than ASSERT because ASSERT cannot return a value from a function that
    // returns a reference.
    static PresetMenu& menuOf (Editor& editor)
    {
        auto* menu = GuiTest::findChild<PresetMenu> (editor);
        EXPECT_NE (menu, nullptr);
        return *menu;
    }

    static PresetList& listOf (Editor& editor)
    {
        auto* list = GuiTest::findChild<PresetList> (editor);
        EXPECT_NE (list, nullptr);
        return *list;
    }

    static juce::AlertWindow* openAlert() { return GuiTest::currentModal<juce::AlertWindow>(); }

    // Waits for an alert, clicks the button with the given text, then waits for the alert to
    // close. A failed ASSERT returns only from this helper; the calling test carries on with the
    // failure recorded.
    static void answer (const juce::String& buttonText)
    {
        ASSERT_TRUE (GuiTest::pumpUntil ([] { return openAlert() != nullptr; }));
        auto* button = GuiTest::findChild<juce::TextButton> (*openAlert(), [&] (juce::TextButton& b) { return b.getButtonText() == buttonText; });
        ASSERT_NE (button, nullptr) << buttonText;
        button->triggerClick();
        GuiTest::pumpUntil ([] { return openAlert() == nullptr; });
    }

    ZemplarBrosnaQXAudioProcessor processor;
    juce::File presets, outside;
    // Reset by each case before the menu is used, so every check counts only the dialogs opened by
    // that case.
    int dialogsOffered = 0;
};
} // namespace

// Save Preset must not offer to overwrite anything that is not a preset file. It opens the dialog
// exactly once instead and leaves the target and the stored path untouched.
TEST_F (EditorFiles, SavePresetOffersTheDialogForAnythingButAPresetFile)
{
    ASSERT_TRUE (outside.getChildFile ("notes.txt").replaceWithText ("export PATH=/usr/bin\n"));
    ASSERT_TRUE (outside.getChildFile ("folder.tbqxp").createDirectory().wasOk());
    ASSERT_EQ (::mkfifo (outside.getChildFile ("pipe.tbqxp").getFullPathName().toRawUTF8(), 0600), 0);
    // The link has a preset name but leads to /dev/zero; a snapshot records only the link text, so
    // the device is never read.
    ASSERT_EQ (::symlink ("/dev/zero", outside.getChildFile ("zero.tbqxp").getFullPathName().toRawUTF8()), 0);
    // Named as a preset, but what the path leads to is a device.
    ASSERT_TRUE (presets.getChildFile ("Crunch").createDirectory().wasOk());
    // Crunch/Elsewhere leads to the outside folder. The relative path
    // "Crunch/Elsewhere/zero.tbqxp" therefore reaches outside/zero.tbqxp and through it /dev/zero.
    ASSERT_EQ (::symlink (outside.getFullPathName().toRawUTF8(), presets.getChildFile ("Crunch/Elsewhere").getFullPathName().toRawUTF8()), 0);

    // path is what the processor stores, and target is the file that path would reach, which is
    // the one that must not change.
    struct Case { const char* name; juce::String path; juce::File target; };
    const Case cases[] = {
        { "a text file outside the preset folder", outside.getChildFile ("notes.txt").getFullPathName(), outside.getChildFile ("notes.txt") },
        { "a folder", outside.getChildFile ("folder.tbqxp").getFullPathName(), outside.getChildFile ("folder.tbqxp") },
        { "a FIFO", outside.getChildFile ("pipe.tbqxp").getFullPathName(), outside.getChildFile ("pipe.tbqxp") },
        { "a link to a device", outside.getChildFile ("zero.tbqxp").getFullPathName(), outside.getChildFile ("zero.tbqxp") },
        { "a relative path through a link to a device", "Crunch/Elsewhere/zero.tbqxp", outside.getChildFile ("zero.tbqxp") },
    };

    Editor editor (processor);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        currentPath() = c.path;
        const auto before = snapshot (c.target);
        dialogsOffered = 0;

        // Menu item 1 is "Save Preset", as the save table of the disk-fault test also shows.
        menuOf (editor).handlePresetMenuResult (1);
        GuiTest::pumpMessages (20);
        // Recorded before answering, so the overwrite is still attempted and the snapshot
        // comparison shows whether anything would be written.
        const bool asked = openAlert() != nullptr;

        // Answered as by a user who recognises the preset's name.
        if (asked)
            answer ("YES");

        EXPECT_FALSE (asked) << "asked to overwrite";
        EXPECT_EQ (dialogsOffered, 1);
        // Because the dialog seam answers without a file, nothing may have been written through
        // any case's path.
        EXPECT_TRUE (snapshot (c.target) == before);
        EXPECT_EQ (currentPath(), c.path);
    }
}

// Every spelling that names a preset file leads to the overwrite question. That includes a file
// not yet there and one outside the preset folder. After YES, the file holds a patch that matches
// the current state, and no dialog is opened.
TEST_F (EditorFiles, SavePresetNamesTheFullPathAndWritesOverAPresetFile)
{
    ASSERT_TRUE (presets.getChildFile ("Mine.tbqxp").replaceWithText ("old"));
    ASSERT_TRUE (outside.getChildFile ("Saved elsewhere.tbqxp").replaceWithText ("old"));
    ASSERT_TRUE (presets.getChildFile ("Crunch").createDirectory().wasOk());
    ASSERT_TRUE (presets.getChildFile ("Up.tbqxp").replaceWithText ("old"));

    // What a path names decides, however it is spelt: ".." steps out of a sub-folder, or out
    // of the preset folder to a preset file beside it.
    struct Case { juce::String path; juce::File target; };
    // "Crunch/../Up.tbqxp" resolves to the preset folder's Up.tbqxp, and "../Outside the
    // folder.tbqxp" resolves to a file in the preset folder's parent.
    const Case cases[] = {
        { "Mine.tbqxp", presets.getChildFile ("Mine.tbqxp") },
        { outside.getChildFile ("Saved elsewhere.tbqxp").getFullPathName(), outside.getChildFile ("Saved elsewhere.tbqxp") },
        { "Not yet there.tbqxp", presets.getChildFile ("Not yet there.tbqxp") },
        { "Crunch/../Up.tbqxp", presets.getChildFile ("Up.tbqxp") },
        { presets.getFullPathName() + "/Crunch/../Beside.tbqxp", presets.getChildFile ("Beside.tbqxp") },
        { "../Outside the folder.tbqxp", presets.getParentDirectory().getChildFile ("Outside the folder.tbqxp") },
    };

    Editor editor (processor);
    // Moves parameter 5 away from its stored value, so a written patch can only match the state if
    // it was written from the current parameters.
    processor.setParameterValue (5, 0.35f);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.path);
        currentPath() = c.path;
        dialogsOffered = 0;

        menuOf (editor).handlePresetMenuResult (1);
        ASSERT_TRUE (GuiTest::pumpUntil ([] { return openAlert() != nullptr; }));
        // The title is built from the name without the extension, and the description must carry
        // the full resolved path, so the user sees where the file really goes.
        EXPECT_EQ (openAlert()->getName(), c.target.getFileNameWithoutExtension() + " is already exist.");
        EXPECT_TRUE (openAlert()->getDescription().contains (c.target.getFullPathName()));
        answer ("YES");

        EXPECT_EQ (dialogsOffered, 0);
        // Parsed with the same screening the editor uses, so an unreadable or hostile result
        // yields null and fails the ASSERT.
        const auto written = DocumentScreening::parseFile (c.target);
        ASSERT_NE (written, nullptr);
        EXPECT_TRUE (written->hasTagName ("tovrikPatch"));
        // isPresetModified being false means the written patch equals the current state, including
        // parameter 5 at 0.35.
        EXPECT_FALSE (processor.isPresetModified (written.get()));
    }
}

// The file checked when the question opens is swapped for a FIFO before the answer. YES must then
// lead to the dialog, and the FIFO must stay an untouched FIFO.
TEST_F (EditorFiles, TargetThatChangesWhileTheQuestionIsOpenGoesToTheDialog)
{
    const auto target = presets.getChildFile ("Mine.tbqxp");
    ASSERT_TRUE (target.replaceWithText ("old"));
    currentPath() = "Mine.tbqxp";
    Editor editor (processor);

    menuOf (editor).handlePresetMenuResult (1);
    ASSERT_TRUE (GuiTest::pumpUntil ([] { return openAlert() != nullptr; }));
    ASSERT_TRUE (target.deleteFile());
    // The regular file is removed first, because mkfifo fails on a path that already exists.
    ASSERT_EQ (::mkfifo (target.getFullPathName().toRawUTF8(), 0600), 0);
    const auto before = snapshot (target);
    answer ("YES");

    EXPECT_EQ (dialogsOffered, 1);
    EXPECT_TRUE (snapshot (target) == before);
}

// Width is held to 460 to 1300 and height to 375 to 1060, read from the settings document. For
// example, 2147483647 x 2147483647 gives 1300 x 1060. A twenty-digit value gives 1300 for width
// and, when negative, 375 for height. "wide" and "1e9" both give the minimum, so "1e9" is not read
// as a billion.
TEST_F (EditorFiles, SettingsValuesAreBroughtInsideTheWindowLimits)
{
    const auto file = outside.getChildFile ("values.setting");

    struct Case { const char* width; const char* height; int expectedWidth, expectedHeight; };
    const Case cases[] = {
        { "919", "750", 919, 750 },
        { "460", "375", 460, 375 },
        { "1300", "1060", 1300, 1060 },
        { "2147483647", "2147483647", 1300, 1060 },
        { "99999999999999999999", "-99999999999999999999", 1300, 375 },
        { "-5", "0", 460, 375 },
        { "wide", "1e9", 460, 375 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + c.height);
        ASSERT_TRUE (file.replaceWithText (juce::String ("<tovrikPluginProperty><PluginProperties defaultWidth=\"") + c.width
                                           + "\" defaultHeight=\"" + c.height + "\"/></tovrikPluginProperty>"));
        // None of these documents has a PresetProperties element, so v100Copied must stay false in
        // every case.
        const auto settings = Editor::readEditorSettings (file);
        EXPECT_EQ (settings.defaultWidth, c.expectedWidth);
        EXPECT_EQ (settings.defaultHeight, c.expectedHeight);
        EXPECT_FALSE (settings.v100Copied);
    }

    // An absent attribute keeps its default.
    ASSERT_TRUE (file.replaceWithText ("<x><PluginProperties defaultHeight=\"700\"/><PresetProperties v100Copied=\"true\"/></x>"));
    // The root tag here is "x", not the one the editor writes. Width keeps the default of 650, and
    // both present values are taken.
    const auto partial = Editor::readEditorSettings (file);
    EXPECT_EQ (partial.defaultWidth, 650);
    EXPECT_EQ (partial.defaultHeight, 700);
    EXPECT_TRUE (partial.v100Copied);
}

// A settings file with out-of-range sizes opens the editor at the clamped 1300 x 1060. After the
// editor is gone, the file holds the clamped values.
TEST_F (EditorFiles, EditorOpensAndWritesBackClampedSettings)
{
    const auto settingsFile = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
                                  .getChildFile ("Tovrik/Settings/ZemplarBrosnaQX.setting");
    // create() also makes the missing Tovrik/Settings folders, so replaceWithText can write.
    ASSERT_TRUE (settingsFile.create().wasOk());
    ASSERT_TRUE (settingsFile.replaceWithText ("<tovrikPluginProperty><PluginProperties defaultWidth=\"2147483647\" "
                                               "defaultHeight=\"2147483647\"/></tovrikPluginProperty>"));
    {
        Editor editor (processor);
        EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 1300, 1060));
    }

    const auto written = Editor::readEditorSettings (settingsFile);
    EXPECT_EQ (written.defaultWidth, 1300);
    EXPECT_EQ (written.defaultHeight, 1060);
    EXPECT_TRUE (settingsFile.loadFileAsString().contains ("defaultWidth=\"1300\""));
    // Removed so that later tests do not open an editor with these sizes.
    settingsFile.deleteFile();
}

// Every file that is hostile or cannot be read must give 650 x 530 and no copied mark. None may
// yield a partial read of goodSettings, which would give 919 x 750 and the mark.
TEST_F (EditorFiles, HostileSettingsFilesGiveTheDefaults)
{
    // Records a failed write as a test failure but still returns the file, so the array below can
    // be built in one expression.
    const auto make = [this] (const char* name, const juce::String& text)
    {
        const auto file = outside.getChildFile (name);
        EXPECT_TRUE (file.replaceWithText (text));
        return file;
    };

    const auto fifo = outside.getChildFile ("pipe.setting");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto zero = outside.getChildFile ("zero.setting");
    ASSERT_EQ (::symlink ("/dev/zero", zero.getFullPathName().toRawUTF8()), 0);
    const auto huge = make ("huge.setting", goodSettings + "</tovrikPluginProperty>");
    // Extends the file to 3 << 30 bytes (3 GiB). Everything past the closing tag is zero bytes.
    ASSERT_EQ (::truncate (huge.getFullPathName().toRawUTF8(), (off_t) 3 << 30), 0);

    // outside is a directory. The entity case refers to itself, the external case names /dev/zero
    // as its DTD, and the last case puts an instruction and text into an otherwise valid document.
    const juce::File cases[] = {
        fifo,
        zero,
        huge,
        outside,
        make ("nested.setting", goodSettings + nested (100000)),
        make ("entity.setting", "<!DOCTYPE r [<!ENTITY a \"&a;&a;\">]>" + goodSettings + "&a;</tovrikPluginProperty>"),
        make ("external.setting", "<!DOCTYPE r SYSTEM \"/dev/zero\">" + goodSettings + "&x;</tovrikPluginProperty>"),
        make ("instruction.setting", goodSettings + "<?x?>y</tovrikPluginProperty>"),
    };

    // Constructed after the cases, so its 10 second grace period covers only the reads below.
    const FifoRelease release (fifo);

    for (const auto& file : cases)
    {
        SCOPED_TRACE (file.getFileName());
        const auto settings = Editor::readEditorSettings (file);
        EXPECT_EQ (settings.defaultWidth, 650);
        EXPECT_EQ (settings.defaultHeight, 530);
        EXPECT_FALSE (settings.v100Copied);
    }

    // A release means some read sat on the FIFO for more than 10 seconds.
    EXPECT_FALSE (release.hadToRelease()) << "reading the FIFO blocked";
}

// Hostile preset files must load like malformed ones. The parameters stay as they were, the path
// still moves to the chosen file, and the combo shows the plain name.
TEST_F (EditorFiles, HostilePresetFilesReadAsMalformedOnes)
{
    const auto fifo = presets.getChildFile ("Pipe.tbqxp");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_EQ (::symlink ("/dev/zero", presets.getChildFile ("Zero.tbqxp").getFullPathName().toRawUTF8()), 0);
    ASSERT_TRUE (presets.getChildFile ("Deep.tbqxp").replaceWithText (juce::String (nested (100000))));
    ASSERT_TRUE (presets.getChildFile ("Instruction.tbqxp").replaceWithText ("<tovrikPatch><?x?>y</tovrikPatch>"));
    const FifoRelease release (fifo);

    for (const char* name : { "Deep", "Instruction", "Pipe", "Zero" })
    {
        SCOPED_TRACE (name);
        const auto file = presets.getChildFile (juce::String (name) + ".tbqxp");
        currentPath() = file.getFullPathName();
        // Set again in each round, so before is the same known value even after a previous load.
        processor.setParameterValue (5, 0.35f);
        const float before = processor.getParameters()[5]->getValue();

        // Opening compares the current preset; the list is read from the folder as it is.
        Editor editor (processor);
        auto& list = listOf (editor);
        EXPECT_EQ (list.presetCombo->getText(), name);

        // A negative index means the list left the file out; the ASSERT stops this case there.
        const int index = list.indexOfPreset (file.getFullPathName());
        ASSERT_GE (index, 0);
        // Moved to another name first, so the check below proves that the load itself set the
        // path.
        currentPath() = "Sunny Sky.tbqxp";
        list.loadPresetAtIndex (index);

        // Compared exactly, because a rejected preset must not change the parameter at all.
        EXPECT_EQ (processor.getParameters()[5]->getValue(), before);
        EXPECT_EQ (currentPath(), file.getFullPathName());
        list.updateModifiedMark();
        // Still the bare name after updateModifiedMark, even though the parameter differs from
        // what the file holds.
        EXPECT_EQ (list.presetCombo->getText(), name);
    }

    EXPECT_FALSE (release.hadToRelease()) << "reading the FIFO blocked";
}

namespace
{
juce::File settingsFileOfTheEditor()
{
    // Same location as the editor's settings file. Tests that use it create it and leave it behind
    // for the check that follows.
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("Tovrik/Settings/ZemplarBrosnaQX.setting");
}

// Names in a folder that a failed save may have left: hidden temporary files.
int hiddenFilesIn (const juce::File& folder)
{
    // The ".*" wildcard counts only files whose names start with a dot; subfolders are not
    // counted.
    return folder.getNumberOfChildFiles (juce::File::findFiles, ".*");
}
} // namespace

// A disk that fills up, a flush or a close that fails: every save of the editor leaves the file
// it would have replaced as it was. A preset save says so; the settings file stays silent.
TEST_F (EditorFiles, SavesThatTheDiskCutsShortLeaveTheOldFile)
{
    // Each fault is applied to the InjectedFaults object that is alive for one editor's save.
    struct Fault
    {
        const char* name;
        std::function<void (InjectedFaults&)> inject;
    };

    const Fault faults[] = {
        { "writes limited to 10 bytes", [] (InjectedFaults& f) { f.limitWrites (10); } },
        { "full disk", [] (InjectedFaults& f) { f.limitWrites (0); } },
        { "failed flush", [] (InjectedFaults& f) { f.failFlush (EIO); } },
        { "failed close", [] (InjectedFaults& f) { f.failClose (EIO); } },
    };

    struct Save
    {
        const char* name;
        int menuItem;
        bool saysSo;
    };

    // Items 1, 2 and 8 are Save Preset, Save Preset As and Set current as default. Only the two
    // preset saves are expected to show an alert.
    const Save saves[] = { { "Save Preset", 1, true }, { "Save Preset As...", 2, true }, { "Set current as default", 8, false } };
    const auto preset = presets.getChildFile ("Sunny Sky.tbqxp");
    const auto settings = settingsFileOfTheEditor();
    const juce::String oldSettings = "<tovrikPluginProperty><PluginProperties defaultWidth=\"919\" defaultHeight=\"750\"/>"
                                     "<PresetProperties v100Copied=\"true\"/></tovrikPluginProperty>";

    // Save Preset As always chooses the same preset file, so every save in the table targets a
    // file with known old contents.
    Tovrik::SaveDialogSeam::replace ([&] (const Tovrik::SaveDialogSeam::Request&, Tovrik::SaveDialogSeam::Done done) { done (preset); });

    for (const auto& fault : faults)
        for (const auto& save : saves)
        {
            SCOPED_TRACE (std::string (save.name) + ", " + fault.name);
            // Both files are rewritten in each round, so every fault and save pair starts from the
            // same old contents.
            ASSERT_TRUE (preset.replaceWithText ("<old preset/>"));
            ASSERT_TRUE (settings.create().wasOk() && settings.replaceWithText (oldSettings));
            currentPath() = "Sunny Sky.tbqxp";
            processor.setParameterValue (5, 0.35f);

            {
                Editor editor (processor);
                // Declared after the editor, so it is destroyed first and the editor is torn down
                // without injected faults.
                InjectedFaults injected;
                fault.inject (injected);
                menuOf (editor).handlePresetMenuResult (save.menuItem);

                // Only Save Preset asks before overwriting, so only that save needs the YES.
                if (save.menuItem == 1)
                    answer ("YES");

                GuiTest::pumpMessages (20);
                const auto* alert = openAlert();
                // An alert counts only if it carries the product's name and the preset's full
                // path. It must appear exactly when saysSo is true.
                EXPECT_EQ (alert != nullptr && alert->getName() == ProductInfo::displayName
                               && alert->getDescription().contains (preset.getFullPathName()),
                           save.saysSo);

                if (alert != nullptr)
                    answer ("OK");

                EXPECT_EQ (preset.loadFileAsString(), "<old preset/>");
                EXPECT_EQ (settings.loadFileAsString(), oldSettings);
                EXPECT_EQ (currentPath(), "Sunny Sky.tbqxp");
            }

            // Checked after the editor is gone, so any temporary file a failed save left in either
            // folder is counted.
            EXPECT_EQ (hiddenFilesIn (presets), 0);
            EXPECT_EQ (hiddenFilesIn (settings.getParentDirectory()), 0);
        }
}

// "Save Preset As..." gives a name typed without the extension the extension, so the preset is
// listed and the next "Save Preset" asks instead of opening the dialog again; names as long as
// the file system allows are saved.
TEST_F (EditorFiles, SaveAsGivesTheExtensionAndTakesTheLongestNames)
{
    // Set by each case before the menu is used; the seam reads it when the dialog is answered.
    juce::File chosen;
    Tovrik::SaveDialogSeam::replace ([&] (const Tovrik::SaveDialogSeam::Request&, Tovrik::SaveDialogSeam::Done done)
                                     {
                                         ++dialogsOffered;
                                         done (chosen);
                                     });

    struct Case { juce::String typed; juce::String saved; };
    // 237 letters plus ".tbqxp" is 243 bytes. 249 letters plus the extension is 255 bytes, the
    // usual longest file name on common Linux file systems. The 249-letter typed name must still
    // get its extension.
    const Case cases[] = {
        { "MyPreset", "MyPreset.tbqxp" },
        { "My.Preset", "My.Preset.tbqxp" },
        { "Mine.tbqxp", "Mine.tbqxp" },
        { juce::String::repeatedString ("l", 237) + ".tbqxp", juce::String::repeatedString ("l", 237) + ".tbqxp" },
        { juce::String::repeatedString ("m", 249), juce::String::repeatedString ("m", 249) + ".tbqxp" },
        { juce::String::repeatedString ("n", 249) + ".tbqxp", juce::String::repeatedString ("n", 249) + ".tbqxp" },
    };

    Editor editor (processor);

    for (const auto& c : cases)
    {
        // Only the first 20 characters go into the trace, with the length in bytes, so the long
        // names do not flood the output.
        SCOPED_TRACE (c.typed.substring (0, 20) + " (" + juce::String (c.typed.length()) + " bytes)");
        chosen = presets.getChildFile (c.typed);
        dialogsOffered = 0;

        menuOf (editor).handlePresetMenuResult (2);
        GuiTest::pumpMessages (20);
        EXPECT_EQ (openAlert(), nullptr) << "a warning instead of the save";

        if (openAlert() != nullptr)
            answer ("OK");

        EXPECT_TRUE (presets.getChildFile (c.saved).existsAsFile());
        EXPECT_EQ (currentPath(), presets.getChildFile (c.saved).getFullPathName());

        if (c.typed != c.saved)
        {
            // A name given the extension must not also be written under the name as typed.
            EXPECT_FALSE (presets.getChildFile (c.typed).exists());
        }

        // Save Preset must now ask, because the stored path names a listed preset. NO keeps the
        // file as it is, and the dialog count stays at the one Save As offer.
        menuOf (editor).handlePresetMenuResult (1);
        EXPECT_TRUE (GuiTest::pumpUntil ([] { return openAlert() != nullptr; })) << "Save Preset did not ask";
        answer ("NO");
        EXPECT_EQ (dialogsOffered, 1);
    }

    EXPECT_EQ (hiddenFilesIn (presets), 0);
}

// A factory folder holding what a damaged or hostile disk can hold: the editor copies its
// regular files, marks the copy done and opens at once.
TEST_F (EditorFiles, FactoryCopyTakesRegularFilesOnlyAndEndsSoon)
{
    // The factory root is handed to the editor, which picks the "Ver.1.0.0" folder inside it.
    const auto factory = outside.getChildFile ("Default Presets/ZemplarBrosnaQX");
    const auto version = factory.getChildFile ("Ver.1.0.0");
    ASSERT_TRUE (version.getChildFile ("Crunch").createDirectory().wasOk());
    ASSERT_TRUE (version.getChildFile ("Sunny Sky.tbqxp").replaceWithText ("<factory/>"));
    ASSERT_TRUE (version.getChildFile ("Crunch/Grit.tbqxp").replaceWithText ("<grit/>"));
    const auto path = [&] (const char* name) { return version.getChildFile (name).getFullPathName().toStdString(); };
    ASSERT_EQ (::mkfifo (path ("Pipe.tbqxp").c_str(), 0600), 0);
    // "Here" and "Crunch/Up" lead back into the tree, so a copy that followed links would go round
    // without end.
    ASSERT_EQ (::symlink (".", path ("Here").c_str()), 0);
    ASSERT_EQ (::symlink ("..", path ("Crunch/Up").c_str()), 0);
    ASSERT_EQ (::symlink ("/dev/zero", path ("Zero.tbqxp").c_str()), 0);
    ASSERT_TRUE (version.getChildFile ("Huge.tbqxp").replaceWithText ("<huge/>"));
    // Extends the file to 1 GiB of zero bytes. It is a regular file, yet the expected list below
    // leaves it out.
    ASSERT_EQ (::truncate (path ("Huge.tbqxp").c_str(), (off_t) 1 << 30), 0);
    // Making a character device usually needs privileges. The result only labels the timing
    // failure, so the test runs with or without it.
    const bool device = ::mknod (path ("Null.tbqxp").c_str(), S_IFCHR | 0600, makedev (1, 3)) == 0;

    // Removed so the copy starts with no user presets and the listing shows only what was copied.
    presets.deleteRecursively();
    const FifoRelease release (version.getChildFile ("Pipe.tbqxp"));
    // Held for the rest of the test with 64 << 20, that is 67108864 bytes.
    const FileSizeLimit noRunawayCopy (64 << 20);
    const auto started = std::chrono::steady_clock::now();

    {
        Editor editor (processor);
        // The copy runs in the editor's scope, and the check reads the copied mark right after it.
        editor.copyFactoryPresets (factory);
        EXPECT_TRUE (editor.v100Copied_);
    }

    // Five seconds is far less than copying the 1 GiB file or waiting on the FIFO would take.
    EXPECT_LT (std::chrono::steady_clock::now() - started, std::chrono::seconds (5)) << (device ? "with a device node" : "");
    EXPECT_FALSE (release.hadToRelease()) << "the copy opened the FIFO";

    juce::StringArray copied;

    // Recursive and skipping hidden names, so temporary files do not appear in the list.
    for (const auto& entry : juce::RangedDirectoryIterator (presets, true, "*", juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles))
        copied.add (entry.getFile().getRelativePathFrom (presets));

    // Case-sensitive sort, so the joined list has a fixed order: "Crunch", then
    // "Crunch/Grit.tbqxp", then "Sunny Sky.tbqxp".
    copied.sort (false);
    EXPECT_EQ (copied.joinIntoString ("|"), "Crunch|Crunch/Grit.tbqxp|Sunny Sky.tbqxp");
    EXPECT_EQ (presets.getChildFile ("Sunny Sky.tbqxp").loadFileAsString(), "<factory/>");

    // The mark reached the settings file, so the next editor copies nothing.
    EXPECT_TRUE (Editor::readEditorSettings (settingsFileOfTheEditor()).v100Copied);
}
