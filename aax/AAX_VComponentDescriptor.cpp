/*
 * Wraps the host's component descriptor interfaces so a plug-in can describe one algorithm
 * component: its fields, property maps and process routines. The constructor gets the version 1
 * interface through the host factory and queries versions 2 and 3 from it. Each method forwards to
 * the oldest interface version that defines its call, and returns an error when that interface is
 * absent. Property maps made here are owned by the descriptor and deleted with it. AddProcessProc
 * uses version 3 when it is present; otherwise it registers native and TI routines one at a time
 * from the map's pointer properties.
 */
#include "AAX_VComponentDescriptor.h"

#include <vector>

#include "ACFQuery.h"
#include "AAX_CHostServices.h"
#include "AAX_Errors.h"
#include "AAX_IACFComponentDescriptor.h"
#include "AAX_UIDs.h"
#include "AAX_VPropertyMap.h"

namespace
{
    // Hosts take the map's ACF interface, not the wrapper. A null map becomes a null interface, so
    // callers can pass an optional map straight through.
    IACFUnknown* HostInterfaceOf (AAX_IPropertyMap* inProperties)
    {
        return inProperties != nullptr ? inProperties->GetIUnknown() : nullptr;
    }

    // Reads a pointer property that a process routine needs; a missing one is traced.
    const void* RequiredPointerProperty (const AAX_IPropertyMap& map, AAX_EProperty property, const char* name)
    {
        const void* value = nullptr;

        // A missing property still yields null. The trace only reports it, and the caller carries
        // on with the null value.
        if (! map.GetPointerProperty (property, &value))
            AAX_CHostServices::Trace (kAAX_Trace_Priority_Exception,
                                      "AAX_VComponentDescriptor::AddProcessProc - no value found for %s", name);

        return value;
    }

    const void* OptionalPointerProperty (const AAX_IPropertyMap& map, AAX_EProperty property)
    {
        const void* value = nullptr;
        // The lookup's result is ignored, so an absent property yields null without any trace.
        map.GetPointerProperty (property, &value);
        return value;
    }

    // Routines travel through pointer properties as plain pointers.
    template <typename Function>
    Function ToFunction (const void* pointer)
    {
        // The const_cast drops the const that the property interface imposes before the pointer is
        // reinterpreted as the routine type.
        return reinterpret_cast<Function> (const_cast<void*> (pointer));
    }
}

AAX_VComponentDescriptor::AAX_VComponentDescriptor (IACFUnknown* pUnkHost) : mUnkHost (pUnkHost)
{
    // With no host, no reference is taken and no host interface is requested.
    if (mUnkHost == nullptr)
        return;

    // This reference is balanced by ReleaseAndClear, either in the destructor or in the failure
    // branch below.
    mUnkHost->AddRef();

    // The callback is given the version 1 interface and queries versions 2 and 3 from it. A host
    // lacking either is handled by the null checks in AddTemporaryData and AddProcessProc.
    const auto creation = CreateThroughHostFactory (mUnkHost, AAXCompID_ComponentDescriptor, IID_IAAXComponentDescriptorV1,
                                                    mIACFComponentDescriptor, [this] (AAX_IACFComponentDescriptor* first)
    {
        QueryInto (first, IID_IAAXComponentDescriptorV2, mIACFComponentDescriptorV2);
        QueryInto (first, IID_IAAXComponentDescriptorV3, mIACFComponentDescriptorV3);
    });

    // Only emptyAnswer aborts construction. The host reference is dropped first because the
    // destructor never runs for a constructor that throws.
    if (creation == HostFactoryCreation::emptyAnswer)
    {
        ReleaseAndClear (mUnkHost);
        throw ACF_E_POINTER;
    }
}

AAX_VComponentDescriptor::~AAX_VComponentDescriptor()
{
    // Owned property maps go first. The interfaces are then released newest version first and the
    // host last, the reverse of construction.
    for (AAX_VPropertyMap* map : mPropertyMaps)
        delete map;
    mPropertyMaps.clear();

    ReleaseAndClear (mIACFComponentDescriptorV3);
    ReleaseAndClear (mIACFComponentDescriptorV2);
    ReleaseAndClear (mIACFComponentDescriptor);
    ReleaseAndClear (mUnkHost);
}

AAX_Result AAX_VComponentDescriptor::Clear()
{
    // Each version 1 forwarder returns AAX_ERROR_NULL_OBJECT when that interface was never
    // obtained, as with a null host.
    if (mIACFComponentDescriptor == nullptr)
        return AAX_ERROR_NULL_OBJECT;

    return mIACFComponentDescriptor->Clear();
}

