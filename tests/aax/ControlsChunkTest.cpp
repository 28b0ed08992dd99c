/*
 * Drives a test effect's chunk interface against the fixture's host. SetUp initialises the effect
 * and gives each processor parameter a known value. saveChunk fetches the single controls chunk
 * with GetChunkSize followed by GetChunk. The tests then reorder, cut, extend or corrupt those
 * bytes before passing them to SetChunk or CompareActiveChunk. A block without the marker changes
 * nothing, and a truncated one restores exactly the parameters whose records are complete.
 */
#include "EffectTestDoubles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace effect_tests;

namespace
{
constexpr AAX_CTypeID kElck = 0x656C636B; // 'e' 'l' 'c' 'k'
constexpr AAX_CTypeID kJuce = 0x6A756365; // 'j' 'u' 'c' 'e'
constexpr size_t kRecordSize = 24;        // "d_" + 11-character name + zero, padded to 16, then 8

class ControlsChunk : public EffectFixtureBase, public testing::Test
{
protected:
    void SetUp() override
    {
        // A failed Initialize is fatal in SetUp, so no test body runs on an effect that did not
        // start.
        ASSERT_EQ (AAX_SUCCESS, effect->Initialize (&host));

        // The ten values are distinct and exact in float, so a record landing on the wrong
        // parameter, or a lossy rounding, shows up.
        for (int i = 0; i < kNumProcessorParameters; ++i)
            setValue (kParameterIDs[i], values[i]);
    }

    void setValue (const char* id, double value)
    {
        ASSERT_EQ (AAX_SUCCESS, effect->SetParameterNormalizedValue (id, value));
    }

    // The controls chunk as the host saves it; a fatal failure unless it holds every record,
    // since the tests go on to read and edit them.
    void saveChunk (ChunkBlock& block)
    {
        // An ASSERT inside a helper returns only from the helper, which is why callers wrap
        // saveChunk in ASSERT_NO_FATAL_FAILURE.
        uint32_t size = 0;
        ASSERT_EQ (AAX_SUCCESS, effect->GetChunkSize (kElck, &size));
        ASSERT_EQ (4 + kNumProcessorParameters * kRecordSize, size);
        // The block is sized from GetChunkSize before GetChunk, the order GetChunk requires (see
        // GetChunkWithoutItsSizeFirstIsRefusedUntouched).
        block = ChunkBlock (size);
        block.chunk()->fChunkID = kElck;
        ASSERT_EQ (AAX_SUCCESS, effect->GetChunk (kElck, block.chunk()));
        ASSERT_EQ (static_cast<int32_t> (size), block.chunk()->fSize);
    }

    std::vector<double> currentValues() const
    {
        std::vector<double> result;

        for (int i = 0; i < kNumProcessorParameters; ++i)
            result.push_back (valueOf (kParameterIDs[i]));

        return result;
    }

    // fmod shifts each value by half and wraps above 1: 0.5 becomes 0, both 0 and 1 become 0.5,
    // and 0.25 becomes 0.75. Every parameter therefore differs from its saved value.
    void scrambleValues()
    {
        for (int i = 0; i < kNumProcessorParameters; ++i)
            setValue (kParameterIDs[i], std::fmod (values[i] + 0.5, 1.0));
    }

    const double values[kNumProcessorParameters] = { 0.5, 0.0, 1.0, 0.25, 0.125, 0.75, 0.375, 0.625, 0.875, 0.0625 };
};

// The marker is 4 bytes and the records follow at a fixed 24 bytes each; for example, index 3
// spans bytes 76 to 100.
std::vector<unsigned char> recordAt (const std::vector<unsigned char>& data, size_t index)
{
    const auto start = data.begin() + static_cast<long> (4 + index * kRecordSize);
    return std::vector<unsigned char> (start, start + static_cast<long> (kRecordSize));
}
} // namespace

