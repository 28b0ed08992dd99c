// Proxy of the host's collection; it exists only while the plug-in registers.
#pragma once

#include <set>

#include "AAX_ICollection.h"
#include "AAX_VDescriptionHost.h"

class IACFUnknown;
class IACFPluginDefinition;
class AAX_IACFCollection;
class AAX_VEffectDescriptor;
class AAX_VPropertyMap;

class AAX_VCollection : public AAX_ICollection
{
public:
    // Throws the integer ACF_E_POINTER when the host's factory query succeeds without an object.
    explicit AAX_VCollection (IACFUnknown* pUnkHost);
    ~AAX_VCollection() override;

    AAX_IEffectDescriptor* NewDescriptor() override;
    AAX_Result AddEffect (const char* inEffectID, AAX_IEffectDescriptor* inEffectDescriptor) override;
    AAX_Result SetManufacturerName (const char* inPackageName) override;
    AAX_Result AddPackageName (const char* inPackageName) override;
    AAX_Result SetPackageVersion (uint32_t inVersion) override;
    AAX_IPropertyMap* NewPropertyMap() override;
    AAX_Result SetProperties (AAX_IPropertyMap* inProperties) override;
    const AAX_IDescriptionHost* DescriptionHost() const override;
    AAX_IDescriptionHost* DescriptionHost() override;
    IACFDefinition* HostDefinition() const override;

    // The host collection interface, or null when the host gave none.
    AAX_IACFCollection* GetIUnknown() const;

private:
    IACFUnknown* mUnkHost = nullptr;
    AAX_IACFCollection* mIACFCollection = nullptr;
    AAX_VDescriptionHost mDescriptionHost;
    std::set<AAX_VEffectDescriptor*> mEffectDescriptors;
    std::set<AAX_VPropertyMap*> mPropertyMaps;

    AAX_VCollection (const AAX_VCollection&) = delete;
    AAX_VCollection& operator= (const AAX_VCollection&) = delete;
};
