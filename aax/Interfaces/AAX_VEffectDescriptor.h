// Proxy of a host effect descriptor (versions 1 and 2).
#pragma once

#include <set>

#include "AAX_IEffectDescriptor.h"

// These classes are only declared here, since the proxy holds them by pointer.
class IACFUnknown;
class AAX_IACFEffectDescriptor;
class AAX_IACFEffectDescriptor_V2;
class AAX_VComponentDescriptor;
class AAX_VPropertyMap;

// Holds the host's version 1 and version 2 effect interfaces, plus the component descriptors and
// property maps it works with, each kept in a set.
class AAX_VEffectDescriptor : public AAX_IEffectDescriptor
{
public:
    // Throws the integer ACF_E_POINTER when the host's factory query succeeds without an object.
    explicit AAX_VEffectDescriptor (IACFUnknown* pUnkHost);
    ~AAX_VEffectDescriptor() override;

    // Returns the new descriptor through the AAX_IComponentDescriptor interface; AddComponent
    // takes one back the same way.
    AAX_IComponentDescriptor* NewComponentDescriptor() override;
    AAX_Result AddComponent (AAX_IComponentDescriptor* inComponentDescriptor) override;
    AAX_Result AddName (const char* inPlugInName) override;
    AAX_Result AddCategory (uint32_t inCategory) override;
    AAX_Result AddCategoryBypassParameter (uint32_t inCategory, AAX_CParamID inParamID) override;
    // Registers a raw procedure pointer under the selector inProcID.
    AAX_Result AddProcPtr (void* inProcPtr, AAX_CSelector inProcID) override;
    AAX_IPropertyMap* NewPropertyMap() override;
    AAX_Result SetProperties (AAX_IPropertyMap* inProperties) override;
    AAX_Result AddResourceInfo (AAX_EResourceType inResourceType, const char* inInfo) override;
    // The meter is named by inMeterID and inMeterName, with extra settings in inProperties.
    AAX_Result AddMeterDescription (AAX_CTypeID inMeterID, const char* inMeterName, AAX_IPropertyMap* inProperties) override;
    AAX_Result AddControlMIDINode (AAX_CTypeID inNodeID, AAX_EMIDINodeType inNodeType, const char* inNodeName,
                                   uint32_t inChannelMask) override;

    // The host's version-1 interface, handed to the collection.
    IACFUnknown* GetIUnknown() const;

private:
    // The host object the constructor was given.
    IACFUnknown* mUnkHost = nullptr;
    // One pointer per host interface version, each null until it is obtained.
    AAX_IACFEffectDescriptor* mIACFEffectDescriptor = nullptr;
    AAX_IACFEffectDescriptor_V2* mIACFEffectDescriptorV2 = nullptr;
    // Sets, so a descriptor or map pointer appears at most once.
    std::set<AAX_VComponentDescriptor*> mComponentDescriptors;
    std::set<AAX_VPropertyMap*> mPropertyMaps;

    // Copying is deleted, so each proxy alone holds its host pointers.
    AAX_VEffectDescriptor (const AAX_VEffectDescriptor&) = delete;
    AAX_VEffectDescriptor& operator= (const AAX_VEffectDescriptor&) = delete;
};
