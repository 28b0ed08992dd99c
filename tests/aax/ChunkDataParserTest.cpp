/*
 * Exercises AAX_CChunkDataParser as both writer and reader of chunk blocks. The Add calls append
 * named records, and GetChunkDataSize and GetChunkData turn them into bytes. LoadChunk, followed
 * by FindName or the typed Find calls, reads a block back. A block starts with a four-byte marker
 * of ones. Each record is a tag character, one more byte, the name and a zero, padded to a
 * multiple of four, and for the known tags a big-endian value after that. The malformed, truncated
 * and random blocks check that loading keeps only the records that lie wholly inside the data.
 */
#include "AAX_CChunkDataParser.h"
#include "EffectTestDoubles.h"

#include <gtest/gtest.h>

#include <random>

using effect_tests::ChunkBlock;

namespace
{
constexpr AAX_CTypeID kElck = 0x656C636B;

// Marker followed by the given raw record bytes.
ChunkBlock blockWithRecords (const std::vector<unsigned char>& records)
{
    // The four ones are the marker that LoadChunk requires; blocks with other first bytes yield no
    // records (see BlocksWithoutMarkerOrWithoutRecordsYieldNothing).
    std::vector<unsigned char> data { 1, 1, 1, 1 };
    data.insert (data.end(), records.begin(), records.end());
    return ChunkBlock (kElck, data);
}

// The block is sized from GetChunkDataSize before GetChunkData fills it; GetChunkData reports
// success with 0, and any other result fails the test without stopping it.
ChunkBlock written (const AAX_CChunkDataParser& parser)
{
    ChunkBlock block (static_cast<size_t> (parser.GetChunkDataSize()));
    EXPECT_EQ (0, parser.GetChunkData (block.chunk()));
    return block;
}
} // namespace

// "d_" plus the 11-character name plus a zero is 14 bytes, padded to 16; with the 8-byte value and
// the 4-byte marker that makes 28. The last eight bytes are 0.5 with the most significant byte
// first.
TEST (ChunkDataParser, DoubleRecordLayoutIsTagNamePaddingAndBigEndianValue)
{
    AAX_CChunkDataParser parser;
    parser.AddDouble ("ZBQX_000000", 0.5);
    ASSERT_EQ (28, parser.GetChunkDataSize());

    auto block = written (parser);
    const std::vector<unsigned char> expected { 1, 1, 1, 1, 'd', '_', 'Z', 'B', 'Q', 'X', '_', '0', '0', '0', '0', '0', '0', 0, 0, 0,
                                                0x3F, 0xE0, 0, 0, 0, 0, 0, 0 };
    EXPECT_EQ (28, block.chunk()->fSize);
    EXPECT_EQ (expected, block.data());
}

TEST (ChunkDataParser, Int32AndTextRecordLayouts)
{
    AAX_CChunkDataParser parser;
    // -2 is stored in two's complement with the most significant byte first, giving FF FF FF FE.
    parser.AddInt32 ("ab", -2);
    parser.AddString ("c", AAX_CString ("x"));

    // "l_ab\0" pads to 8, value 4; "r_c\0" is 4 already, "x\0" pads to 4.
    const std::vector<unsigned char> expected { 1, 1, 1, 1, 'l', '_', 'a', 'b', 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFE,
                                                'r', '_', 'c', 0, 'x', 0, 0, 0 };
    ASSERT_EQ (static_cast<int32_t> (expected.size()), parser.GetChunkDataSize());
    EXPECT_EQ (expected, written (parser).data());
}

TEST (ChunkDataParser, DataSizeFollowsNameAndValueLengths)
{
    struct Case
    {
        const char* name;
        int kind; // 0 double, 1 int32, 2 text
        const char* text;
        int32_t expectedSize;
    };

    // Each size is marker + padded tag and name + padded value. For example, "l_abcdef" plus its
    // zero is 9 bytes, rounded up to 12, the first name length that passes 8.
    const Case cases[] = {
        { "", 0, nullptr, 4 + 4 + 8 },       // "d_\0" -> 4
        { "a", 0, nullptr, 4 + 4 + 8 },      // "d_a\0" -> 4
        { "ab", 1, nullptr, 4 + 8 + 4 },     // "l_ab\0" -> 8
        { "abcde", 1, nullptr, 4 + 8 + 4 },  // "l_abcde\0" -> 8
        { "abcdef", 1, nullptr, 4 + 12 + 4 },
        { "n", 2, "", 4 + 4 + 4 },           // text "\0" -> 4
        { "n", 2, "abc", 4 + 4 + 4 },        // "abc\0" -> 4
        { "n", 2, "abcd", 4 + 4 + 8 },       // "abcd\0" -> 8
    };

    for (const auto& c : cases)
    {
        AAX_CChunkDataParser parser;

        if (c.kind == 0)
            parser.AddDouble (c.name, 1.0);
        else if (c.kind == 1)
            parser.AddInt32 (c.name, 1);
        else
            parser.AddString (c.name, AAX_CString (c.text));

        EXPECT_EQ (c.expectedSize, parser.GetChunkDataSize()) << "name '" << c.name << "' kind " << c.kind;
    }
}

