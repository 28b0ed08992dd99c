/*
 * Serialises a flat list of named values (doubles, 32-bit integers and strings, with float and
 * 16-bit kinds also recognised) into a chunk block, and parses such blocks back. The Add methods
 * append records to mDataValues. GetChunkDataSize and GetChunkData then write a 4-byte marker,
 * followed by each record as a two-character tag, the name, a zero byte, padding to a 4-byte
 * boundary and the big-endian value. LoadChunk rebuilds mDataValues from a block. The Find methods
 * look records up by name through FindName, whose remembered position mLastFoundIndex is shared
 * state that Clear resets.
 */
#include "AAX_CChunkDataParser.h"

#include "AAX_CHostServices.h"

#include <cstring>

namespace
{
// Every block starts with these four bytes, and LoadChunk ignores a block whose first four bytes
// differ.
constexpr unsigned char kMarker[4] = { 1, 1, 1, 1 };
// Returned by GetChunkData when the data cannot be written; 0 means success.
constexpr int32_t kWriterFailed = -333;
constexpr int32_t kTracePriorityCritical = 0x8000000;
// Longest tag-plus-name text that LoadChunk accepts before its zero byte; a record whose zero lies
// further out stops the parse.
constexpr size_t kMaxTagAndNameLength = 255;

// Rounds up to a multiple of 4: 5, 6, 7 and 8 all give 8, while 0 stays 0.
size_t alignTo4 (size_t position) { return (position + 3) & ~size_t (3); }

const char* nameOrEmpty (const char* name) { return name != nullptr ? name : ""; }

// Gives the two-byte record tag for each type, of which LoadChunk reads only the first letter
// back. Records of any other type get no tag and are left out of both the size and the data.
const char* tagFor (int32_t type)
{
    switch (type)
    {
        case AAX_CChunkDataParser::kFloatType:  return "f_";
        case AAX_CChunkDataParser::kInt32Type:  return "l_";
        case AAX_CChunkDataParser::kDoubleType: return "d_";
        case AAX_CChunkDataParser::kInt16Type:  return "s_";
        case AAX_CChunkDataParser::kStringType: return "r_";
        default:                                return nullptr;
    }
}

// Bytes that the value occupies in the data, padding included.
size_t valueSlotSize (const AAX_CChunkDataParser::DataValue& value)
{
    switch (value.mDataType)
    {
        case AAX_CChunkDataParser::kDoubleType: return 8;
        // A string takes its bytes plus a zero, padded: "abc" needs 4 bytes and "abcd" needs 8.
        case AAX_CChunkDataParser::kStringType: return alignTo4 (value.mStringValue.Length() + 1);
        // Float, 32-bit and 16-bit values all take a 4-byte slot; a 16-bit value fills only the
        // first two bytes.
        default:                                return 4;
    }
}

// Writes the low byteCount bytes of value, most significant first, so 0x1234 with byteCount 2
// gives the bytes 0x12 0x34.
void writeBigEndian (unsigned char* destination, uint64_t value, int byteCount)
{
    for (int i = byteCount - 1; i >= 0; --i)
    {
        destination[i] = static_cast<unsigned char> (value & 0xFF);
        value >>= 8;
    }
}

// Inverse of writeBigEndian: the bytes 0x12 0x34 read back as 0x1234, held in the low bytes of the
// result.
uint64_t readBigEndian (const unsigned char* source, int byteCount)
{
    uint64_t value = 0;

    for (int i = 0; i < byteCount; ++i)
        value = (value << 8) | source[i];

    return value;
}

// Length of the zero-terminated text at position, searched within at most limit
// bytes; false when no zero byte lies within them.
bool boundedTextLength (const unsigned char* data, size_t position, size_t limit, size_t& length)
{
    const void* zero = std::memchr (data + position, 0, limit);

    if (zero == nullptr)
        return false;

    length = static_cast<size_t> (static_cast<const unsigned char*> (zero) - (data + position));
    return true;
}
} // namespace

AAX_CChunkDataParser::AAX_CChunkDataParser() = default;
AAX_CChunkDataParser::~AAX_CChunkDataParser() = default;

// Also resets the read cursor and the version, so FindName starts from the first record and the
// version reads -1 until LoadChunk sets it.
void AAX_CChunkDataParser::Clear()
{
    mDataValues.clear();
    mLastFoundIndex = -1;
    mChunkVersion = -1;
}