// Only index 0 names a chunk. An out-of-range index is refused and the id is cleared to 0, which
// the start value of 1 makes visible.
TEST_F (ControlsChunk, OneChunkAtIndexZero)
{
    int32_t count = 0;
    EXPECT_EQ (AAX_SUCCESS, effect->GetNumberOfChunks (&count));
    EXPECT_EQ (1, count);

    AAX_CTypeID id = 1;
    EXPECT_EQ (AAX_SUCCESS, effect->GetChunkIDFromIndex (0, &id));
    EXPECT_EQ (kElck, id);

    for (int32_t index : { 1, -1, 2 })
    {
        id = 1;
        EXPECT_EQ (AAX_ERROR_INVALID_CHUNK_INDEX, effect->GetChunkIDFromIndex (index, &id));
        EXPECT_EQ (0u, id);
    }
}

TEST_F (ControlsChunk, ChunkHoldsTenDoubleRecordsInRegistryOrder)
{
    uint32_t size = 0;
    ASSERT_EQ (AAX_SUCCESS, effect->GetChunkSize (kElck, &size));
    ASSERT_EQ (244u, size); // marker + 10 records; the bypass is filtered

    ChunkBlock block (size);
    // Version and name are filled with junk first, so the checks below prove that GetChunk writes
    // them: version -1 and the name zero-padded to the whole field.
    block.chunk()->fVersion = 12345;
    std::memset (block.chunk()->fName, 'x', sizeof (block.chunk()->fName));
    ASSERT_EQ (AAX_SUCCESS, effect->GetChunk (kElck, block.chunk()));

    ASSERT_EQ (244, block.chunk()->fSize);
    EXPECT_EQ (-1, block.chunk()->fVersion);
    EXPECT_STREQ ("Complete Controls State", reinterpret_cast<const char*> (block.chunk()->fName));

    for (size_t i = std::strlen ("Complete Controls State"); i < sizeof (block.chunk()->fName); ++i)
        EXPECT_EQ (0, block.chunk()->fName[i]);

    const auto data = block.data();
    EXPECT_EQ ((std::vector<unsigned char> { 1, 1, 1, 1 }), std::vector<unsigned char> (data.begin(), data.begin() + 4));

    // 0.5 as a big-endian IEEE double.
    const std::vector<unsigned char> first { 'd', '_', 'Z', 'B', 'Q', 'X', '_', '0', '0', '0', '0', '0', '0', 0, 0, 0,
                                             0x3F, 0xE0, 0, 0, 0, 0, 0, 0 };
    EXPECT_EQ (first, recordAt (data, 0));

    for (size_t i = 0; i < static_cast<size_t> (kNumProcessorParameters); ++i)
    {
        const auto record = recordAt (data, i);
        EXPECT_EQ (0, std::memcmp (record.data(), "d_", 2));
        EXPECT_STREQ (kParameterIDs[i], reinterpret_cast<const char*> (record.data() + 2));

        uint64_t bits = 0;

        // The value starts at byte 16, after the padded tag and name. Its eight bytes are read
        // most significant first and then reinterpreted as a double.
        for (size_t b = 16; b < 24; ++b)
            bits = (bits << 8) | record[b];

        double stored = 0.0;
        std::memcpy (&stored, &bits, sizeof (stored));
        EXPECT_EQ (static_cast<double> (static_cast<float> (values[i])), stored) << kParameterIDs[i];
    }
}

TEST_F (ControlsChunk, OtherChunkIdentifiersAreRefused)
{
    // The size starts at 99 so that clearing it to 0 on refusal is visible.
    uint32_t size = 99;
    EXPECT_EQ (AAX_ERROR_INVALID_CHUNK_ID, effect->GetChunkSize (kJuce, &size));
    EXPECT_EQ (0u, size);

    ChunkBlock block (244);
    EXPECT_EQ (AAX_ERROR_INVALID_CHUNK_ID, effect->GetChunk (kJuce, block.chunk()));
    EXPECT_EQ (AAX_ERROR_INVALID_CHUNK_ID, effect->SetChunk (kJuce, block.chunk()));
}

