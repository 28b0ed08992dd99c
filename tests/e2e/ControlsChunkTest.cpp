// The host's parameters and the controls chunk, through the real library.

#include "E2eSupport.h"
#include "HostString.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// Index into the ten processor parameter IDs; Master Bypass comes after them and is not reached
// here.
std::string paramId (size_t index)
{
    return e2e::expectedParameterIds()[index];
}

// A controls chunk's data written from the record layout: marker, then per record the tag,
// the name and its zero, padding to 4, and the double big-endian.
std::vector<char> controlsData (const std::vector<std::pair<std::string, double>>& records)
{
    // Every controls chunk starts with these four bytes before its first record.
    std::vector<char> data { 1, 1, 1, 1 };

    for (const auto& [name, value] : records)
    {
        data.push_back ('d');
        data.push_back ('_');
        data.insert (data.end(), name.begin(), name.end());
        data.push_back (0);

        // Pads after the name's zero. An 11-character ID gives 2 + 11 + 1 = 14 bytes, padded to
        // 16, so each record is 24 bytes with its value.
        while (data.size() % 4 != 0)
            data.push_back (0);

        // Copies the double's bit pattern so that it can be shifted out byte by byte, highest byte
        // first.
        uint64_t bits = 0;
        std::memcpy (&bits, &value, sizeof bits);

        for (int shift = 56; shift >= 0; shift -= 8)
            data.push_back ((char) ((bits >> shift) & 0xFF));
    }

    return data;
}

// Reverses the encoding in controlsData: eight bytes, most significant first, are read back into a
// double's bits.
double bigEndianDouble (const std::vector<char>& data, size_t offset)
{
    uint64_t bits = 0;

    for (size_t i = 0; i < 8; ++i)
        bits = (bits << 8) | (uint8_t) data[offset + i];

    double value = 0.0;
    std::memcpy (&value, &bits, sizeof value);
    return value;
}

class ControlsChunkInLibrary : public ::testing::Test
{
protected:
    std::vector<ChunkData> save()
    {
        std::vector<ChunkData> chunks;
        std::string error;
        EXPECT_TRUE (effect.instance->saveChunks (chunks, error)) << error;
        return chunks;
    }

    // Saves every chunk and decodes only the controls chunk, as a map from parameter ID to value.
    std::map<std::string, double> controlsValues() { return e2e::controlsValues (e2e::chunkWithId (save(), e2e::elck)); }

    // Distinct values that floats hold exactly, one per processor parameter.
    void setDistinctValues()
    {
        // Sixteenths are exact in float, so a value's trip through the processor's floats cannot
        // change it.
        for (size_t i = 0; i < 10; ++i)
            ASSERT_EQ (effect.instance->setParameter (paramId (i), (double) (i + 1) / 16.0), 0);
    }

    e2e::LoadedEffect effect;
};
}

TEST_F (ControlsChunkInLibrary, ElevenHostParametersInProcessorOrderThenMasterBypass)
{
    ASSERT_NE (effect.instance, nullptr);
    EXPECT_EQ (effect.instance->parameterIds(), e2e::expectedParameterIds());

    for (const auto& id : e2e::expectedParameterIds())
        EXPECT_TRUE (effect.instance->isRegisteredWithHost (id)) << id;

    HostString bypass;
    EXPECT_EQ (effect.instance->effect().GetMasterBypassParameter (&bypass), 0);
    EXPECT_EQ (bypass.str(), "MasterBypassID");
}

TEST_F (ControlsChunkInLibrary, TwoChunksControlsThenFramework)
{
    ASSERT_NE (effect.instance, nullptr);
    int32_t count = 0;
    EXPECT_EQ (effect.instance->effect().GetNumberOfChunks (&count), 0);
    EXPECT_EQ (count, 2);

    AAX_CTypeID id = 0;
    EXPECT_EQ (effect.instance->effect().GetChunkIDFromIndex (0, &id), 0);
    EXPECT_EQ (id, e2e::elck);
    EXPECT_EQ (effect.instance->effect().GetChunkIDFromIndex (1, &id), 0);
    EXPECT_EQ (id, e2e::juceChunk);
}

TEST_F (ControlsChunkInLibrary, SizeAndLayoutOfTheControlsChunk)
{
    ASSERT_NE (effect.instance, nullptr);
    setDistinctValues();
    // Gives parameter 1 a value away from its sixteenth, so the layout check below can find that
    // one record by its bytes.
    ASSERT_EQ (effect.instance->setParameter (paramId (1), 0.5), 0);

    uint32_t size = 0;
    EXPECT_EQ (effect.instance->effect().GetChunkSize (e2e::elck, &size), 0);
    // 4 marker bytes plus 10 records of 24 bytes each.
    EXPECT_EQ (size, 244u);

    const auto chunk = e2e::chunkWithId (save(), e2e::elck);
    ASSERT_EQ (chunk.data.size(), 244u);
    EXPECT_EQ (chunk.version, -1);
    EXPECT_EQ (chunk.name, "Complete Controls State");
    EXPECT_EQ (std::vector<char> (chunk.data.begin(), chunk.data.begin() + 4), (std::vector<char> { 1, 1, 1, 1 }));

    for (size_t i = 0; i < 10; ++i)
    {
        const size_t at = 4 + 24 * i;
        // The first 16 bytes of a record: "d_", the ID, its zero and two padding zeros, five zeros
        // in all with padding.
        std::string head (chunk.data.begin() + (std::ptrdiff_t) at, chunk.data.begin() + (std::ptrdiff_t) at + 16);
        EXPECT_EQ (head, "d_" + paramId (i) + std::string (3, '\0')) << i;

        // Each value is cast through float as the processor holds it; for these sixteenths the
        // cast changes nothing.
        const double expected = i == 1 ? 0.5 : (double) (float) ((double) (i + 1) / 16.0);
        EXPECT_EQ (bigEndianDouble (chunk.data, at + 16), expected) << paramId (i);
    }

    // 0.5 as a big-endian double, as the format fixes it.
    const std::vector<char> half { 0x3F, (char) 0xE0, 0, 0, 0, 0, 0, 0 };
    // Offset 44 is 4 + 24 + 16, the value of record 1, which was set to 0.5.
    EXPECT_EQ (std::vector<char> (chunk.data.begin() + 44, chunk.data.begin() + 52), half);
}

