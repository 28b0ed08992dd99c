// The host's services interface, versions 1 to 3.
#pragma once

#include "AAX.h"
#include "IACFUnknown.h"

// Slot numbers run on across the versions, so each version appends to the one before it without
// renumbering.
class AAX_IACFHostServices : public IACFUnknown
{
public:
    // 1: assert without flags (the layer uses version 3's form)
    virtual AAX_Result Assert (const char* iFile, int32_t iLine, const char* iNote) = 0;
    // 2
    virtual AAX_Result Trace (int32_t iPriority, const char* iMessage) = 0;

protected:
    ~AAX_IACFHostServices() = default;
};

// StackTrace takes separate priorities for the message and for the stack trace.
class AAX_IACFHostServices_V2 : public AAX_IACFHostServices
{
public:
    // 3
    virtual AAX_Result StackTrace (int32_t iTracePriority, int32_t iStackTracePriority, const char* iMessage) = 0;

protected:
    ~AAX_IACFHostServices_V2() = default;
};

// HandleAssertFailure is Assert with an extra iFlags argument, and it can be reached only when the
// host's object implements version 3.
class AAX_IACFHostServices_V3 : public AAX_IACFHostServices_V2
{
public:
    // 4
    virtual AAX_Result HandleAssertFailure (const char* iFile, int32_t iLine, const char* iNote, int32_t iFlags) = 0;

protected:
    ~AAX_IACFHostServices_V3() = default;
};