AAX_Result AAX_VComponentDescriptor::AddAudioIn (AAX_CFieldIndex inFieldIndex)
{
    if (mIACFComponentDescriptor == nullptr)
        return AAX_ERROR_NULL_OBJECT;

    return mIACFComponentDescriptor->AddAudioIn (inFieldIndex);
}

AAX_Result AAX_VComponentDescriptor::AddAudioOut (AAX_CFieldIndex inFieldIndex)
{
    if (mIACFComponentDescriptor == nullptr)
        return AAX_ERROR_NULL_OBJECT;

    return mIACFComponentDescriptor->AddAudioOut (inFieldIndex);
}

AAX_Result AAX_VComponentDescriptor::AddAudioBufferLength (AAX_CFieldIndex inFieldIndex)
{
    if (mIACFComponentDescriptor == nullptr)
        return AAX_ERROR_NULL_OBJECT;

    return mIACFComponentDescriptor->AddAudioBufferLength (inFieldIndex);
}

AAX_Result AAX_VComponentDescriptor::AddSampleRate (AAX_CFieldIndex inFieldIndex)
{
    if (mIACFComponentDescriptor == nullptr)
        return AAX_ERROR_NULL_OBJECT;

    return mIACFComponentDescriptor->AddSampleRate (inFieldIndex);
}

AAX_Result AAX_VComponentDescriptor::AddClock (AAX_CFieldIndex inFieldIndex)
{
    if (mIACFComponentDescriptor == nullptr)
        return AAX_ERROR_NULL_OBJECT;

    return mIACFComponentDescriptor->AddClock (inFieldIndex);
}

AAX_Result AAX_VComponentDescriptor::AddSideChainIn (AAX_CFieldIndex inFieldIndex)
{
    if (mIACFComponentDescriptor == nullptr)
        return AAX_ERROR_NULL_OBJECT;

    return mIACFComponentDescriptor->AddSideChainIn (inFieldIndex);
}

AAX_Result AAX_VComponentDescriptor::AddDataInPort (AAX_CFieldIndex inFieldIndex, uint32_t inPacketSize,
                                                    AAX_EDataInPortType inPortType)
{
    if (mIACFComponentDescriptor == nullptr)
        return AAX_ERROR_NULL_OBJECT;

    return mIACFComponentDescriptor->AddDataInPort (inFieldIndex, inPacketSize, inPortType);
}

AAX_Result AAX_VComponentDescriptor::AddAuxOutputStem (AAX_CFieldIndex inFieldIndex, int32_t inStemFormat,
                                                       const char* inNameUTF8)
{
    if (mIACFComponentDescriptor == nullptr)
        return AAX_ERROR_NULL_OBJECT;

    return mIACFComponentDescriptor->AddAuxOutputStem (inFieldIndex, inStemFormat, inNameUTF8);
}

AAX_Result AAX_VComponentDescriptor::AddPrivateData (AAX_CFieldIndex inFieldIndex, int32_t inDataSize, uint32_t inOptions)
{
    if (mIACFComponentDescriptor == nullptr)
        return AAX_ERROR_NULL_OBJECT;

    return mIACFComponentDescriptor->AddPrivateData (inFieldIndex, inDataSize, inOptions);
}

AAX_Result AAX_VComponentDescriptor::AddTemporaryData (AAX_CFieldIndex inFieldIndex, uint32_t inDataElementSize)
{
    // This call needs version 2, so an older host gets AAX_ERROR_UNIMPLEMENTED rather than
    // AAX_ERROR_NULL_OBJECT.
    if (mIACFComponentDescriptorV2 == nullptr)
        return AAX_ERROR_UNIMPLEMENTED;

    return mIACFComponentDescriptorV2->AddTemporaryData (inFieldIndex, inDataElementSize);
}

AAX_Result AAX_VComponentDescriptor::AddDmaInstance (AAX_CFieldIndex inFieldIndex, int32_t inDmaMode)
{
    if (mIACFComponentDescriptor == nullptr)
        return AAX_ERROR_NULL_OBJECT;

    return mIACFComponentDescriptor->AddDmaInstance (inFieldIndex, inDmaMode);
}

AAX_Result AAX_VComponentDescriptor::AddMeters (AAX_CFieldIndex inFieldIndex, const AAX_CTypeID* inMeterIDs,
                                                uint32_t inMeterCount)
{
    if (mIACFComponentDescriptor == nullptr)
        return AAX_ERROR_NULL_OBJECT;

    return mIACFComponentDescriptor->AddMeters (inFieldIndex, inMeterIDs, inMeterCount);
}

