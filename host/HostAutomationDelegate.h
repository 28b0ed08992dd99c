#pragma once

#include "AAX_IACFAutomationDelegate.h"
#include "HostObject.h"

#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

// The host's automation service for one effect instance. Set-value requests wait here until
// the host answers them, the way a host does: with the effect's UpdateParameterNormalizedValue.
class HostAutomationDelegate final : public HostObject<AAX_IACFAutomationDelegate>
{
public:
    ACFRESULT QueryInterface (const acfIID& iid, void** out) override;

    AAX_Result RegisterParameter (AAX_CParamID id) override;
    AAX_Result UnregisterParameter (AAX_CParamID id) override;
    AAX_Result PostSetValueRequest (AAX_CParamID id, double value) override;
    AAX_Result PostCurrentValue (AAX_CParamID id, double value) override;
    AAX_Result PostTouchRequest (AAX_CParamID id) override;
    AAX_Result PostReleaseRequest (AAX_CParamID id) override;
    AAX_Result GetTouchState (AAX_CParamID id, AAX_CBoolean* touched) override;

    // Takes the requests that arrived since the last call, oldest first.
    std::vector<std::pair<std::string, double>> takeRequests();

    bool isRegistered (const std::string& id) const;

private:
    mutable std::mutex mutex;
    std::set<std::string> registered, touched;
    std::vector<std::pair<std::string, double>> requests;
};
