/*
 * Provides the entry points the host calls to start up, describe and unload the plugin. AAXStartup
 * creates the shared host services object used for tracing and asserts, and AAXShutdown deletes
 * it. AAXRegisterPlugin builds a collection through GetEffectDescriptions, gives the host the
 * plugin definition taken from it, and turns any exception into a result code. AAXGetClassFactory
 * reports that it is unimplemented, and AAXRegisterComponent hands back no definition.
 */
#include "AAX_Init.h"

#include <exception>
#include <memory>

#include "ACFQuery.h"
#include "AAX_CHostServices.h"
#include "AAX_CheckedResult.h"
#include "AAX_Errors.h"
#include "AAX_IACFCollection.h"
#include "AAX_ResultError.h"
#include "AAX_UIDs.h"
#include "AAX_VCollection.h"
#include "AAX_VHostServices.h"
#include "AAX_Version.h"
#include "CACFUnknown.h"
#include "IACFPluginDefinition.h"

AAX_Result AAXCanUnloadNow (IACFUnknown*)
{
    // The live object count is itself the result, so the host sees a nonzero value while any
    // object is alive.
    return sLiveObjectCount.load (std::memory_order_acquire);
}

AAX_Result AAXGetClassFactory (IACFUnknown*, const acfCLSID&, const acfIID&, void** ppOut)
{
    if (ppOut != nullptr)
        *ppOut = nullptr;

    return AAX_ERROR_UNIMPLEMENTED;
}

AAX_Result AAXGetSDKVersion (acfUInt64* oSDKVersion)
{
    if (oSDKVersion == nullptr)
        return AAX_ERROR_NULL_ARGUMENT;

    *oSDKVersion = kAAX_SDKVersionAndRevision;
    return AAX_SUCCESS;
}

AAX_Result AAXRegisterComponent (IACFUnknown*, acfUInt32, IACFComponentDefinition** ppComponentDefinition)
{
    if (ppComponentDefinition != nullptr)
        *ppComponentDefinition = nullptr;

    return AAX_SUCCESS;
}

AAX_Result AAXRegisterPlugin (IACFUnknown* pUnkHost, IACFPluginDefinition** ppPluginDefinition)
{
    try
    {
        // The collection and everything made through it live only for this call.
        const std::unique_ptr<AAX_VCollection> collection (new AAX_VCollection (pUnkHost));

        // Constructing the checked result runs its check, which throws into the catch blocks below
        // if the description step returned a result that is not accepted.
        AAX_CheckedResult result (GetEffectDescriptions (collection.get()));

        AAX_IACFCollection* const hostCollection = collection->GetIUnknown();

        if (hostCollection == nullptr || ppPluginDefinition == nullptr)
        {
            // Each assignment to the checked result is checked as well, and any code that is not
            // accepted throws into the ResultError handler.
            result = AAX_ERROR_NULL_OBJECT;
        }
        else
        {
            *ppPluginDefinition = nullptr;

            if (QueryInto (hostCollection, IID_IACFPluginDefinition, *ppPluginDefinition) != ACF_OK)
                result = AAX_ERROR_NULL_OBJECT;
        }

        return AAX_SUCCESS;
    }
    catch (const AAX::Exception::ResultError& error)
    {
        AAX_CHostServices::Trace (kAAX_Trace_Priority_Exception, "AAXRegisterPlugin exception caught: %s", error.What().c_str());
        return error.Result();
    }
    catch (const AAX::Exception::Any& error)
    {
        AAX_CHostServices::Trace (kAAX_Trace_Priority_Exception, "AAXRegisterPlugin exception caught: %s", error.What().c_str());
        return AAX_ERROR_UNKNOWN_EXCEPTION;
    }
    catch (const std::exception& error)
    {
        AAX_CHostServices::Trace (kAAX_Trace_Priority_Exception, "AAXRegisterPlugin exception caught: %s", error.what());
        return AAX_ERROR_UNKNOWN_EXCEPTION;
    }
    catch (...)
    {
        AAX_CHostServices::Trace (kAAX_Trace_Priority_Exception, "AAXRegisterPlugin exception caught: unknown");
        return AAX_ERROR_UNKNOWN_EXCEPTION;
    }
}

AAX_Result AAXStartup (IACFUnknown* pUnkHost)
{
    AAX_VHostServices* const current = sHostServices.load (std::memory_order_acquire);

    // Only the first startup with a host creates the services; a repeated startup with a host
    // keeps the existing object.
    if (current == nullptr && pUnkHost != nullptr)
    {
        // A constructor that throws frees its memory and leaves sHostServices null.
        sHostServices.store (new AAX_VHostServices (pUnkHost), std::memory_order_release);
    }
    else if (current != nullptr && pUnkHost == nullptr)
    {
        // A startup with a null host while services exist acts as a shutdown.
        AAXShutdown (nullptr);
    }

    return AAX_SUCCESS;
}

AAX_Result AAXShutdown (IACFUnknown*)
{
    // exchange takes the pointer and nulls it in one step, so two shutdowns never delete the same
    // object, and deleting null does nothing.
    delete sHostServices.exchange (nullptr, std::memory_order_acq_rel);
    return AAX_SUCCESS;
}
