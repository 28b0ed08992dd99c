// A state file may carry what a user or a tool added beside the chunks, nested up to sixteen
// levels below the file's own object; one level more is refused as nested too deeply, so no
// file can take the reader's stack.
#include "E2eSupport.h"
#include "EffectInstance.h"
#include "StateFile.h"

#include <gtest/gtest.h>

using namespace e2e;

TEST (StateFileDepth, AddedMembersAreReadDownToSixteenLevels)
{
    const ChunkData chunk { 0x656c6b30, 3, "controls", { 'z', 'b', 'q', 'x' } };
    juce::String text, error;
    ASSERT_TRUE (StateFile::format ({ chunk }, text, error)) << error;
    const int end = text.lastIndexOfChar ('}');
    ASSERT_GT (end, 0);
    const auto file = scratchFolder().getNonexistentChildFile ("annotated", ".json");

    for (const int levels : { 15, 16, 17, 40 })
    {
        SCOPED_TRACE (levels);
        const auto note = juce::String::repeatedString ("[", levels) + "\"kept by hand\""
                        + juce::String::repeatedString ("]", levels);
        ASSERT_TRUE (file.replaceWithText (text.substring (0, end) + ", \"note\": " + note + text.substring (end)));

        std::vector<ChunkData> chunks;
        const bool read = StateFile::read (file, chunks, error);
        EXPECT_EQ (read, levels <= 16) << error;

        if (read)
        {
            ASSERT_EQ (chunks.size(), 1u);
            EXPECT_EQ (chunks[0].id, chunk.id);
            EXPECT_EQ (chunks[0].version, chunk.version);
            EXPECT_EQ (chunks[0].name, chunk.name);
            EXPECT_EQ (chunks[0].data, chunk.data);
        }
        else
        {
            EXPECT_EQ (error, "bad state file " + file.getFullPathName() + ": nested too deeply");
        }
    }

    file.deleteFile();
}