// The doubles must come back exactly, so all eight bytes are kept. "after" is still found behind
// two text records, so text padding is read in step with how it was written.
TEST (ChunkDataParser, WrittenRecordsReadBackWithTheirKinds)
{
    AAX_CChunkDataParser writer;
    writer.AddDouble ("d", -1234.5678);
    writer.AddInt32 ("i", -7);
    writer.AddString ("s", AAX_CString ("hello"));
    writer.AddString ("t", AAX_CString ("q"));
    writer.AddDouble ("after", 0.25);
    auto block = written (writer);

    AAX_CChunkDataParser reader;
    reader.LoadChunk (block.chunk());

    double d = 0.0;
    int32_t i = 0;
    AAX_CString s;
    EXPECT_TRUE (reader.FindDouble ("d", &d));
    EXPECT_EQ (-1234.5678, d);
    EXPECT_TRUE (reader.FindInt32 ("i", &i));
    EXPECT_EQ (-7, i);
    EXPECT_TRUE (reader.FindString ("s", &s));
    EXPECT_STREQ ("hello", s.Get());
    EXPECT_TRUE (reader.FindString ("t", &s));
    EXPECT_STREQ ("q", s.Get());
    EXPECT_TRUE (reader.FindDouble ("after", &d));
    EXPECT_EQ (0.25, d);

    // A record of another kind under the name is no match.
    EXPECT_FALSE (reader.FindInt32 ("d", &i));
    EXPECT_FALSE (reader.FindDouble ("s", &d));
    EXPECT_FALSE (reader.FindString ("i", &s));
    EXPECT_FALSE (reader.FindDouble ("missing", &d));
}

// The version comes from the block's fVersion even when the block holds no records; Clear resets
// it to -1.
TEST (ChunkDataParser, LoadKeepsTheBlockVersionUntilCleared)
{
    auto block = blockWithRecords ({});
    block.chunk()->fVersion = 7;

    AAX_CChunkDataParser parser;
    parser.LoadChunk (block.chunk());
    EXPECT_EQ (7, parser.GetChunkVersion());
    parser.Clear();
    EXPECT_EQ (-1, parser.GetChunkVersion());
}

// FindName returns the record index and starts after the previous hit, wrapping at the end. "a" is
// found at 0, then the next "a" at 2. "b" searched from 3 wraps round to 1, and "c" is 3. "a"
// searched after 3 wraps to 0. A null name matches nothing until a record is added with a null
// name, which is then found at index 4.
TEST (ChunkDataParser, FindNameSearchesOnFromThePreviousHitAndWrapsAround)
{
    AAX_CChunkDataParser parser;
    parser.AddInt32 ("a", 0);
    parser.AddInt32 ("b", 1);
    parser.AddInt32 ("a", 2);
    parser.AddInt32 ("c", 3);

    EXPECT_EQ (0, parser.FindName ("a"));
    EXPECT_EQ (2, parser.FindName ("a"));
    EXPECT_EQ (1, parser.FindName ("b"));
    EXPECT_EQ (3, parser.FindName ("c"));
    EXPECT_EQ (0, parser.FindName ("a"));
    EXPECT_EQ (-1, parser.FindName ("zz"));
    EXPECT_EQ (-1, parser.FindName (nullptr));
    parser.AddInt32 (nullptr, 4);
    EXPECT_EQ (4, parser.FindName (nullptr));
}

// The search starts after the previous hit, so a name asked for twice is only found again by
// wrapping all the way round to the same record. First, middle and last positions cover that wrap
// from each place.
TEST (ChunkDataParser, TheSameNameAskedTwiceInARowIsFoundAgain)
{
    const char* const names[] = { "a", "b", "c" };
    AAX_CChunkDataParser parser;

    for (int i = 0; i < 3; ++i)
        parser.AddDouble (names[i], 0.25 * (i + 1));

    // First, middle and last record: the second search comes back round to the previous hit.
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (i, parser.FindName (names[i])) << names[i];
        EXPECT_EQ (i, parser.FindName (names[i])) << names[i] << " again";
    }

    // The typed reads search the same way: a value read twice is there both times.
    for (int i = 0; i < 3; ++i)
        for (int attempt = 0; attempt < 2; ++attempt)
        {
            double value = -1.0;
            EXPECT_TRUE (parser.FindDouble (names[i], &value)) << names[i] << " attempt " << attempt;
            EXPECT_EQ (0.25 * (i + 1), value) << names[i] << " attempt " << attempt;
        }
}

