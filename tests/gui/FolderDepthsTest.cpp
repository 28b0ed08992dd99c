// How deep into folders of presets the editor goes: sixteen folders below the top one, for the
// factory copy and for the preset list alike, and no deeper.
#include "EditorParts.h"
#include "ScratchFolder.h"

namespace
{
constexpr int deepest = 16;

juce::String presetAt (int levels)
{
    juce::String path;

    for (int level = 1; level <= levels; ++level)
        path << "Level " << level << "/";

    return path + "Depth " + juce::String (levels) + ".tbqxp";
}

void writeAt (const juce::File& top, int levels)
{
    const auto preset = top.getChildFile (presetAt (levels));
    ASSERT_TRUE (preset.create().wasOk());
    ASSERT_TRUE (preset.replaceWithText ("<preset depth=\"" + juce::String (levels) + "\"/>"));
}

class FolderDepths : public GuiTest::EditorFixture
{
};
} // namespace

// Factory presets sorted into folders come over to the user's folder down to the deepest
// level; what lies deeper stays behind, and the copy is still marked done.
TEST_F (FolderDepths, FactoryPresetsComeOverDownToSixteenFoldersDeep)
{
    const ScratchFolder scratch;
    const auto factory = scratch.file().getChildFile ("factory"), user = scratch.file().getChildFile ("user presets");

    for (int levels = 0; levels <= deepest + 2; ++levels)
        writeAt (factory.getChildFile ("Ver.1.0.0"), levels);

    EXPECT_TRUE (ZemplarBrosnaQXAudioProcessorEditor::copyFactoryPresetFolders (factory, user, false));

    for (int levels = 0; levels <= deepest + 2; ++levels)
    {
        SCOPED_TRACE (levels);
        const auto copied = user.getChildFile (presetAt (levels));
        EXPECT_EQ (copied.existsAsFile(), levels <= deepest);

        if (levels <= deepest)
        {
            EXPECT_EQ (copied.loadFileAsString(), "<preset depth=\"" + juce::String (levels) + "\"/>");
        }
    }
}

// The preset list shows the user's presets down to the same level, in folder order.
TEST_F (FolderDepths, ThePresetListShowsPresetsDownToSixteenFoldersDeep)
{
    const auto folder = getPresetFolder (false);

    for (int levels = 0; levels <= deepest + 2; ++levels)
        writeAt (folder, levels);

    GuiTest::TickedEditor editor (processor);
    auto& list = *GuiTest::topPanelOf (editor).presetList;

    juce::StringArray shown, expected;

    for (const auto& file : list.presetFiles)
        shown.add (file.getFileNameWithoutExtension());

    for (int levels = deepest; levels >= 0; --levels)
        expected.add ("Depth " + juce::String (levels));

    EXPECT_EQ (shown.joinIntoString ("|"), expected.joinIntoString ("|"));
}
