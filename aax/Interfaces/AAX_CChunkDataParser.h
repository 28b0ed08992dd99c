#pragma once

#include "AAX.h"
#include "AAX_CString.h"

#include <cstdint>
#include <vector>

// Builds and reads the data of the controls chunk: a 01 01 01 01 marker, then
// 4-aligned records of a two-character tag, a zero-terminated name and a
// big-endian value.
class AAX_CChunkDataParser
{
public:
    enum DataType : int32_t
    {
        kUnknownType = 0,
        kFloatType   = 1,
        kInt32Type   = 2,
        kDoubleType  = 3,
        kInt16Type   = 4,
        kStringType  = 5
    };

    struct DataValue
    {
        int32_t     mDataType = kUnknownType;
        AAX_CString mDataName;
        uint64_t    mIntValue = 0;   // the double's bits, or the integer/float pattern zero-extended
        AAX_CString mStringValue;
    };

    AAX_CChunkDataParser();
    virtual ~AAX_CChunkDataParser();

    void Clear();
    void AddDouble (const char* name, double value);
    void AddInt32 (const char* name, int32_t value);
    void AddString (const char* name, const AAX_CString& value);

    int32_t GetChunkDataSize() const;
    // Writes GetChunkDataSize() data bytes and the data size; 0, or -333 when the
    // records do not fit that size.
    int32_t GetChunkData (AAX_SPlugInChunk* chunk) const;

    // Replaces the records by those of the block; reads nothing past its data size
    // and stops at the first record that does not fit.
    void LoadChunk (const AAX_SPlugInChunk* chunk);

    int32_t FindName (const char* name);
    bool FindDouble (const char* name, double* value);
    bool FindInt32 (const char* name, int32_t* value);
    bool FindString (const char* name, AAX_CString* value);

    int32_t GetChunkVersion() const { return mChunkVersion; }

private:
    int32_t mLastFoundIndex = -1;
    int32_t mChunkVersion = -1;
    std::vector<DataValue> mDataValues;
};
