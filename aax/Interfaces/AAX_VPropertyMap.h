// Proxy of a host property map (versions 1 to 3).
#pragma once

#include <map>

#include "AAX_IPropertyMap.h"

class AAX_IACFPropertyMap;
class AAX_IACFPropertyMap_V2;
class AAX_IACFPropertyMap_V3;
class AAX_IACFDescriptionHost;
class IACFComponentFactory;

class AAX_VPropertyMap : public AAX_IPropertyMap
{
public:
    // A new map made through the host's component factory; without a host or a factory it
    // has no interfaces.
    static AAX_VPropertyMap* Create (IACFUnknown* pUnkHost);
    // The map of a feature, over the property object that the host returned.
    static AAX_VPropertyMap* Acquire (IACFUnknown* inPropertyMapUnknown);

    ~AAX_VPropertyMap() override;

    AAX_CBoolean GetProperty (AAX_EProperty inProperty, AAX_CPropertyValue* outValue) const override;
    AAX_CBoolean GetPointerProperty (AAX_EProperty inProperty, const void** outValue) const override;
    AAX_Result AddProperty (AAX_EProperty inProperty, AAX_CPropertyValue inValue) override;
    AAX_Result AddPointerProperty (AAX_EProperty inProperty, const char* inValue) override;
    AAX_Result AddPointerProperty (AAX_EProperty inProperty, const void* inValue) override;
    AAX_Result RemoveProperty (AAX_EProperty inProperty) override;
    AAX_Result AddPropertyWithIDArray (AAX_EProperty inProperty, const AAX_SPlugInIdentifierTriad* inPluginIDs,
                                       uint32_t inNumPluginIDs) override;
    AAX_CBoolean GetPropertyWithIDArray (AAX_EProperty inProperty, const AAX_SPlugInIdentifierTriad** outPluginIDs,
                                         uint32_t* outNumPluginIDs) const override;
    IACFUnknown* GetIUnknown() const override;

private:
    AAX_VPropertyMap() = default;
    void InitWithHost (IACFUnknown* pUnkHost, IACFComponentFactory* inComponentFactory);
    void InitWithPropertyMap (IACFUnknown* inPropertyMapUnknown);

    AAX_IACFPropertyMap* mIACFPropertyMap = nullptr;
    AAX_IACFPropertyMap_V2* mIACFPropertyMapV2 = nullptr;
    AAX_IACFPropertyMap_V3* mIACFPropertyMapV3 = nullptr;
    AAX_IACFDescriptionHost* mIACFDescriptionHost = nullptr;
    // Pointer properties kept here for a host without version 3.
    std::map<AAX_EProperty, const void*> mLocalPointerProperties;

    AAX_VPropertyMap (const AAX_VPropertyMap&) = delete;
    AAX_VPropertyMap& operator= (const AAX_VPropertyMap&) = delete;
};
