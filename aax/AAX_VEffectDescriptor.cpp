/*
 * Wraps the host's effect descriptor so a plug-in can describe an effect: its name, categories,
 * components, routine pointers and property maps. The constructor gets version 1 through the host
 * factory and queries version 2 from it. Version 1 methods return AAX_ERROR_NULL_OBJECT without
 * it, and the version 2 MIDI call returns AAX_ERROR_UNIMPLEMENTED. Component descriptors and
 * property maps made here are owned by this object and deleted in its destructor, before the host
 * interfaces are released.
 */
#include "AAX_VEffectDescriptor.h"

#include "ACFQuery.h"
#include "AAX_CEffectGUIOnGUIThread.h"
#include "AAX_Errors.h"
#include "AAX_IACFEffectDescriptor.h"
#include "AAX_UIDs.h"
#include "AAX_VComponentDescriptor.h"
#include "AAX_VPropertyMap.h"

namespace
{
    IACFUnknown* HostInterfaceOf (AAX_IPropertyMap* inProperties)
    {
        return inProperties != nullptr ? inProperties->GetIUnknown() : nullptr;
    }
}

AAX_VEffectDescriptor::AAX_VEffectDescriptor (IACFUnknown* pUnkHost) : mUnkHost (pUnkHost)
{
    if (mUnkHost == nullptr)
        return;

    mUnkHost->AddRef();

    const auto creation = CreateThroughHostFactory (mUnkHost, AAXCompID_AAXEffectDescriptor, IID_IAAXEffectDescriptorV1,
                                                    mIACFEffectDescriptor, [this] (AAX_IACFEffectDescriptor* first)
    {
        QueryInto (first, IID_IAAXEffectDescriptorV2, mIACFEffectDescriptorV2);
    });

    // As in AAX_VComponentDescriptor, the host reference is dropped before throwing because the
    // destructor will not run.
    if (creation == HostFactoryCreation::emptyAnswer)
    {
        ReleaseAndClear (mUnkHost);
        throw ACF_E_POINTER;
    }
}

AAX_VEffectDescriptor::~AAX_VEffectDescriptor()
{
    // Component descriptors go first, each releasing its own maps and interfaces. The effect's own
    // maps follow, then its interfaces and the host.
    for (AAX_VComponentDescriptor* descriptor : mComponentDescriptors)
        delete descriptor;
    mComponentDescriptors.clear();

    for (AAX_VPropertyMap* map : mPropertyMaps)
        delete map;
    mPropertyMaps.clear();

    ReleaseAndClear (mIACFEffectDescriptorV2);
    ReleaseAndClear (mIACFEffectDescriptor);
    ReleaseAndClear (mUnkHost);
}

AAX_IComponentDescriptor* AAX_VEffectDescriptor::NewComponentDescriptor()
{
    // The constructor may throw ACF_E_POINTER. Insertion comes after it, so a failed descriptor is
    // never tracked. The caller must not delete the returned descriptor.
    auto* const descriptor = new AAX_VComponentDescriptor (mUnkHost);
    mComponentDescriptors.insert (descriptor);
    return descriptor;
}

AAX_Result AAX_VEffectDescriptor::AddComponent (AAX_IComponentDescriptor* inComponentDescriptor)
{
    if (mIACFEffectDescriptor == nullptr)
        return AAX_ERROR_NULL_OBJECT;

    // Only descriptors of this wrapper class carry a host interface; any other implementation
    // reaches the host as null.
    auto* const descriptor = dynamic_cast<AAX_VComponentDescriptor*> (inComponentDescriptor);
    return mIACFEffectDescriptor->AddComponent (descriptor != nullptr ? descriptor->GetIUnknown() : nullptr);
}

AAX_Result AAX_VEffectDescriptor::AddName (const char* inPlugInName)
{
    if (mIACFEffectDescriptor == nullptr)
        return AAX_ERROR_NULL_OBJECT;

    return mIACFEffectDescriptor->AddName (inPlugInName);
}

AAX_Result AAX_VEffectDescriptor::AddCategory (uint32_t inCategory)
{
    if (mIACFEffectDescriptor == nullptr)
        return AAX_ERROR_NULL_OBJECT;

    return mIACFEffectDescriptor->AddCategory (inCategory);
}

AAX_Result AAX_VEffectDescriptor::AddCategoryBypassParameter (uint32_t inCategory, AAX_CParamID inParamID)
{
    if (mIACFEffectDescriptor == nullptr)
        return AAX_ERROR_NULL_OBJECT;

    return mIACFEffectDescriptor->AddCategoryBypassParameter (inCategory, inParamID);
}

AAX_Result AAX_VEffectDescriptor::AddProcPtr (void* inProcPtr, AAX_CSelector inProcID)
{
    if (mIACFEffectDescriptor == nullptr)
        return AAX_ERROR_NULL_OBJECT;

    // The host gets a GUI object whose calls all run on the GUI thread.
    if (inProcID == kAAX_ProcPtrID_Create_EffectGUI && inProcPtr != nullptr)
    {
        // The plug-in's creation routine is stored through a static setter, not per descriptor,
        // and the host is given AAX_CEffectGUIOnGUIThread::Create in its place. A null pointer
        // passes through unchanged.
        AAX_CEffectGUIOnGUIThread::SetPluginCreateProc (reinterpret_cast<AAX_CEffectGUIOnGUIThread::CreateProc> (inProcPtr));
        inProcPtr = reinterpret_cast<void*> (&AAX_CEffectGUIOnGUIThread::Create);
    }

    return mIACFEffectDescriptor->AddProcPtr (inProcPtr, inProcID);
}

AAX_IPropertyMap* AAX_VEffectDescriptor::NewPropertyMap()
{
    AAX_VPropertyMap* const map = AAX_VPropertyMap::Create (mUnkHost);

    if (map != nullptr)
        mPropertyMaps.insert (map);

    return map;
}

AAX_Result AAX_VEffectDescriptor::SetProperties (AAX_IPropertyMap* inProperties)
{
    if (mIACFEffectDescriptor == nullptr)
        return AAX_ERROR_NULL_OBJECT;

    // Passes the map's ACF interface; a null map becomes a null interface.
    return mIACFEffectDescriptor->SetProperties (HostInterfaceOf (inProperties));
}

AAX_Result AAX_VEffectDescriptor::AddResourceInfo (AAX_EResourceType inResourceType, const char* inInfo)
{
    if (mIACFEffectDescriptor == nullptr)
        return AAX_ERROR_NULL_OBJECT;

    return mIACFEffectDescriptor->AddResourceInfo (inResourceType, inInfo);
}

AAX_Result AAX_VEffectDescriptor::AddMeterDescription (AAX_CTypeID inMeterID, const char* inMeterName,
                                                       AAX_IPropertyMap* inProperties)
{
    if (mIACFEffectDescriptor == nullptr)
        return AAX_ERROR_NULL_OBJECT;

    return mIACFEffectDescriptor->AddMeterDescription (inMeterID, inMeterName, HostInterfaceOf (inProperties));
}

AAX_Result AAX_VEffectDescriptor::AddControlMIDINode (AAX_CTypeID inNodeID, AAX_EMIDINodeType inNodeType,
                                                      const char* inNodeName, uint32_t inChannelMask)
{
    if (mIACFEffectDescriptorV2 == nullptr)
        return AAX_ERROR_UNIMPLEMENTED;

    return mIACFEffectDescriptorV2->AddControlMIDINode (inNodeID, inNodeType, inNodeName, inChannelMask);
}

IACFUnknown* AAX_VEffectDescriptor::GetIUnknown() const
{
    return mIACFEffectDescriptor;
}