// GetChunk without a preceding GetChunkSize fails with INCORRECT_CHUNK_SIZE and leaves the
// version, the size and all 244 bytes as they were.
TEST_F (ControlsChunk, GetChunkWithoutItsSizeFirstIsRefusedUntouched)
{
    ChunkBlock block (244);
    block.chunk()->fVersion = 7;
    block.chunk()->fSize = 1234;
    EXPECT_EQ (AAX_ERROR_INCORRECT_CHUNK_SIZE, effect->GetChunk (kElck, block.chunk()));
    EXPECT_EQ (7, block.chunk()->fVersion);
    EXPECT_EQ (1234, block.chunk()->fSize);
    EXPECT_EQ (std::vector<unsigned char> (244, 0), std::vector<unsigned char> (block.bytes(), block.bytes() + 244));
}

TEST_F (ControlsChunk, SetChunkRestoresEveryValue)
{
    ChunkBlock block (0);
    ASSERT_NO_FATAL_FAILURE (saveChunk (block));
    const auto saved = currentValues();
    // Scrambling first makes sure that the equality after SetChunk comes from the chunk, not from
    // values left in place.
    scrambleValues();
    ASSERT_NE (saved, currentValues());

    EXPECT_EQ (AAX_SUCCESS, effect->SetChunk (kElck, block.chunk()));
    EXPECT_EQ (saved, currentValues());
}

TEST_F (ControlsChunk, SetChunkFindsRecordsInAnyOrder)
{
    ChunkBlock chunk (0);
    ASSERT_NO_FATAL_FAILURE (saveChunk (chunk));
    const auto data = chunk.data();
    const auto saved = currentValues();

    std::vector<unsigned char> reversed { 1, 1, 1, 1 };

    for (size_t i = kNumProcessorParameters; i-- > 0;)
    {
        const auto record = recordAt (data, i);
        reversed.insert (reversed.end(), record.begin(), record.end());
    }

    scrambleValues();
    ChunkBlock block (kElck, reversed);
    EXPECT_EQ (AAX_SUCCESS, effect->SetChunk (kElck, block.chunk()));
    EXPECT_EQ (saved, currentValues());
}

TEST_F (ControlsChunk, AParameterWithoutRecordKeepsItsValue)
{
    ChunkBlock chunk (0);
    ASSERT_NO_FATAL_FAILURE (saveChunk (chunk));
    const auto data = chunk.data();
    const auto saved = currentValues();

    // Keeps the marker and records 0 to 2, skips record 3 (bytes 76 to 100) and appends the rest.
    std::vector<unsigned char> withoutFourth (data.begin(), data.begin() + static_cast<long> (4 + 3 * kRecordSize));
    withoutFourth.insert (withoutFourth.end(), data.begin() + static_cast<long> (4 + 4 * kRecordSize), data.end());

    scrambleValues();
    const auto scrambled = currentValues();
    ChunkBlock block (kElck, withoutFourth);
    EXPECT_EQ (AAX_SUCCESS, effect->SetChunk (kElck, block.chunk()));

    for (int i = 0; i < kNumProcessorParameters; ++i)
        EXPECT_EQ (i == 3 ? scrambled[static_cast<size_t> (i)] : saved[static_cast<size_t> (i)], valueOf (kParameterIDs[i])) << i;
}

TEST_F (ControlsChunk, SetChunkGoesThroughTheHostAndCountsChanges)
{
    ChunkBlock block (0);
    ASSERT_NO_FATAL_FAILURE (saveChunk (block));
    scrambleValues();
    const int32_t changesBefore = effect->changeCount();
    // The events are cleared so that front and back belong to this SetChunk alone. It touches the
    // first parameter first and releases the last one last, and each restored value counts as one
    // change.
    host.automation.events.clear();

    EXPECT_EQ (AAX_SUCCESS, effect->SetChunk (kElck, block.chunk()));
    EXPECT_EQ ("touch:ZBQX_000000", host.automation.events.front());
    EXPECT_EQ ("release:ZBQX_000810", host.automation.events.back());
    EXPECT_EQ (changesBefore + kNumProcessorParameters, effect->changeCount());
}

