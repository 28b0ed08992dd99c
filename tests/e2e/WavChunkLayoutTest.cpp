// zbqx-host render finds the samples whatever chunks come before them: each chunk is stepped
// over by its length, a chunk of length 0 included, and the size in the RIFF header is not
// needed to find them. Every such file renders exactly as the same samples in a plain file.

#include "E2eSupport.h"
#include "WavFile.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The data chunk holds 24000 16-bit mono frames, so 48000 bytes; the rendered output must come
// back with exactly this many frames.
constexpr int frames = 24000;

struct Chunk
{
    std::string id;
    juce::MemoryBlock data;
};

// A 16-byte PCM format body: code 1, one channel, 48000 Hz, byte rate 96000 (48000 x 2), block
// align 2 and 16 bits, written little-endian field by field.
juce::MemoryBlock formatChunk()
{
    juce::MemoryOutputStream out;
    out.writeShort (1);
    out.writeShort (1);
    out.writeInt (48000);
    out.writeInt (48000 * 2);
    out.writeShort (2);
    out.writeShort (16);
    return out.getMemoryBlock();
}

juce::MemoryBlock samples()
{
    juce::MemoryOutputStream out;

    for (int i = 0; i < frames; ++i)
        out.writeShort ((short) (12000.0 * std::sin (i * 0.031) + 3000.0 * std::sin (i * 0.0007)));

    return out.getMemoryBlock();
}

// The chunks in order, each padded to an even length, under this RIFF size (-1: the true one).
juce::MemoryBlock riff (const std::vector<Chunk>& chunks, int64_t riffSize = -1)
{
    // The body starts with the WAVE tag, so its length is what a true RIFF size counts.
    juce::MemoryOutputStream body;
    body.write ("WAVE", 4);

    for (const auto& chunk : chunks)
    {
        body.write (chunk.id.data(), 4);
        // The size field keeps the chunk's own odd length; the pad byte below is not counted, so a
        // reader must step over length plus one to stay aligned.
        body.writeInt ((int) chunk.data.getSize());
        body.write (chunk.data.getData(), chunk.data.getSize());

        if ((chunk.data.getSize() & 1) != 0)
            body.writeByte (0);
    }

    juce::MemoryOutputStream out;
    out.write ("RIFF", 4);
    // An override replaces only the header field; the body is written in full either way.
    out.writeInt ((int) (riffSize < 0 ? (int64_t) body.getDataSize() : riffSize));
    out.write (body.getData(), body.getDataSize());
    return out.getMemoryBlock();
}

struct LayoutCase
{
    const char* name;
    std::vector<Chunk> before; // between "fmt " and "data"
    std::vector<Chunk> first;  // between "WAVE" and "fmt "
    int64_t riffSize;           // -1: the true size
};

void PrintTo (const LayoutCase& c, std::ostream* os) { *os << c.name; }

// An empty chunk is just its 8-byte header with a length of 0.
Chunk empty (const char* id) { return { id, {} }; }

class WavChunkLayout : public ::testing::TestWithParam<LayoutCase>
{
protected:
    void SetUp() override
    {
        // Each case gets a folder of its own, so outputs of one case never meet another's.
        folder = e2e::scratchFolder().getNonexistentChildFile ("layout", "", false);
        ASSERT_TRUE (folder.createDirectory());
    }

    void TearDown() override { folder.deleteRecursively(); }

    void write (const char* name, const juce::MemoryBlock& data)
    {
        ASSERT_TRUE (folder.getChildFile (name).replaceWithData (data.getData(), data.getSize()));
    }

    std::string arg (const char* name) const { return folder.getChildFile (name).getFullPathName().toStdString(); }

    juce::File folder;
};
}

TEST_P (WavChunkLayout, EveryFrameIsRenderedAsFromAPlainFile)
{
    const auto& c = GetParam();
    // Order in the file: the case's leading chunks, then fmt, then its middle chunks, then data
    // last.
    std::vector<Chunk> chunks = c.first;
    chunks.push_back ({ "fmt ", formatChunk() });
    chunks.insert (chunks.end(), c.before.begin(), c.before.end());
    chunks.push_back ({ "data", samples() });
    // The same format and samples with nothing else around them, as the reference render.
    write ("plain.wav", riff ({ { "fmt ", formatChunk() }, { "data", samples() } }));
    write ("case.wav", riff (chunks, c.riffSize));

    const auto plain = e2e::runHost ({ "render", e2e::pluginPath(), "--in", arg ("plain.wav"), "--out", arg ("plain-out.wav") });
    ASSERT_EQ (plain.exitCode, 0) << plain.err;
    const auto result = e2e::runHost ({ "render", e2e::pluginPath(), "--in", arg ("case.wav"), "--out", arg ("case-out.wav") });
    ASSERT_EQ (result.exitCode, 0) << result.err;
    // No warning is allowed either: an unusual layout must read silently.
    EXPECT_EQ (result.err, "");

    juce::AudioBuffer<float> out;
    double rate = 0.0;
    juce::String error, warning;
    ASSERT_TRUE (WavFile::read (folder.getChildFile ("case-out.wav"), out, rate, error, warning)) << error;
    EXPECT_EQ (out.getNumSamples(), frames);
    EXPECT_EQ (rate, 48000.0);

    juce::MemoryBlock expected, got;
    ASSERT_TRUE (folder.getChildFile ("plain-out.wav").loadFileAsData (expected));
    ASSERT_TRUE (folder.getChildFile ("case-out.wav").loadFileAsData (got));
    // Outputs are compared byte for byte, header included, not only their frame counts.
    EXPECT_TRUE (got == expected);
}

INSTANTIATE_TEST_SUITE_P (
    Cases, WavChunkLayout,
    ::testing::Values (
        LayoutCase { "EmptyPadChunk", { empty ("PAD ") }, {}, -1 },
        LayoutCase { "EmptyId3Chunk", { empty ("id3 ") }, {}, -1 },
        LayoutCase { "EmptyFactChunk", { empty ("fact") }, {}, -1 },
        LayoutCase { "EmptyUnknownChunk", { empty ("abcd") }, {}, -1 },
        LayoutCase { "EmptyListChunk", { empty ("LIST") }, {}, -1 },
        LayoutCase { "EmptyChunksInARow", { empty ("abcd"), empty ("PAD "), { "abcd", juce::MemoryBlock (3) } }, {}, -1 },
        LayoutCase { "EmptyChunkBeforeTheFormat", {}, { empty ("abcd") }, -1 },
        LayoutCase { "OddLengthChunkWithItsPadByte", { { "abcd", juce::MemoryBlock (5) } }, {}, -1 },
        LayoutCase { "RiffSizeOfTheWaveTagOnly", {}, {}, 4 },
        LayoutCase { "RiffSizeZero", {}, {}, 0 },
        LayoutCase { "RiffSizeEndingAfterTheFormat", {}, {}, 4 + 8 + 16 }),
    [] (const ::testing::TestParamInfo<LayoutCase>& info) { return std::string (info.param.name); });
