/*
 * Keeps one effect instance's automation state behind a single mutex: the parameter ids the effect
 * registered, the ids it currently holds touched, and a queue of set-value requests. Only requests
 * for registered ids are queued, and the host drains them oldest first through takeRequests.
 */
#include "HostAutomationDelegate.h"

#include "AAX_Errors.h"
#include "AAX_UIDs.h"

ACFRESULT HostAutomationDelegate::QueryInterface (const acfIID& iid, void** out)
{
    if (out == nullptr)
        return ACF_E_POINTER;

    if (iid == IID_IACFUnknown || iid == IID_IAAXAutomationDelegateV1)
        return answer (static_cast<AAX_IACFAutomationDelegate*> (this), out);

    return refuse (out);
}

AAX_Result HostAutomationDelegate::RegisterParameter (AAX_CParamID id)
{
    if (id == nullptr)
        return AAX_ERROR_NULL_ARGUMENT;

    std::lock_guard<std::mutex> lock (mutex);
    // Registration is a set, so registering an id twice changes nothing and one unregister removes
    // it.
    registered.insert (id);
    return AAX_SUCCESS;
}

AAX_Result HostAutomationDelegate::UnregisterParameter (AAX_CParamID id)
{
    if (id == nullptr)
        return AAX_ERROR_NULL_ARGUMENT;

    std::lock_guard<std::mutex> lock (mutex);
    registered.erase (id);
    // Dropping the touch as well means GetTouchState reports untouched for an id after it is
    // unregistered.
    touched.erase (id);
    return AAX_SUCCESS;
}

AAX_Result HostAutomationDelegate::PostSetValueRequest (AAX_CParamID id, double value)
{
    if (id == nullptr)
        return AAX_ERROR_NULL_ARGUMENT;

    std::lock_guard<std::mutex> lock (mutex);

    // A request for an id that is not registered is refused here, so takeRequests only returns ids
    // that were registered when they were posted.
    if (registered.count (id) == 0)
        return AAX_ERROR_INVALID_PARAMETER_ID;

    // Repeated requests for the same id are all kept, in arrival order, not merged.
    requests.emplace_back (id, value);
    return AAX_SUCCESS;
}

AAX_Result HostAutomationDelegate::PostCurrentValue (AAX_CParamID id, double)
{
    // The value is not stored; only a null id is rejected.
    return id != nullptr ? AAX_SUCCESS : AAX_ERROR_NULL_ARGUMENT;
}

AAX_Result HostAutomationDelegate::PostTouchRequest (AAX_CParamID id)
{
    if (id == nullptr)
        return AAX_ERROR_NULL_ARGUMENT;

    std::lock_guard<std::mutex> lock (mutex);
    // Touch state is a set, not a count: two touches followed by one release leave the id
    // untouched.
    touched.insert (id);
    return AAX_SUCCESS;
}

AAX_Result HostAutomationDelegate::PostReleaseRequest (AAX_CParamID id)
{
    if (id == nullptr)
        return AAX_ERROR_NULL_ARGUMENT;

    std::lock_guard<std::mutex> lock (mutex);
    touched.erase (id);
    return AAX_SUCCESS;
}

AAX_Result HostAutomationDelegate::GetTouchState (AAX_CParamID id, AAX_CBoolean* isTouched)
{
    if (id == nullptr || isTouched == nullptr)
        return AAX_ERROR_NULL_ARGUMENT;

    std::lock_guard<std::mutex> lock (mutex);
    *isTouched = touched.count (id) != 0 ? 1 : 0;
    return AAX_SUCCESS;
}

std::vector<std::pair<std::string, double>> HostAutomationDelegate::takeRequests()
{
    std::lock_guard<std::mutex> lock (mutex);
    std::vector<std::pair<std::string, double>> taken;
    // The swap empties the queue under the lock, so each request is returned exactly once, either
    // in this batch or in the next.
    taken.swap (requests);
    return taken;
}

bool HostAutomationDelegate::isRegistered (const std::string& id) const
{
    std::lock_guard<std::mutex> lock (mutex);
    return registered.count (id) != 0;
}