AAX_Result AAX_VComponentDescriptor::AddMIDINode (AAX_CFieldIndex inFieldIndex, AAX_EMIDINodeType inNodeType,
                                                  const char* inNodeName, uint32_t inChannelMask)
{
    if (mIACFComponentDescriptor == nullptr)
        return AAX_ERROR_NULL_OBJECT;

    return mIACFComponentDescriptor->AddMIDINode (inFieldIndex, inNodeType, inNodeName, inChannelMask);
}

AAX_Result AAX_VComponentDescriptor::AddReservedField (AAX_CFieldIndex inFieldIndex, uint32_t inFieldType)
{
    if (mIACFComponentDescriptor == nullptr)
        return AAX_ERROR_NULL_OBJECT;

    return mIACFComponentDescriptor->AddReservedField (inFieldIndex, inFieldType);
}

AAX_IPropertyMap* AAX_VComponentDescriptor::NewPropertyMap()
{
    // The map is tracked only when creation succeeds. Tracked maps are deleted by this
    // descriptor's destructor, so callers must not delete them or use them after the descriptor is
    // gone.
    AAX_VPropertyMap* const map = AAX_VPropertyMap::Create (mUnkHost);

    if (map != nullptr)
        mPropertyMaps.insert (map);

    return map;
}

AAX_IPropertyMap* AAX_VComponentDescriptor::DuplicatePropertyMap (AAX_IPropertyMap* inPropertyMap)
{
    // The copy is itself a tracked map from NewPropertyMap, so it lives until this descriptor is
    // destroyed. With a null source, the empty copy is returned.
    AAX_IPropertyMap* const copy = NewPropertyMap();

    if (copy == nullptr || inPropertyMap == nullptr)
        return copy;

    // Every id from AAX_eProperty_MinProp to AAX_eProperty_MaxProp inclusive is probed. A scalar
    // value wins over a pointer, and an id holding neither is left out of the copy.
    for (int32_t id = AAX_eProperty_MinProp; id <= AAX_eProperty_MaxProp; ++id)
    {
        const auto property = static_cast<AAX_EProperty> (id);
        AAX_CPropertyValue value = 0;
        const void* pointer = nullptr;

        if (inPropertyMap->GetProperty (property, &value))
            copy->AddProperty (property, value);
        else if (inPropertyMap->GetPointerProperty (property, &pointer))
            copy->AddPointerProperty (property, pointer);
    }

    return copy;
}

AAX_Result AAX_VComponentDescriptor::AddProcessProc_Native (AAX_CProcessProc inProcessProc, AAX_IPropertyMap* inProperties,
                                                            AAX_CInstanceInitProc inInstanceInitProc,
                                                            AAX_CBackgroundProc inBackgroundProc, AAX_CSelector* outProcID)
{
    if (mIACFComponentDescriptor == nullptr)
        return AAX_ERROR_NULL_OBJECT;

    // The host receives the map's ACF interface, or null when no map is given.
    return mIACFComponentDescriptor->AddProcessProc_Native (inProcessProc, HostInterfaceOf (inProperties), inInstanceInitProc,
                                                            inBackgroundProc, outProcID);
}

AAX_Result AAX_VComponentDescriptor::AddProcessProc_TI (const char* inDLLFileNameUTF8, const char* inProcessProcSymbol,
                                                        AAX_IPropertyMap* inProperties, const char* inInstanceInitProcSymbol,
                                                        const char* inBackgroundProcSymbol, AAX_CSelector* outProcID)
{
    if (mIACFComponentDescriptor == nullptr)
        return AAX_ERROR_NULL_OBJECT;

    return mIACFComponentDescriptor->AddProcessProc_TI (inDLLFileNameUTF8, inProcessProcSymbol, HostInterfaceOf (inProperties),
                                                        inInstanceInitProcSymbol, inBackgroundProcSymbol, outProcID);
}

AAX_Result AAX_VComponentDescriptor::AddProcessProc (AAX_IPropertyMap* inProperties, AAX_CSelector* outProcIDs,
                                                     int32_t inProcIDsSize)
{
    // Version 3 takes the whole map and fills the selectors itself. Otherwise the fallback needs
    // both the version 1 interface and a map.
    if (mIACFComponentDescriptorV3 != nullptr)
        return mIACFComponentDescriptorV3->AddProcessProc (HostInterfaceOf (inProperties), outProcIDs, inProcIDsSize);

    if (mIACFComponentDescriptor != nullptr && inProperties != nullptr)
        return AddProcessProcFallback (inProperties, outProcIDs, inProcIDsSize);

    return AAX_ERROR_NULL_OBJECT;
}