TEST_F (ControlsChunk, FloatRecordsDoNotRestoreFloatParameters)
{
    // Only "d_" records are searched for a float parameter.
    ChunkBlock block (kElck, { 1, 1, 1, 1, 'f', '_', 'Z', 'B', 'Q', 'X', '_', '0', '0', '0', '0', '0', '0', 0, 0, 0, 0x3F, 0x80, 0, 0 });
    const auto before = currentValues();
    EXPECT_EQ (AAX_SUCCESS, effect->SetChunk (kElck, block.chunk()));
    EXPECT_EQ (before, currentValues());
}

TEST_F (ControlsChunk, CompareActiveChunk)
{
    ChunkBlock block (0);
    ASSERT_NO_FATAL_FAILURE (saveChunk (block));

    AAX_CBoolean equal = false;
    EXPECT_EQ (AAX_SUCCESS, effect->CompareActiveChunk (block.chunk(), &equal));
    EXPECT_TRUE (equal);

    // A difference within float precision still counts as equal.
    auto* lastValue = block.bytes() + 4 + 9 * kRecordSize + 16;
    // Byte 7 of the big-endian double is its least significant byte, a change far below float
    // precision.
    lastValue[7] ^= 0x01;
    EXPECT_EQ (AAX_SUCCESS, effect->CompareActiveChunk (block.chunk(), &equal));
    EXPECT_TRUE (equal);

    // A real change of parameter 9, from 0.0625 to 0.5, makes the comparison unequal.
    setValue (kParameterIDs[9], 0.5);
    EXPECT_EQ (AAX_SUCCESS, effect->CompareActiveChunk (block.chunk(), &equal));
    EXPECT_FALSE (equal);

    // Another chunk identifier is not looked at.
    block.chunk()->fChunkID = kJuce;
    // equal was false before this call, so the true written here shows the call reports equal for
    // the other identifier.
    EXPECT_EQ (AAX_SUCCESS, effect->CompareActiveChunk (block.chunk(), &equal));
    EXPECT_TRUE (equal);
}

TEST_F (ControlsChunk, CompareIsNotEqualWhenARecordIsMissingAndIgnoresExtraRecords)
{
    ChunkBlock chunk (0);
    ASSERT_NO_FATAL_FAILURE (saveChunk (chunk));
    const auto data = chunk.data();

    // Dropping the last 24 bytes removes parameter 9's record, and a missing record counts as a
    // difference.
    std::vector<unsigned char> missingLast (data.begin(), data.end() - static_cast<long> (kRecordSize));
    ChunkBlock shorter (kElck, missingLast);
    AAX_CBoolean equal = true;
    EXPECT_EQ (AAX_SUCCESS, effect->CompareActiveChunk (shorter.chunk(), &equal));
    EXPECT_FALSE (equal);

    // A chunk stored by an effect with more parameters still compares equal.
    std::vector<unsigned char> longer = data;
    const std::vector<unsigned char> extra { 'l', '_', 'X', 0, 0, 0, 0, 1 };
    longer.insert (longer.end(), extra.begin(), extra.end());
    ChunkBlock withExtra (kElck, longer);
    EXPECT_EQ (AAX_SUCCESS, effect->CompareActiveChunk (withExtra.chunk(), &equal));
    EXPECT_TRUE (equal);

    // A marker with no records misses every parameter, so it compares unequal too.
    ChunkBlock empty (kElck, { 1, 1, 1, 1 });
    EXPECT_EQ (AAX_SUCCESS, effect->CompareActiveChunk (empty.chunk(), &equal));
    EXPECT_FALSE (equal);
}