void AAX_CChunkDataParser::AddDouble (const char* name, double value)
{
    DataValue record;
    record.mDataType = kDoubleType;
    record.mDataName = AAX_CString (nameOrEmpty (name));
    // The double's bit pattern is kept in mIntValue; FindDouble copies it back, and GetChunkData
    // writes it as 8 bytes unchanged.
    std::memcpy (&record.mIntValue, &value, sizeof (value));
    mDataValues.push_back (record);
}

void AAX_CChunkDataParser::AddInt32 (const char* name, int32_t value)
{
    DataValue record;
    record.mDataType = kInt32Type;
    record.mDataName = AAX_CString (nameOrEmpty (name));
    // Negative values keep their 32 bits through the unsigned cast, and FindInt32 casts them back,
    // so -1 returns as -1.
    record.mIntValue = static_cast<uint32_t> (value);
    mDataValues.push_back (record);
}

void AAX_CChunkDataParser::AddString (const char* name, const AAX_CString& value)
{
    DataValue record;
    record.mDataType = kStringType;
    record.mDataName = AAX_CString (nameOrEmpty (name));
    record.mStringValue = value;
    mDataValues.push_back (record);
}

// Each record adds its padded tag, name and zero, plus its value slot. Example: a double named
// "Gain" adds alignTo4(4 + 3) = 8 plus 8, so a block holding only that record is 4 + 16 = 20
// bytes.
int32_t AAX_CChunkDataParser::GetChunkDataSize() const
{
    size_t size = sizeof (kMarker);

    for (const auto& record : mDataValues)
        if (tagFor (record.mDataType) != nullptr)
            size += alignTo4 (record.mDataName.Length() + 3) + valueSlotSize (record);

    return static_cast<int32_t> (size);
}

// chunk->fData must already hold GetChunkDataSize() bytes. The whole area is zeroed first, so
// padding and string terminators need no separate writes, and fSize is set only when every record
// fits.
int32_t AAX_CChunkDataParser::GetChunkData (AAX_SPlugInChunk* chunk) const
{
    const int32_t size = GetChunkDataSize();

    if (size < static_cast<int32_t> (sizeof (kMarker)))
        return kWriterFailed;

    auto* data = reinterpret_cast<unsigned char*> (chunk->fData);
    std::memset (data, 0, static_cast<size_t> (size));
    std::memcpy (data, kMarker, sizeof (kMarker));
    // position stays a multiple of 4 throughout, which is why the absolute alignTo4 below gives
    // the same offsets that GetChunkDataSize counted relatively.
    size_t position = sizeof (kMarker);

    for (const auto& record : mDataValues)
    {
        const char* tag = tagFor (record.mDataType);

        if (tag == nullptr)
            continue;

        const size_t nameLength = record.mDataName.Length();
        // Tag (2) plus name plus its zero, padded: for "Gain" at position 4 this is alignTo4(11) =
        // 12, and the 8-byte double then fills bytes 12 to 20.
        const size_t valueStart = alignTo4 (position + 2 + nameLength + 1);

        if (valueStart + valueSlotSize (record) > static_cast<size_t> (size))
        {
            AAX_CHostServices::Trace (kTracePriorityCritical, "AAX_CChunkDataParser::GetChunkData ERROR: %s",
                                      "aborting: chunk data will overflow buffer");
            return kWriterFailed;
        }

        std::memcpy (data + position, tag, 2);
        std::memcpy (data + position + 2, record.mDataName.Get(), nameLength);
        position = valueStart;

        switch (record.mDataType)
        {
            case kDoubleType: writeBigEndian (data + position, record.mIntValue, 8); break;
            case kInt16Type:  writeBigEndian (data + position, record.mIntValue, 2); break;
            // Only the characters are copied; the terminating zero and the padding come from the
            // memset.
            case kStringType: std::memcpy (data + position, record.mStringValue.Get(), record.mStringValue.Length()); break;
            default:          writeBigEndian (data + position, record.mIntValue, 4); break;
        }

        position += valueSlotSize (record);
    }

    chunk->fSize = size;
    return 0;
}

