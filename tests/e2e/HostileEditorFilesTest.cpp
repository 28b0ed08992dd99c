// The editor opened by the gui command in a home whose settings file, or whose current preset,
// is something other than a document: it opens with its defaults and the command exits 0. A
// run that blocks is killed, so it fails instead of hanging the suite.
#include "E2eSupport.h"
#include "StateFile.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using namespace e2e;

namespace
{
struct GuiRun
{
    int exitCode = -1;
    std::string err;
    juce::Image screenshot;
};

// The gui command with HOME in the given folder.
GuiRun runGui (const juce::File& home, std::vector<std::string> args)
{
    const auto shot = home.getChildFile ("view.png");
    const auto h = home.getFullPathName().toStdString();
    args.insert (args.begin(), { "gui", pluginPath() });
    args.insert (args.end(), { "--screenshot", shot.getFullPathName().toStdString() });

    const auto result = runCommand ("env HOME=" + quoted (h) + " XDG_CONFIG_HOME=" + quoted (h + "/.config")
                                        + " XDG_DATA_HOME=" + quoted (h + "/.local/share") + " XDG_DOCUMENTS_DIR="
                                        + quoted (h + "/Documents") + " TMPDIR=" + quoted (h) + " " + quoted (hostPath()),
                                    args, std::chrono::seconds (30), true);
    return { result.exitCode, result.err, loadPng (shot) };
}

juce::File settingsFileIn (const juce::File& home)
{
    return home.getChildFile ("Documents/Tovrik/Settings/ZemplarBrosnaQX.setting");
}

juce::File presetFolderIn (const juce::File& home)
{
    return home.getChildFile ("Documents/Tovrik/Presets/ZemplarBrosnaQX");
}

void expectDefaultView (const GuiRun& run)
{
    ASSERT_EQ (run.exitCode, 0) << run.err;
    ASSERT_TRUE (run.screenshot.isValid());
    EXPECT_EQ (run.screenshot.getWidth(), 650);
    EXPECT_EQ (run.screenshot.getHeight(), 530);
    EXPECT_GT (distinctColours (run.screenshot), 20u) << "the window shows no drawn view";
}

// A settings document that would open the editor at 919 x 750.
const std::string largerSettings = "<tovrikPluginProperty><PluginProperties defaultWidth=\"919\" defaultHeight=\"750\"/>"
                                   "<PresetProperties v100Copied=\"true\"/>";

// A state of the effect whose every preset path is the given one.
juce::File stateNaming (const juce::File& folder, const juce::String& presetPath)
{
    std::vector<ChunkData> chunks;
    {
        LoadedEffect effect;
        std::string error;
        EXPECT_TRUE (effect.instance != nullptr && effect.instance->saveChunks (chunks, error)) << error;
    }

    for (auto& chunk : chunks)
    {
        if (chunk.id != juceChunk)
            continue;

        // The framework's chunk: a magic number, the text's length, the text and a nul.
        auto xml = juce::parseXML (juce::String::fromUTF8 (chunk.data.data() + 8));
        EXPECT_NE (xml, nullptr);

        if (xml == nullptr)
            break;

        for (auto* properties : xml->getChildWithTagNameIterator ("Properties"))
            for (auto* program : properties->getChildIterator())
                for (auto* row : program->getChildIterator())
                    row->setAttribute ("presetPath", presetPath);

        const auto text = xml->toString (juce::XmlElement::TextFormat().singleLine()).toStdString();
        std::vector<char> data (8);
        const juce::uint32 header[] = { juce::ByteOrder::swapIfBigEndian ((juce::uint32) 0x21324356),
                                        juce::ByteOrder::swapIfBigEndian ((juce::uint32) text.size()) };
        std::memcpy (data.data(), header, sizeof (header));
        data.insert (data.end(), text.begin(), text.end());
        data.push_back (0);
        chunk.data = data;
    }

    juce::String text, error;
    EXPECT_TRUE (StateFile::format (chunks, text, error)) << error;
    const auto file = folder.getChildFile ("state.json");
    EXPECT_TRUE (file.replaceWithText (text));
    return file;
}

class HostileEditorFiles : public ::testing::Test
{
protected:
    // A fresh home for one run.
    juce::File newHome()
    {
        const auto home = scratchFolder().getNonexistentChildFile ("home", "", false);
        EXPECT_TRUE (home.createDirectory().wasOk());
        EXPECT_TRUE (settingsFileIn (home).getParentDirectory().createDirectory().wasOk());
        EXPECT_TRUE (presetFolderIn (home).createDirectory().wasOk());
        return home;
    }
};
} // namespace

