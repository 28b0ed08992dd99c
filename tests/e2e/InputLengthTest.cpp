// An input longer than a render can take (2^31 - 1 frames) is refused in one line naming the
// file, before anything is written; one frame less is taken.
#include "E2eSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace e2e;

namespace
{
// An 8-bit mono WAV header whose data chunk holds frames bytes; the file is made that long
// without taking the room on disk.
void writeSparseWav (const juce::File& file, juce::int64 frames)
{
    juce::MemoryOutputStream header;
    header.write ("RIFF", 4);
    header.writeInt (-1);
    header.write ("WAVEfmt ", 8);
    header.writeInt (16);
    header.writeShort (1);
    header.writeShort (1);
    header.writeInt (48000);
    header.writeInt (48000);
    header.writeShort (1);
    header.writeShort (8);
    header.write ("data", 4);
    header.writeInt ((int) (juce::uint32) frames);
    ASSERT_TRUE (file.replaceWithData (header.getData(), header.getDataSize()));
    ASSERT_EQ (::truncate (file.getFullPathName().toRawUTF8(), (off_t) (header.getDataSize() + (size_t) frames)), 0);
}
} // namespace

TEST (InputLength, AnInputLongerThanARenderTakesIsRefusedInOneLine)
{
    const auto scratch = scratchFolder().getNonexistentChildFile ("long input", "");
    ASSERT_TRUE (scratch.createDirectory());
    const auto input = scratch.getChildFile ("long.wav"), output = scratch.getChildFile ("out.wav");
    const auto in = input.getFullPathName().toStdString(), out = output.getFullPathName().toStdString();

    writeSparseWav (input, (juce::int64) 0x80000000LL);
    const auto refused = runHost ({ "render", pluginPath(), "--in", in, "--out", out });
    EXPECT_EQ (refused.exitCode, 1);
    EXPECT_EQ (refused.err, "zbqx-host: error: input file too long: " + in + "\n");
    EXPECT_FALSE (output.exists());

    // One frame less is the longest input taken: the command goes on until a change set past
    // its last frame stops it, and says how many frames it has.
    writeSparseWav (input, (juce::int64) 0x7fffffffLL);
    const auto taken = runHost ({ "render", pluginPath(), "--in", in, "--out", out, "--set-at", "2147483647:ZBQX_000010=0.5" });
    EXPECT_EQ (taken.exitCode, 2);
    EXPECT_EQ (taken.err, "zbqx-host: error: --set-at sample 2147483647 is past the input's 2147483647 frames\n");
    EXPECT_FALSE (output.exists());

    scratch.deleteRecursively();
}
