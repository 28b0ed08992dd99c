// Traces and asserts of the host layer; both go to the host through sHostServices and are
// dropped while it is null.
#pragma once

#include <atomic>

#include "AAX.h"

class AAX_VHostServices;

// The single host-services proxy: created by ACFStartup, deleted by ACFShutdown, read by
// every thread that traces or asserts.
extern std::atomic<AAX_VHostServices*> sHostServices;

class AAX_CHostServices
{
public:
    // Result of a trace whose text the formatter refused.
    static constexpr AAX_Result kTraceFormatFailed = -20051;
    // Longest trace text sent to the host, without its terminating zero.
    static constexpr int kMaxTraceLength = 511;

    static AAX_Result Trace (int32_t iPriority, const char* iFormat, ...) __attribute__ ((format (printf, 2, 3)));
    static AAX_Result Assert (const char* iFile, int32_t iLine, const char* iNote, int32_t iFlags);
};