// For a host without version 3: the routines registered one by one from the map's properties.
AAX_Result AAX_VComponentDescriptor::AddProcessProcFallback (AAX_IPropertyMap* inProperties, AAX_CSelector* outProcIDs,
                                                             int32_t inProcIDsSize)
{
    AAX_CPropertyValue unused = 0;
    // Only presence matters here; the ID values are discarded. A map with none of the three IDs
    // registers nothing and still succeeds, provided the output array has room for the terminator.
    const bool hasNative = inProperties->GetProperty (AAX_eProperty_PlugInID_Native, &unused) != 0;
    const bool hasAudioSuite = inProperties->GetProperty (AAX_eProperty_PlugInID_AudioSuite, &unused) != 0;
    const bool hasTI = inProperties->GetProperty (AAX_eProperty_PlugInID_TI, &unused) != 0;

    std::vector<AAX_CSelector> procIDs;

    // Native and AudioSuite share one native registration, so this branch adds at most one
    // selector and the TI branch at most one more.
    if (hasNative || hasAudioSuite)
    {
        const void* const processProc = RequiredPointerProperty (*inProperties, AAX_eProperty_NativeProcessProc,
                                                                 "AAX_eProperty_NativeProcessProc");
        const void* const initProc = OptionalPointerProperty (*inProperties, AAX_eProperty_NativeInstanceInitProc);
        const void* const backgroundProc = OptionalPointerProperty (*inProperties, AAX_eProperty_NativeBackgroundProc);

        // The host takes the buffer length from the component, not from the native map.
        AAX_IPropertyMap* nativeProperties = inProperties;

        if (inProperties->GetProperty (AAX_eProperty_NativeAudioBufferLength, &unused))
        {
            // The copy is tracked by this descriptor, so it outlives the registration. If copying
            // fails, nativeProperties becomes null and the routine is registered with no
            // properties.
            nativeProperties = DuplicatePropertyMap (inProperties);

            if (nativeProperties != nullptr)
                nativeProperties->RemoveProperty (AAX_eProperty_NativeAudioBufferLength);
        }

        AAX_CSelector procID = 0;
        const AAX_Result result = AddProcessProc_Native (ToFunction<AAX_CProcessProc> (processProc), nativeProperties,
                                                         ToFunction<AAX_CInstanceInitProc> (initProc),
                                                         ToFunction<AAX_CBackgroundProc> (backgroundProc), &procID);
        // A native failure returns before the TI branch runs, and outProcIDs is left untouched.
        if (result != AAX_SUCCESS)
            return result;

        procIDs.push_back (procID);
    }

    if (hasTI)
    {
        const void* const dllName = RequiredPointerProperty (*inProperties, AAX_eProperty_TIDLLFileName,
                                                             "AAX_eProperty_TIDLLFileName");
        const void* const processProc = RequiredPointerProperty (*inProperties, AAX_eProperty_TIProcessProc,
                                                                 "AAX_eProperty_TIProcessProc");
        const void* const initProc = OptionalPointerProperty (*inProperties, AAX_eProperty_TIInstanceInitProc);
        const void* const backgroundProc = OptionalPointerProperty (*inProperties, AAX_eProperty_TIBackgroundProc);

        AAX_CSelector procID = 0;
        // TI routines are named by symbol strings carried in pointer properties. The TI
        // registration gets the original map, buffer length included.
        const AAX_Result result = AddProcessProc_TI (static_cast<const char*> (dllName), static_cast<const char*> (processProc),
                                                     inProperties, static_cast<const char*> (initProc),
                                                     static_cast<const char*> (backgroundProc), &procID);
        if (result != AAX_SUCCESS)
            return result;

        procIDs.push_back (procID);
    }

    if (outProcIDs != nullptr)
    {
        // The array needs one slot beyond the selectors for the zero terminator. For example, two
        // selectors need inProcIDsSize of at least 3. A size of 2 returns
        // AAX_ERROR_ARGUMENT_BUFFER_OVERFLOW, even though both routines are already registered by
        // then.
        if (! (static_cast<int32_t> (procIDs.size()) < inProcIDsSize))
            return AAX_ERROR_ARGUMENT_BUFFER_OVERFLOW;

        for (size_t i = 0; i < procIDs.size(); ++i)
            outProcIDs[i] = procIDs[i];

        // The zero after the last selector marks the end of the list.
        outProcIDs[procIDs.size()] = 0;
    }

    return AAX_SUCCESS;
}

IACFUnknown* AAX_VComponentDescriptor::GetIUnknown() const
{
    // The raw version 1 pointer is returned with no AddRef here, so it stays valid only while this
    // descriptor holds it. AAX_VEffectDescriptor::AddComponent hands it to the host.
    return mIACFComponentDescriptor;
}
