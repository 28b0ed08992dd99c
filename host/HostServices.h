/*
 * Declares the diagnostics service. It writes every trace and assert into the shared HostState,
 * where any other holder of that state can read them.
 */
#pragma once

#include "AAX_IACFHostServices.h"
#include "HostObject.h"
#include "HostState.h"

#include <memory>

// The host's diagnostics service: it keeps every trace and assert the plug-in sends.
class HostServices final : public HostObject<AAX_IACFHostServices_V3>
{
public:
    explicit HostServices (std::shared_ptr<HostState> state);

    ACFRESULT QueryInterface (const acfIID& iid, void** out) override;

    AAX_Result Assert (const char* file, int32_t line, const char* note) override;
    AAX_Result Trace (int32_t priority, const char* message) override;
    AAX_Result StackTrace (int32_t tracePriority, int32_t stackTracePriority, const char* message) override;
    AAX_Result HandleAssertFailure (const char* file, int32_t line, const char* note, int32_t flags) override;

private:
    // Shared ownership keeps the trace and assert lists alive for as long as this service exists.
    std::shared_ptr<HostState> state;
};
