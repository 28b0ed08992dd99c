/*
 * Forwards trace messages and assert failures to the host services object held in sHostServices.
 * When no host is installed, both calls report success and do nothing.
 */
#include "AAX_CHostServices.h"

#include <cstdarg>
#include <cstdio>

#include "AAX_Errors.h"
#include "AAX_VHostServices.h"

std::atomic<AAX_VHostServices*> sHostServices { nullptr };

AAX_Result AAX_CHostServices::Trace (int32_t iPriority, const char* iFormat, ...)
{
    AAX_VHostServices* const services = sHostServices.load (std::memory_order_acquire);

    if (services == nullptr)
        return AAX_SUCCESS;

    // A longer text is cut, not refused; nothing here allocates.
    char message[kMaxTraceLength + 1];

    va_list args;
    va_start (args, iFormat);
    // vsnprintf writes at most kMaxTraceLength characters plus the terminator and returns the
    // length the full text would have had, so a value larger than the buffer still means success.
    const int written = std::vsnprintf (message, sizeof (message), iFormat, args);
    va_end (args);

    // A negative count means only a formatting error, not a long message.
    if (written < 0)
        return kTraceFormatFailed;

    return services->Trace (iPriority, message);
}

AAX_Result AAX_CHostServices::Assert (const char* iFile, int32_t iLine, const char* iNote, int32_t iFlags)
{
    AAX_VHostServices* const services = sHostServices.load (std::memory_order_acquire);

    if (services == nullptr)
        return AAX_SUCCESS;

    return services->HandleAssertFailure (iFile, iLine, iNote, iFlags);
}
