/*
 * Implements the diagnostics service. Traces and asserts from the plug-in are appended to
 * HostState's lists under its mutex, and every call reports success so the plug-in carries on.
 * Assert and StackTrace reduce to HandleAssertFailure and Trace.
 */
#include "HostServices.h"

#include "AAX_Errors.h"
#include "AAX_UIDs.h"

namespace
{
// Null becomes "" so the records never get a std::string built from a null pointer.
std::string textOf (const char* text)
{
    return text != nullptr ? text : "";
}
}

HostServices::HostServices (std::shared_ptr<HostState> s) : state (std::move (s)) {}

ACFRESULT HostServices::QueryInterface (const acfIID& iid, void** out)
{
    if (out == nullptr)
        return ACF_E_POINTER;

    if (iid == IID_IACFUnknown || iid == IID_IAAXHostServicesV1 || iid == IID_IAAXHostServicesV2
        || iid == IID_IAAXHostServicesV3)
        return answer (static_cast<AAX_IACFHostServices_V3*> (this), out);

    return refuse (out);
}

AAX_Result HostServices::Assert (const char* file, int32_t line, const char* note)
{
    // A plain assert is recorded with flags 0.
    return HandleAssertFailure (file, line, note, 0);
}

AAX_Result HostServices::Trace (int32_t priority, const char* message)
{
    std::lock_guard<std::mutex> lock (state->mutex);
    state->traces.push_back ({ priority, textOf (message) });
    return AAX_SUCCESS;
}

AAX_Result HostServices::StackTrace (int32_t tracePriority, int32_t, const char* message)
{
    // The stack-trace priority is dropped, and the message is kept as an ordinary trace with
    // tracePriority.
    return Trace (tracePriority, message);
}

AAX_Result HostServices::HandleAssertFailure (const char* file, int32_t line, const char* note, int32_t flags)
{
    std::lock_guard<std::mutex> lock (state->mutex);
    // The note is stored in the condition field.
    state->asserts.push_back ({ textOf (file), line, textOf (note), flags });
    return AAX_SUCCESS;
}
