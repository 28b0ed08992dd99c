// The seven exported entry points. This file is compiled into the plug-in's own
// translation unit (the framework's AAX client includes it); each body runs inside a
// catch-all that answers ACF_E_UNEXPECTED.
#include "AAX_Exports.h"
#include "AAX_Init.h"

// Each export passes its arguments unchanged to the matching AAX function and returns that
// function's result. The catch (...) stops any C++ exception from leaving an extern "C" entry
// point into the host, which could not handle it, and reports ACF_E_UNEXPECTED instead.
AAX_EXPORT ACFRESULT ACFCanUnloadNow (IACFUnknown* pUnkHost)
{
    try
    {
        return AAXCanUnloadNow (pUnkHost);
    }
    catch (...)
    {
        return ACF_E_UNEXPECTED;
    }
}

// If the lookup throws, nothing here resets *ppOut, so a caller should use it only when the result
// signals success.
AAX_EXPORT ACFRESULT ACFGetClassFactory (IACFUnknown* pUnkHost, const acfCLSID& clsid, const acfIID& iid, void** ppOut)
{
    try
    {
        return AAXGetClassFactory (pUnkHost, clsid, iid, ppOut);
    }
    catch (...)
    {
        return ACF_E_UNEXPECTED;
    }
}

// Likewise, only AAXGetSDKVersion writes *oSDKVersion, so on the exception path it keeps whatever
// value it already held.
AAX_EXPORT ACFRESULT ACFGetSDKVersion (acfUInt64* oSDKVersion)
{
    try
    {
        return AAXGetSDKVersion (oSDKVersion);
    }
    catch (...)
    {
        return ACF_E_UNEXPECTED;
    }
}

AAX_EXPORT ACFRESULT ACFRegisterComponent (IACFUnknown* pUnkHost, acfUInt32 index, IACFComponentDefinition** ppComponentDefinition)
{
    try
    {
        return AAXRegisterComponent (pUnkHost, index, ppComponentDefinition);
    }
    catch (...)
    {
        return ACF_E_UNEXPECTED;
    }
}

AAX_EXPORT ACFRESULT ACFRegisterPlugin (IACFUnknown* pUnkHost, IACFPluginDefinition** ppPluginDefinition)
{
    try
    {
        return AAXRegisterPlugin (pUnkHost, ppPluginDefinition);
    }
    catch (...)
    {
        return ACF_E_UNEXPECTED;
    }
}

AAX_EXPORT ACFRESULT ACFShutdown (IACFUnknown* pUnkHost)
{
    try
    {
        return AAXShutdown (pUnkHost);
    }
    catch (...)
    {
        return ACF_E_UNEXPECTED;
    }
}

AAX_EXPORT ACFRESULT ACFStartup (IACFUnknown* pUnkHost)
{
    try
    {
        return AAXStartup (pUnkHost);
    }
    catch (...)
    {
        return ACF_E_UNEXPECTED;
    }
}
