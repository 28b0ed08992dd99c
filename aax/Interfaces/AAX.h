// Core types, macros and constants shared by the host layer and the host.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ACFBaseTypes.h"

typedef int32_t AAX_Result;
typedef const char* AAX_CParamID;
typedef const char* AAX_CPageTableParamID;
typedef uint32_t AAX_CTypeID;
typedef uint8_t AAX_CBoolean;
typedef int32_t AAX_CFieldIndex;
typedef int32_t AAX_CPropertyValue;
typedef uint32_t AAX_CSelector;
typedef float AAX_CSampleRate;
typedef int64_t AAX_CTimeOfDay;
typedef int64_t AAX_CTransportCounter;
typedef int32_t AAX_CTargetPlatform;
typedef acfUID AAX_Feature_UID;

// Calling convention of the routines the host calls; the default one on this platform.
#define AAX_CALLBACK

// The index of a field in an algorithm context: its offset counted in pointer-sized slots.
#define AAX_FIELD_INDEX(aContextType, aMember) \
    ((AAX_CFieldIndex) (offsetof (aContextType, aMember) / sizeof (void*)))

// A stem format: the format's index in the upper 16 bits, its channel count in the lower 16.
#define AAX_STEM_FORMAT(aIndex, aChannelCount) \
    (static_cast<int32_t> ((static_cast<uint32_t> (aIndex) << 16) | (static_cast<uint32_t> (aChannelCount) & 0xFFFFu)))
#define AAX_STEM_FORMAT_INDEX(aStemFormat) \
    (static_cast<int16_t> ((static_cast<uint32_t> (aStemFormat) >> 16) & 0xFFFFu))
#define AAX_STEM_FORMAT_CHANNEL_COUNT(aStemFormat) \
    (static_cast<uint16_t> (static_cast<uint32_t> (aStemFormat) & 0xFFFFu))

// Procedure IDs under which an effect registers its creation routines.
constexpr AAX_CSelector kAAX_ProcPtrID_Create_EffectParameters = 0;
constexpr AAX_CSelector kAAX_ProcPtrID_Create_EffectGUI = 1;

// Identifier of the master-bypass parameter that hosts recognise.
constexpr const char* cDefaultMasterBypassID = "MasterBypassID";

// Longest parameter identifier, including its terminating zero.
constexpr int32_t eParemeterDefaultMaxIdentifierSize = 32;

struct AAX_Point
{
    float vert;
    float horz;
};

// The block in which a chunk of effect state travels; the host allocates it with room
// for fSize data bytes.
struct AAX_SPlugInChunk
{
    int32_t fSize;
    int32_t fVersion;
    AAX_CTypeID fManID;
    AAX_CTypeID fProductID;
    AAX_CTypeID fPlugInID;
    AAX_CTypeID fChunkID;
    unsigned char fName[32];
    char fData[1];
};

struct AAX_SPlugInIdentifierTriad
{
    AAX_CTypeID mManufacturerID;
    AAX_CTypeID mProductID;
    AAX_CTypeID mPlugInID;
};

// Routines registered with a component: per-block processing, instance set-up, background work.
typedef void (AAX_CALLBACK* AAX_CProcessProc) (void* const inInstancesBegin[], const void* inInstancesEnd);
typedef int32_t (AAX_CALLBACK* AAX_CInstanceInitProc) (const void* inInstanceContext, int32_t inAction);
typedef int32_t (AAX_CALLBACK* AAX_CBackgroundProc) ();
