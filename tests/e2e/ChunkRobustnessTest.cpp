// Hostile chunks: random, truncated, oversized or lying about their sizes. None may crash the
// plug-in (these tests run under AddressSanitizer too), and one that is rejected changes nothing.

#include "E2eSupport.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
class ChunkRobustness : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE (effect.instance, nullptr);

        // A state away from the factory one, so a load that wrongly resets shows. The switch
        // and the two choices get values of their own steps: after loading its chunk the
        // framework hands the processor's values back to the host, and those are stepped.
        for (size_t i = 0; i < 10; ++i)
        {
            const double value = i == 0 || i == 2 ? 0.0 : i == 9 ? 2.0 / 3.0 : (double) (i + 3) / 16.0;
            ASSERT_EQ (effect.instance->setParameter (e2e::expectedParameterIds()[i], value), 0);
        }

        std::string error;
        ASSERT_TRUE (effect.instance->saveChunks (good, error)) << error;
    }

    std::vector<ChunkData> current()
    {
        std::vector<ChunkData> chunks;
        std::string error;
        EXPECT_TRUE (effect.instance->saveChunks (chunks, error)) << error;
        return chunks;
    }

    void expectUnchanged (const std::string& what)
    {
        const auto now = current();
        ASSERT_EQ (now.size(), good.size()) << what;

        EXPECT_EQ (e2e::controlsValues (e2e::chunkWithId (now, e2e::elck)),
                   e2e::controlsValues (e2e::chunkWithId (good, e2e::elck)))
            << what;
        EXPECT_EQ (juce::String (e2e::chunkWithId (now, e2e::juceChunk).data.data() + 8),
                   juce::String (e2e::chunkWithId (good, e2e::juceChunk).data.data() + 8))
            << what;
    }

    e2e::LoadedEffect effect;
    std::vector<ChunkData> good;
    std::mt19937 random { 20261212 };
};

std::vector<char> randomBytes (std::mt19937& random, size_t size)
{
    std::vector<char> bytes (size);
    std::uniform_int_distribution<int> byte (0, 255);

    for (auto& b : bytes)
        b = (char) byte (random);

    return bytes;
}
}

TEST_F (ChunkRobustness, RandomDataInEitherChunkIsHarmless)
{
    for (AAX_CTypeID id : { e2e::elck, e2e::juceChunk })
        for (int round = 0; round < 200; ++round)
        {
            ChunkData chunk;
            chunk.id = id;
            chunk.data = randomBytes (random, (size_t) (random() % 600));

            // Without the marker or the framework's header these are not state at all.
            if (chunk.data.size() >= 4)
                chunk.data[0] = 0x55;

            effect.instance->restoreChunk (chunk);
            expectUnchanged ("random chunk, round " + std::to_string (round));
        }
}

TEST_F (ChunkRobustness, TruncatedChunksNeverReadPastTheirData)
{
    const auto controls = e2e::chunkWithId (good, e2e::elck);
    const auto framework = e2e::chunkWithId (good, e2e::juceChunk);

    for (size_t cut = 0; cut < controls.data.size(); cut += 3)
    {
        auto chunk = controls;
        chunk.data.resize (cut);
        EXPECT_EQ (effect.instance->restoreChunk (chunk), 0);
    }

    // The records that still fit were the good ones: nothing else can have changed.
    effect.instance->restoreChunk (controls);
    expectUnchanged ("after the truncated controls chunks");

    for (size_t cut = 0; cut + 1 < framework.data.size(); cut += std::max<size_t> (1, framework.data.size() / 97))
    {
        auto chunk = framework;
        chunk.data.resize (cut);
        effect.instance->restoreChunk (chunk);
        expectUnchanged ("framework chunk cut at " + std::to_string (cut));
    }
}

TEST_F (ChunkRobustness, OversizedChunksAreHarmless)
{
    for (AAX_CTypeID id : { e2e::elck, e2e::juceChunk })
    {
        auto chunk = e2e::chunkWithId (good, id);
        const auto tail = randomBytes (random, 1 << 20);
        chunk.data.insert (chunk.data.end(), tail.begin(), tail.end());
        effect.instance->restoreChunk (chunk);
    }

    // A huge block of zeros after the marker: records without names.
    ChunkData zeros;
    zeros.id = e2e::elck;
    zeros.data.assign (1 << 20, 0);
    zeros.data[0] = zeros.data[1] = zeros.data[2] = zeros.data[3] = 1;
    effect.instance->restoreChunk (zeros);

    SUCCEED();
}

TEST_F (ChunkRobustness, ChunksThatLieAboutTheirSizes)
{
    // The framework's header states the document's length: claim far more, or less, than there is.
    const auto framework = e2e::chunkWithId (good, e2e::juceChunk);
    ASSERT_GE (framework.data.size(), 8u);

    for (uint32_t claimed : { 0u, 1u, 7u, 0x7FFFFFFFu, 0xFFFFFFFFu, (uint32_t) framework.data.size() * 4 })
    {
        auto chunk = framework;
        chunk.data[4] = (char) (claimed & 0xFF);
        chunk.data[5] = (char) ((claimed >> 8) & 0xFF);
        chunk.data[6] = (char) ((claimed >> 16) & 0xFF);
        chunk.data[7] = (char) ((claimed >> 24) & 0xFF);
        effect.instance->restoreChunk (chunk);
    }

    // A controls record whose name runs to the end of the data without its zero, and one
    // whose value would lie past the end.
    ChunkData noTerminator;
    noTerminator.id = e2e::elck;
    noTerminator.data = { 1, 1, 1, 1, 'd', '_', 'Z', 'B', 'Q', 'X', '_', '0', '0', '0', '0', '0', '0' };
    EXPECT_EQ (effect.instance->restoreChunk (noTerminator), 0);

    ChunkData shortValue;
    shortValue.id = e2e::elck;
    shortValue.data = { 1, 1, 1, 1, 'd', '_', 'Z', 'B', 'Q', 'X', '_', '0', '0', '0', '0', '0', '0', 0, 0, 0, 0x3F };
    EXPECT_EQ (effect.instance->restoreChunk (shortValue), 0);

    // Only the framework chunk's header was touched above, and both controls records were
    // cut short: the values are the good ones still.
    const auto now = current();
    EXPECT_EQ (e2e::chunkWithId (now, e2e::elck).data, e2e::chunkWithId (good, e2e::elck).data);
}

TEST_F (ChunkRobustness, UnknownChunkIdIsRejectedAndChangesNothing)
{
    ChunkData chunk = e2e::chunkWithId (good, e2e::elck);
    chunk.id = 0x78787878; // 'xxxx'

    EXPECT_EQ (effect.instance->restoreChunk (chunk), -20007);
    expectUnchanged ("unknown chunk id");
}