// Replaces all records with those parsed from chunk, which must hold fSize readable bytes at
// fData. The version is kept even when the block is empty or lacks the marker. A malformed or
// truncated record ends the parse, keeping the records read before it.
void AAX_CChunkDataParser::LoadChunk (const AAX_SPlugInChunk* chunk)
{
    Clear();
    mChunkVersion = chunk->fVersion;

    if (chunk->fSize <= static_cast<int32_t> (sizeof (kMarker)))
        return;

    const auto* data = reinterpret_cast<const unsigned char*> (chunk->fData);
    const auto size = static_cast<size_t> (chunk->fSize);

    if (std::memcmp (data, kMarker, sizeof (kMarker)) != 0)
        return;

    size_t position = sizeof (kMarker);

    while (position < size)
    {
        size_t textLength = 0;

        // The tag and name must end in a zero within 256 bytes and within the block.
        if (! boundedTextLength (data, position, std::min (size - position, kMaxTagAndNameLength + 1), textLength))
            return;

        // Only the first tag letter selects the type, and a text of 2 bytes or fewer gives an
        // empty name.
        const char kind = static_cast<char> (data[position]);
        DataValue record;

        if (textLength > 2)
            record.mDataName = AAX_CString (std::string (reinterpret_cast<const char*> (data + position + 2), textLength - 2));

        position = alignTo4 (position + textLength + 1);

        // Reads a fixed-size value at position after checking that it lies inside the block, so a
        // truncated last value stops the parse instead of reading past the end.
        const auto readValue = [&] (int byteCount, int32_t type) {
            if (position + static_cast<size_t> (byteCount) > size)
                return false;

            record.mDataType = type;
            record.mIntValue = readBigEndian (data + position, byteCount);
            return true;
        };

        switch (kind)
        {
            case 'd':
                if (! readValue (8, kDoubleType))
                    return;
                position += 8;
                break;

            case 'f':
                if (! readValue (4, kFloatType))
                    return;
                position += 4;
                break;

            case 'l':
                if (! readValue (4, kInt32Type))
                    return;
                position += 4;
                break;

            case 's':
                if (! readValue (2, kInt16Type))
                    return;
                // A 16-bit value still occupies a 4-byte slot, matching valueSlotSize.
                position += 4;
                break;

            case 'r':
            {
                size_t valueLength = 0;

                // The string must end in a zero inside the block; its slot is then padded in the
                // same way as the name.
                if (position >= size || ! boundedTextLength (data, position, size - position, valueLength))
                    return;

                record.mDataType = kStringType;
                record.mStringValue = AAX_CString (std::string (reinterpret_cast<const char*> (data + position), valueLength));
                position = alignTo4 (position + valueLength + 1);
                break;
            }

            // An unknown tag keeps the record with its name and no value read, and parsing
            // continues right after the padded name.
            default:
                break;
        }

        mDataValues.push_back (record);
    }
}

// Searches circularly, starting from the record after the last match and wrapping to the start.
// Repeated calls for a name that appears twice therefore alternate between its two records, and
// lookups made in stored order take one step each. Returns -1 when nothing matches, leaving the
// cursor where it was, or at -1 if it had reached the last record.
int32_t AAX_CChunkDataParser::FindName (const char* name)
{
    const auto count = static_cast<int32_t> (mDataValues.size());
    const std::string wanted (nameOrEmpty (name));

    // A cursor on the last record restarts the search from index 0 rather than from past the end.
    if (mLastFoundIndex >= count - 1)
        mLastFoundIndex = -1;

    for (int32_t i = mLastFoundIndex + 1; i < count; ++i)
    {
        if (wanted == mDataValues[static_cast<size_t> (i)].mDataName.Get())
            return mLastFoundIndex = i;
    }

    // A search started from the beginning has already seen every record in its first pass.
    if (mLastFoundIndex == -1)
        return -1;

    for (int32_t i = 0; i <= mLastFoundIndex; ++i)
    {
        if (wanted == mDataValues[static_cast<size_t> (i)].mDataName.Get())
            return mLastFoundIndex = i;
    }

    return -1;
}

// The Find methods return false when the name is missing or its first found record has another
// type; either way the search still moves the FindName cursor.
bool AAX_CChunkDataParser::FindDouble (const char* name, double* value)
{
    const int32_t index = FindName (name);

    if (index < 0 || mDataValues[static_cast<size_t> (index)].mDataType != kDoubleType)
        return false;

    std::memcpy (value, &mDataValues[static_cast<size_t> (index)].mIntValue, sizeof (double));
    return true;
}

bool AAX_CChunkDataParser::FindInt32 (const char* name, int32_t* value)
{
    const int32_t index = FindName (name);

    if (index < 0 || mDataValues[static_cast<size_t> (index)].mDataType != kInt32Type)
        return false;

    *value = static_cast<int32_t> (static_cast<uint32_t> (mDataValues[static_cast<size_t> (index)].mIntValue));
    return true;
}

bool AAX_CChunkDataParser::FindString (const char* name, AAX_CString* value)
{
    const int32_t index = FindName (name);

    if (index < 0 || mDataValues[static_cast<size_t> (index)].mDataType != kStringType)
        return false;

    *value = mDataValues[static_cast<size_t> (index)].mStringValue;
    return true;
}