// The unknown tag 'x' still lists its name at index 0, but no typed read accepts it. Its padded
// eight bytes are all it takes, so "b" with value 9 is read next.
TEST (ChunkDataParser, UnknownTagsMakeRecordsWithoutValueAndReadingGoesOn)
{
    // "x_foo\0" pads to 8; the next record starts right there.
    auto block = blockWithRecords ({ 'x', '_', 'f', 'o', 'o', 0, 0, 0, 'l', '_', 'b', 0, 0, 0, 0, 9 });

    AAX_CChunkDataParser parser;
    parser.LoadChunk (block.chunk());

    int32_t value = 0;
    double d = 0.0;
    EXPECT_EQ (0, parser.FindName ("foo"));
    EXPECT_FALSE (parser.FindInt32 ("foo", &value));
    EXPECT_FALSE (parser.FindDouble ("foo", &d));
    EXPECT_TRUE (parser.FindInt32 ("b", &value));
    EXPECT_EQ (9, value);
}

// The byte after the tag is skipped without a check: 'X' in place of '_' still yields a double
// named "v", and the value bytes read as 1.0.
TEST (ChunkDataParser, OnlyTheFirstTagCharacterCounts)
{
    auto block = blockWithRecords ({ 'd', 'X', 'v', 0, 0x3F, 0xF0, 0, 0, 0, 0, 0, 0 });

    AAX_CChunkDataParser parser;
    parser.LoadChunk (block.chunk());

    double value = 0.0;
    EXPECT_TRUE (parser.FindDouble ("v", &value));
    EXPECT_EQ (1.0, value);
}

// The float record "a" is sized and named on load, so FindName sees it, yet FindDouble refuses it,
// and FindInt32 refuses the int16 record "b".
TEST (ChunkDataParser, FloatAndInt16RecordsAreReadButNeverFound)
{
    auto block = blockWithRecords ({ 'f', '_', 'a', 0, 0x3F, 0x80, 0, 0, 's', '_', 'b', 0, 0, 5, 0, 0, 'l', '_', 'c', 0, 0, 0, 0, 3 });

    AAX_CChunkDataParser parser;
    parser.LoadChunk (block.chunk());

    double d = 0.0;
    int32_t i = 0;
    EXPECT_EQ (0, parser.FindName ("a"));
    EXPECT_FALSE (parser.FindDouble ("a", &d));
    EXPECT_FALSE (parser.FindInt32 ("b", &i));
    // The int16 record took its 4 bytes, so the record after it is intact.
    EXPECT_TRUE (parser.FindInt32 ("c", &i));
    EXPECT_EQ (3, i);
}

// An empty block, a marker alone, a marker ending in 2 and an all-zero marker all leave no
// records. Loading also discards the records added beforehand, so only the 4-byte marker is
// written back.
TEST (ChunkDataParser, BlocksWithoutMarkerOrWithoutRecordsYieldNothing)
{
    const std::vector<std::vector<unsigned char>> blocks {
        {},
        { 1, 1, 1, 1 },
        { 1, 1, 1, 2, 'l', '_', 'a', 0, 0, 0, 0, 1 },
        { 0, 0, 0, 0, 'l', '_', 'a', 0, 0, 0, 0, 1 },
    };

    for (const auto& data : blocks)
    {
        ChunkBlock block (kElck, data);
        AAX_CChunkDataParser parser;
        parser.AddInt32 ("a", 5);
        parser.LoadChunk (block.chunk());
        EXPECT_EQ (-1, parser.FindName ("a")) << "block of " << data.size() << " bytes";
        EXPECT_EQ (4, parser.GetChunkDataSize());
    }

    // A negative fSize is refused, although the bytes hold a valid record after the marker.
    ChunkBlock negative (kElck, { 1, 1, 1, 1, 'l', '_', 'a', 0, 0, 0, 0, 1 });
    negative.chunk()->fSize = -8;
    AAX_CChunkDataParser parser;
    parser.LoadChunk (negative.chunk());
    EXPECT_EQ (-1, parser.FindName ("a"));
}