TEST_F (ControlsChunkInLibrary, ChunkWithoutSizeFirstIsRefused)
{
    ASSERT_NE (effect.instance, nullptr);
    // An all-zero block, so the chunk's stated size is zero and GetChunk refuses it with -20008.
    std::vector<char> block (sizeof (AAX_SPlugInChunk) + 300, 0);
    EXPECT_EQ (effect.instance->effect().GetChunk (e2e::elck, reinterpret_cast<AAX_SPlugInChunk*> (block.data())), -20008);
}

TEST_F (ControlsChunkInLibrary, SetChunkRestoresValuesInAnyRecordOrderAndKeepsMissingOnes)
{
    ASSERT_NE (effect.instance, nullptr);
    setDistinctValues();

    struct Case
    {
        const char* name;
        bool reversed;
        // With one record left out, that parameter must keep the 0.75 set before the restore.
        int missing; // index of the left-out record, -1 for none
    };

    const Case cases[] = { { "as written", false, -1 }, { "reversed", true, -1 }, { "one missing", false, 4 },
                           { "reversed, one missing", true, 0 } };

    for (const auto& c : cases)
    {
        std::vector<std::pair<std::string, double>> records;

        // Values count down, for example index 0 gives 10/32 = 0.3125, so a record applied to the
        // wrong parameter would show.
        for (size_t i = 0; i < 10; ++i)
            if ((int) i != c.missing)
                records.emplace_back (paramId (i), (double) (10 - i) / 32.0);

        if (c.reversed)
            std::reverse (records.begin(), records.end());

        // Values away from what the chunk holds, so every restore shows.
        for (size_t i = 0; i < 10; ++i)
            ASSERT_EQ (effect.instance->setParameter (paramId (i), 0.75), 0);

        ChunkData chunk;
        chunk.id = e2e::elck;
        chunk.data = controlsData (records);
        EXPECT_EQ (effect.instance->restoreChunk (chunk), 0) << c.name;

        const auto values = controlsValues();

        for (size_t i = 0; i < 10; ++i)
        {
            // The chunk's values come back exactly, since 32nds are exact in float.
            const double expected = (int) i == c.missing ? 0.75 : (double) (10 - i) / 32.0;
            EXPECT_EQ (values.at (paramId (i)), expected) << c.name << ": " << paramId (i);
        }

        // The processor follows for the continuous parameters (the switch and the two
        // choices keep their own steps).
        for (size_t i : { 1, 3, 4, 5, 6, 7, 8 })
        {
            // Indices 0, 2 and 9 are left out here: they are the switch and the two choices, whose
            // processor values are stepped.
            const double expected = (int) i == c.missing ? 0.75 : (double) (10 - i) / 32.0;
            EXPECT_FLOAT_EQ ((float) effect.instance->parameterValue (paramId (i)), (float) expected)
                << c.name << ": " << paramId (i);
        }
    }
}

TEST_F (ControlsChunkInLibrary, CompareActiveChunk)
{
    ASSERT_NE (effect.instance, nullptr);
    setDistinctValues();
    const auto saved = e2e::chunkWithId (save(), e2e::elck);

    // Starts false, so a compare that never writes it fails the first check.
    bool equal = false;
    EXPECT_EQ (effect.instance->compareChunk (saved, equal), 0);
    EXPECT_TRUE (equal);

    ASSERT_EQ (effect.instance->setParameter (paramId (3), 0.9), 0);
    EXPECT_EQ (effect.instance->compareChunk (saved, equal), 0);
    EXPECT_FALSE (equal);

    // The framework's chunk is never compared: the answer is always equal.
    ChunkData other = saved;
    // The same bytes under the framework's ID; the result must still be equal because that chunk
    // is never compared.
    other.id = e2e::juceChunk;
    EXPECT_EQ (effect.instance->compareChunk (other, equal), 0);
    EXPECT_TRUE (equal);
}

TEST_F (ControlsChunkInLibrary, MasterBypassStaysOutOfTheChunk)
{
    ASSERT_NE (effect.instance, nullptr);
    ASSERT_EQ (effect.instance->setParameter ("MasterBypassID", 1.0), 0);
    EXPECT_EQ (effect.instance->parameterValue ("MasterBypassID"), 1.0);

    const auto chunk = e2e::chunkWithId (save(), e2e::elck);
    const std::string text (chunk.data.begin(), chunk.data.end());
    EXPECT_EQ (text.find ("MasterBypassID"), std::string::npos);
    // The size stays at ten records, so Master Bypass adds no record of its own.
    EXPECT_EQ (chunk.data.size(), 244u);
}