TEST_F (HostileEditorFiles, SettingsFilesThatAreNoDocumentGiveTheDefaultWindow)
{
    struct Case
    {
        const char* name;
        std::function<void (const juce::File&)> make;
    };

    const auto withText = [] (std::string text)
    {
        return [text] (const juce::File& f) { ASSERT_TRUE (f.replaceWithData (text.data(), text.size())); };
    };

    const Case cases[] = {
        { "FIFO", [] (const juce::File& f) { ASSERT_EQ (::mkfifo (f.getFullPathName().toRawUTF8(), 0600), 0); } },
        { "link to /dev/zero", [] (const juce::File& f) { ASSERT_EQ (::symlink ("/dev/zero", f.getFullPathName().toRawUTF8()), 0); } },
        { "100,000 levels of nesting",
          [] (const juce::File& f)
          {
              std::string text = largerSettings;

              for (int i = 0; i < 100000; ++i)
                  text += "<a>";

              ASSERT_TRUE (f.replaceWithData (text.data(), text.size()));
          } },
        { "self-referencing entity",
          withText ("<!DOCTYPE r [<!ENTITY a \"&a;&a;\">]>" + largerSettings + "&a;</tovrikPluginProperty>") },
        { "instruction inside an element", withText (largerSettings + "<?x?>y</tovrikPluginProperty>") },
        { "3 GB sparse file",
          [] (const juce::File& f)
          {
              const std::string text = largerSettings + "</tovrikPluginProperty>";
              ASSERT_TRUE (f.replaceWithData (text.data(), text.size()));
              ASSERT_EQ (::truncate (f.getFullPathName().toRawUTF8(), (off_t) 3 << 30), 0);
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto home = newHome();
        c.make (settingsFileIn (home));
        expectDefaultView (runGui (home, {}));

        // The editor kept the defaults and wrote them back, as a file, when it closed.
        struct stat written {};
        const auto settings = settingsFileIn (home);
        const bool isFile = ::lstat (settings.getFullPathName().toRawUTF8(), &written) == 0 && S_ISREG (written.st_mode);
        EXPECT_TRUE (isFile) << "no settings file written back";

        if (isFile)
        {
            EXPECT_TRUE (settings.loadFileAsString().contains ("defaultWidth=\"650\""));
        }

        home.deleteRecursively();
    }
}

TEST_F (HostileEditorFiles, CurrentPresetThatIsNoDocumentOpensTheDefaultWindow)
{
    struct Case
    {
        const char* name;
        std::function<void (const juce::File&)> make;
    };

    const Case cases[] = {
        { "FIFO", [] (const juce::File& f) { ASSERT_EQ (::mkfifo (f.getFullPathName().toRawUTF8(), 0600), 0); } },
        { "link to /dev/zero", [] (const juce::File& f) { ASSERT_EQ (::symlink ("/dev/zero", f.getFullPathName().toRawUTF8()), 0); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto home = newHome();
        const auto preset = presetFolderIn (home).getChildFile ("Hostile.tbqxp");
        c.make (preset);
        const auto state = stateNaming (home, preset.getFullPathName());

        expectDefaultView (runGui (home, { "--state-in", state.getFullPathName().toStdString() }));
        home.deleteRecursively();
    }
}

// A file-size limit with SIGXFSZ ignored cuts the settings save short, as a full disk or a
// quota would: the editor keeps the old file whole, leaves no temporary file and ends as usual.
TEST_F (HostileEditorFiles, ASettingsSaveCutShortKeepsTheOldFile)
{
    // A width the editor brings inside its limits and so writes back changed when it closes.
    const std::string settings = largerSettings.substr (0, largerSettings.find ("919")) + "2000"
                               + largerSettings.substr (largerSettings.find ("919") + 3) + "</tovrikPluginProperty>";

    for (const bool limited : { false, true })
    {
        SCOPED_TRACE (limited ? "writes limited to 100 bytes" : "no limit");
        const auto home = newHome();
        const auto file = settingsFileIn (home);
        ASSERT_TRUE (file.replaceWithData (settings.data(), settings.size()));
        const auto h = home.getFullPathName().toStdString();

        // The editor opens, then SIGTERM closes the window as a user would; the settings are
        // saved as the editor closes.
        const auto result = runCommand ("trap '' XFSZ; env HOME=" + quoted (h) + " XDG_DOCUMENTS_DIR=" + quoted (h + "/Documents")
                                            + " TMPDIR=" + quoted (h) + (limited ? " prlimit --fsize=100 --" : "")
                                            + " timeout --preserve-status -s TERM 12 " + quoted (hostPath()),
                                        { "gui", pluginPath() }, std::chrono::seconds (40), true);
        EXPECT_EQ (result.exitCode, 0) << result.err;
        const auto written = file.loadFileAsString().toStdString();

        if (limited)
        {
            EXPECT_EQ (written, settings);
        }
        else
        {
            EXPECT_NE (written.find ("defaultWidth=\"1300\""), std::string::npos) << written;
        }

        EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles, ".*"), 0);
        home.deleteRecursively();
    }
}
