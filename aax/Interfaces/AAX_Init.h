// The library's side of the exported functions. The framework's AAX client supplies
// GetEffectDescriptions, which describes the effect through the collection.
#pragma once

#include "AAX.h"

class IACFUnknown;
class IACFPluginDefinition;
class IACFComponentDefinition;
class AAX_ICollection;

AAX_Result GetEffectDescriptions (AAX_ICollection* inCollection);

AAX_Result AAXCanUnloadNow (IACFUnknown* pUnkHost);
AAX_Result AAXGetClassFactory (IACFUnknown* pUnkHost, const acfCLSID& clsid, const acfIID& iid, void** ppOut);
AAX_Result AAXGetSDKVersion (acfUInt64* oSDKVersion);
AAX_Result AAXRegisterComponent (IACFUnknown* pUnkHost, acfUInt32 index, IACFComponentDefinition** ppComponentDefinition);
AAX_Result AAXRegisterPlugin (IACFUnknown* pUnkHost, IACFPluginDefinition** ppPluginDefinition);
AAX_Result AAXShutdown (IACFUnknown* pUnkHost);
AAX_Result AAXStartup (IACFUnknown* pUnkHost);