TEST_F (ControlsChunk, ChunkSizeMustNotChangeBetweenSizeAndChunk)
{
    // A parameter added in between makes the host's block too small.
    uint32_t size = 0;
    ASSERT_EQ (AAX_SUCCESS, effect->GetChunkSize (kElck, &size));
    effect->registry().AddParameter (TestEffect::makeParameter ("LATE", "Late", 0.0f));

    ChunkBlock block (size);
    block.chunk()->fSize = 0;
    // GetChunk checks the block against the current chunk size, not the size reported earlier; the
    // refused block keeps fSize 0 and all-zero bytes.
    EXPECT_EQ (AAX_ERROR_INCORRECT_CHUNK_SIZE, effect->GetChunk (kElck, block.chunk()));
    EXPECT_EQ (0, block.chunk()->fSize);
    EXPECT_EQ (std::vector<unsigned char> (size, 0), std::vector<unsigned char> (block.bytes(), block.bytes() + size));
}

TEST_F (ControlsChunk, MalformedChunksNeverCrashAndRejectedOnesChangeNothing)
{
    ChunkBlock chunk (0);
    ASSERT_NO_FATAL_FAILURE (saveChunk (chunk));
    const auto data = chunk.data();
    scrambleValues();
    const auto before = currentValues();
    std::mt19937 random (2024);

    // load ignores the equality result; it only requires both calls to report success, whatever
    // the bytes are.
    const auto load = [&] (const std::vector<unsigned char>& bytes) {
        ChunkBlock block (kElck, bytes);
        EXPECT_EQ (AAX_SUCCESS, effect->SetChunk (kElck, block.chunk()));
        AAX_CBoolean equal = false;
        EXPECT_EQ (AAX_SUCCESS, effect->CompareActiveChunk (block.chunk(), &equal));
    };

    // Without the marker nothing is taken, whatever follows.
    for (int round = 0; round < 200; ++round)
    {
        std::vector<unsigned char> bytes (static_cast<size_t> (random() % 400));

        for (auto& byte : bytes)
            byte = static_cast<unsigned char> (random());

        // A random block that happens to start with four ones is turned into a non-marker, so the
        // no-change check holds.
        if (bytes.size() >= 4 && bytes[0] == 1 && bytes[1] == 1 && bytes[2] == 1 && bytes[3] == 1)
            bytes[0] = 0;

        load (bytes);
        ASSERT_EQ (before, currentValues()) << "round " << round;
    }

    // Truncated at every length: each value comes back once its record is complete.
    for (size_t size = 0; size <= data.size(); ++size)
    {
        // scrambleValues is deterministic, so before holds the value each parameter keeps until
        // its record is complete.
        scrambleValues();
        load (std::vector<unsigned char> (data.begin(), data.begin() + static_cast<long> (size)));

        for (int i = 0; i < kNumProcessorParameters; ++i)
        {
            // Parameter i's record ends at 4 + (i + 1) * 24; for example, parameter 0 ends at 28
            // and parameter 9 at 244.
            const bool complete = size >= 4 + (static_cast<size_t> (i) + 1) * kRecordSize;
            EXPECT_EQ (complete ? static_cast<double> (static_cast<float> (values[i])) : before[static_cast<size_t> (i)],
                       valueOf (kParameterIDs[i]))
                << "size " << size << " parameter " << i;
        }
    }

    // Oversized: the saved data followed by garbage, and corrupted copies of it.
    for (int round = 0; round < 300; ++round)
    {
        std::vector<unsigned char> bytes = data;
        const size_t extra = static_cast<size_t> (random() % 64);

        for (size_t i = 0; i < extra; ++i)
            bytes.push_back (static_cast<unsigned char> (random()));

        // The overwrites start at index 4, so the marker stays and the corrupted records reach the
        // parser. Only the success codes are checked here.
        for (int flips = 0; flips < 4; ++flips)
            bytes[4 + static_cast<size_t> (random()) % (bytes.size() - 4)] = static_cast<unsigned char> (random());

        load (bytes);
    }
}
