// The seven functions that the library exports to the host, and their pointer types for a
// host that looks them up by name.
#pragma once

#include "ACFBaseTypes.h"

// Forward declarations are enough because the signatures use these types only through pointers.
class IACFUnknown;
class IACFPluginDefinition;
class IACFComponentDefinition;

// extern "C" keeps the names unmangled, so the host can find them by their plain names. Default
// visibility keeps them exported even when the build hides symbols by default. The attribute
// syntax is that of GCC and Clang.
#define AAX_EXPORT extern "C" __attribute__ ((visibility ("default")))

AAX_EXPORT ACFRESULT ACFCanUnloadNow (IACFUnknown* pUnkHost);
AAX_EXPORT ACFRESULT ACFGetClassFactory (IACFUnknown* pUnkHost, const acfCLSID& clsid, const acfIID& iid, void** ppOut);
AAX_EXPORT ACFRESULT ACFGetSDKVersion (acfUInt64* oSDKVersion);
AAX_EXPORT ACFRESULT ACFRegisterComponent (IACFUnknown* pUnkHost, acfUInt32 index, IACFComponentDefinition** ppComponentDefinition);
AAX_EXPORT ACFRESULT ACFRegisterPlugin (IACFUnknown* pUnkHost, IACFPluginDefinition** ppPluginDefinition);
AAX_EXPORT ACFRESULT ACFShutdown (IACFUnknown* pUnkHost);
AAX_EXPORT ACFRESULT ACFStartup (IACFUnknown* pUnkHost);

// Each pointer type matches the declaration above it parameter for parameter, so a changed
// signature must be changed in both places.
typedef ACFRESULT (*ACFCanUnloadNowProc) (IACFUnknown*);
typedef ACFRESULT (*ACFGetClassFactoryProc) (IACFUnknown*, const acfCLSID&, const acfIID&, void**);
typedef ACFRESULT (*ACFGetSDKVersionProc) (acfUInt64*);
typedef ACFRESULT (*ACFRegisterComponentProc) (IACFUnknown*, acfUInt32, IACFComponentDefinition**);
typedef ACFRESULT (*ACFRegisterPluginProc) (IACFUnknown*, IACFPluginDefinition**);
typedef ACFRESULT (*ACFShutdownProc) (IACFUnknown*);
typedef ACFRESULT (*ACFStartupProc) (IACFUnknown*);