// The offsets trace the layout: 24 bytes for a double record, 16 + 4 for the int32, and 16 for the
// text tag and name plus "text" and its zero, padded to 8. The text's zero byte sits at offset 68,
// so the string is found from 69 bytes on, before its padding is complete.
TEST (ChunkDataParser, TruncatedDataKeepsExactlyTheRecordsThatFit)
{
    AAX_CChunkDataParser writer;
    writer.AddDouble ("ZBQX_000000", 0.1);   // bytes 4..28
    writer.AddInt32 ("ZBQX_000100", 2);      // 28..48
    writer.AddString ("ZBQX_000200", AAX_CString ("text")); // 48..72
    writer.AddDouble ("ZBQX_000300", 0.3);   // 72..96
    auto full = written (writer).data();
    ASSERT_EQ (96u, full.size());

    for (size_t size = 0; size <= full.size(); ++size)
    {
        ChunkBlock block (kElck, std::vector<unsigned char> (full.begin(), full.begin() + static_cast<long> (size)));
        AAX_CChunkDataParser reader;
        reader.LoadChunk (block.chunk());

        double d = 0.0;
        int32_t i = 0;
        AAX_CString s;
        EXPECT_EQ (size >= 28, reader.FindDouble ("ZBQX_000000", &d)) << size;
        EXPECT_EQ (size >= 48, reader.FindInt32 ("ZBQX_000100", &i)) << size;
        // The text is complete once its zero byte is inside the data.
        EXPECT_EQ (size >= 69, reader.FindString ("ZBQX_000200", &s)) << size;
        EXPECT_EQ (size >= 96, reader.FindDouble ("ZBQX_000300", &d)) << size;
    }
}

// Each case is one record whose name, value or text runs past the end of the data, or 300 name
// bytes with no zero; none may be kept.
TEST (ChunkDataParser, RecordsReachingPastTheDataAreNotRead)
{
    struct Case
    {
        const char* what;
        std::vector<unsigned char> records;
    };

    const Case cases[] = {
        { "name without its zero byte", { 'l', '_', 'a', 'b', 'c' } },
        { "double value cut short", { 'd', '_', 'a', 0, 0x3F, 0xF0, 0, 0 } },
        { "int32 value cut short", { 'l', '_', 'a', 0, 0, 0 } },
        { "int16 value cut short", { 's', '_', 'a', 0, 0 } },
        { "float value cut short", { 'f', '_', 'a', 0, 0x3F, 0x80, 0 } },
        { "text without its zero byte", { 'r', '_', 'a', 0, 'x', 'y', 'z', 'w', 'v' } },
        { "text tag at the very end", { 'r', '_', 'a', 0 } },
        { "name longer than 255 characters", std::vector<unsigned char> (300, 'l') },
    };

    for (const auto& c : cases)
    {
        auto block = blockWithRecords (c.records);
        AAX_CChunkDataParser reader;
        reader.LoadChunk (block.chunk());

        // Nothing was accepted, so nothing is written back but the marker.
        EXPECT_EQ (-1, reader.FindName ("a")) << c.what;
        EXPECT_EQ (4, reader.GetChunkDataSize()) << c.what;
    }
}

TEST (ChunkDataParser, RandomDataNeverLeadsToRecordsBeyondTheData)
{
    std::mt19937 random (12345);
    std::uniform_int_distribution<int> sizeDistribution (0, 200);
    std::uniform_int_distribution<int> byteDistribution (0, 255);
    const unsigned char alphabet[] = { 'd', 'f', 'l', 's', 'r', '_', 'a', 0, 0, 0, 1, 0x3F };
    std::uniform_int_distribution<size_t> alphabetDistribution (0, sizeof (alphabet) - 1);

    for (int round = 0; round < 3000; ++round)
    {
        const auto size = static_cast<size_t> (sizeDistribution (random));
        std::vector<unsigned char> data (size);

        // Half of the rounds draw from the bytes that records are made of, so that
        // many blocks get past the marker and hold plausible records.
        for (auto& byte : data)
            byte = round % 2 == 0 ? static_cast<unsigned char> (byteDistribution (random)) : alphabet[alphabetDistribution (random)];

        // Two rounds in three get a valid marker, so most blocks reach the record parser. The rest
        // test the marker check on random bytes.
        if (round % 3 != 0 && size >= 4)
            std::fill (data.begin(), data.begin() + 4, 1);

        ChunkBlock block (kElck, data);
        AAX_CChunkDataParser reader;
        reader.LoadChunk (block.chunk());

        // Written back, the accepted records take no more room than they had, apart from
        // the alignment padding after the last one.
        EXPECT_LE (reader.GetChunkDataSize(), static_cast<int32_t> (std::max<size_t> (size, 4) + 3)) << "round " << round;

        // Writing into a block of exactly the reported size must succeed, so the reported size and
        // the bytes written agree for whatever was accepted.
        ChunkBlock rewritten (static_cast<size_t> (reader.GetChunkDataSize()));
        EXPECT_EQ (0, reader.GetChunkData (rewritten.chunk())) << "round " << round;
    }
}
