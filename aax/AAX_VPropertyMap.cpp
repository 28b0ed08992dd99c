/*
 * Wraps the host's property-map object, through which an effect's description records properties.
 * Create builds one from the host: the factory makes version 1, versions 2 and 3 are queried from
 * it, and the description-host interface is sought on several objects. Acquire instead wraps a map
 * the host already made. Each operation uses the version it needs and answers false,
 * AAX_ERROR_NULL_OBJECT or AAX_ERROR_UNIMPLEMENTED when that version is missing. Pointer
 * properties fall back to a local table when version 3 is absent.
 */
#include "AAX_VPropertyMap.h"

#include "ACFQuery.h"
#include "AAX_Errors.h"
#include "AAX_IACFDescriptionHost.h"
#include "AAX_IACFPropertyMap.h"
#include "AAX_UIDs.h"
#include "IACFComponentFactory.h"

AAX_VPropertyMap* AAX_VPropertyMap::Create (IACFUnknown* pUnkHost)
{
    // Without a host or its factory the map still exists, without interfaces: describers use
    // the map they ask for without testing it, and every operation then answers its
    // missing-version result.
    auto* const map = new AAX_VPropertyMap();

    IACFComponentFactory* factory = nullptr;

    // The factory is queried only for a non-null host and released only when the query gave an
    // object. InitWithHost must run before that release because it also asks the factory for the
    // description host.
    if (pUnkHost != nullptr && QueryInto (pUnkHost, IID_IACFComponentFactory, factory) == ACF_OK && factory != nullptr)
    {
        map->InitWithHost (pUnkHost, factory);
        factory->Release();
    }

    return map;
}

AAX_VPropertyMap* AAX_VPropertyMap::Acquire (IACFUnknown* inPropertyMapUnknown)
{
    auto* const map = new AAX_VPropertyMap();
    map->InitWithPropertyMap (inPropertyMapUnknown);
    return map;
}

void AAX_VPropertyMap::InitWithHost (IACFUnknown* pUnkHost, IACFComponentFactory* factory)
{
    void* object = nullptr;
    // The result of CreateInstance is not examined. A null object leaves every map version null,
    // but the description host can still be found on the host or the factory.
    factory->CreateInstance (AAXCompID_PropertyMap, nullptr, IID_IAAXPropertyMapV1, &object);
    mIACFPropertyMap = static_cast<AAX_IACFPropertyMap*> (object);

    if (mIACFPropertyMap != nullptr)
    {
        QueryInto (mIACFPropertyMap, IID_IAAXPropertyMapV2, mIACFPropertyMapV2);
        QueryInto (mIACFPropertyMap, IID_IAAXPropertyMapV3, mIACFPropertyMapV3);
    }

    // The description host may answer on any of these objects; ask each while it is missing.
    IACFUnknown* const candidates[] = { pUnkHost, factory, mIACFPropertyMapV2, mIACFPropertyMapV3, mIACFPropertyMap };

    for (IACFUnknown* candidate : candidates)
        if (mIACFDescriptionHost == nullptr && candidate != nullptr)
            QueryInto (candidate, IID_IAAXDescriptionHostV1, mIACFDescriptionHost);
}

void AAX_VPropertyMap::InitWithPropertyMap (IACFUnknown* inPropertyMapUnknown)
{
    // QueryInto clears each target before asking, so a version the object refuses stays null
    // instead of keeping an old pointer.
    QueryInto (inPropertyMapUnknown, IID_IAAXPropertyMapV1, mIACFPropertyMap);
    QueryInto (inPropertyMapUnknown, IID_IAAXPropertyMapV2, mIACFPropertyMapV2);
    QueryInto (inPropertyMapUnknown, IID_IAAXPropertyMapV3, mIACFPropertyMapV3);
    QueryInto (inPropertyMapUnknown, IID_IAAXDescriptionHostV1, mIACFDescriptionHost);

    if (mIACFDescriptionHost == nullptr)
        QueryInto (inPropertyMapUnknown, IID_IAAXDescriptionHostV1, mIACFDescriptionHost);
}

AAX_VPropertyMap::~AAX_VPropertyMap()
{
    // Versions are released newest first, and ReleaseAndClear nulls each pointer before releasing
    // it.
    ReleaseAndClear (mIACFPropertyMapV3);
    ReleaseAndClear (mIACFPropertyMapV2);
    ReleaseAndClear (mIACFPropertyMap);
    ReleaseAndClear (mIACFDescriptionHost);
}

AAX_CBoolean AAX_VPropertyMap::GetProperty (AAX_EProperty inProperty, AAX_CPropertyValue* outValue) const
{
    if (mIACFPropertyMap == nullptr)
        return false;

    return mIACFPropertyMap->GetProperty (inProperty, outValue);
}

AAX_CBoolean AAX_VPropertyMap::GetPointerProperty (AAX_EProperty inProperty, const void** outValue) const
{
    // When version 3 is present it answers alone. The local table is read only without it, which
    // matches AddPointerProperty storing there only without it.
    if (mIACFPropertyMapV3 != nullptr)
        return mIACFPropertyMapV3->GetPointerProperty (inProperty, outValue);

    if (outValue == nullptr)
        return false;

    const auto found = mLocalPointerProperties.find (inProperty);

    if (found == mLocalPointerProperties.end())
        return false;

    *outValue = found->second;
    return true;
}

AAX_Result AAX_VPropertyMap::AddProperty (AAX_EProperty inProperty, AAX_CPropertyValue inValue)
{
    // A host without the description-host interface knows only the older stem formats.
    if ((inProperty == AAX_eProperty_InputStemFormat || inProperty == AAX_eProperty_OutputStemFormat)
        && mIACFDescriptionHost == nullptr)
    {
        // The index is the upper 16 bits. For example, a format built from index 20 and 2 channels
        // is (20 << 16) | 2, which shifts back to 20 and is refused if 20 exceeds
        // kAAX_LastStemFormatIndexOfOlderHosts. None and Any pass whatever their index.
        const auto index = static_cast<uint16_t> (static_cast<uint32_t> (inValue) >> 16);

        if (index > kAAX_LastStemFormatIndexOfOlderHosts && inValue != AAX_eStemFormat_None && inValue != AAX_eStemFormat_Any)
            return AAX_ERROR_PROPERTY_UNDEFINED;
    }

    // The stem check runs first, so an unsupported stem format reports
    // AAX_ERROR_PROPERTY_UNDEFINED even when no map exists.
    if (mIACFPropertyMap == nullptr)
        return AAX_ERROR_NULL_OBJECT;

    return mIACFPropertyMap->AddProperty (inProperty, inValue);
}

AAX_Result AAX_VPropertyMap::AddPointerProperty (AAX_EProperty inProperty, const char* inValue)
{
    return AddPointerProperty (inProperty, static_cast<const void*> (inValue));
}

AAX_Result AAX_VPropertyMap::AddPointerProperty (AAX_EProperty inProperty, const void* inValue)
{
    if (mIACFPropertyMapV3 != nullptr)
        return mIACFPropertyMapV3->AddPointerProperty (inProperty, inValue);

    // Without version 3 only the process-routine properties are kept, locally.
    if (inProperty >= AAX_eProperty_NativeProcessProc && inProperty <= AAX_eProperty_TIBackgroundProc)
    {
        // A second call for the same property replaces the earlier entry.
        mLocalPointerProperties[inProperty] = inValue;
        return AAX_SUCCESS;
    }

    return AAX_ERROR_UNIMPLEMENTED;
}

AAX_Result AAX_VPropertyMap::RemoveProperty (AAX_EProperty inProperty)
{
    if (mIACFPropertyMap == nullptr)
        return AAX_ERROR_NULL_OBJECT;

    return mIACFPropertyMap->RemoveProperty (inProperty);
}

AAX_Result AAX_VPropertyMap::AddPropertyWithIDArray (AAX_EProperty inProperty, const AAX_SPlugInIdentifierTriad* inPluginIDs,
                                                     uint32_t inNumPluginIDs)
{
    if (mIACFPropertyMapV2 == nullptr)
        return AAX_ERROR_UNIMPLEMENTED;

    return mIACFPropertyMapV2->AddPropertyWithIDArray (inProperty, inPluginIDs, inNumPluginIDs);
}

AAX_CBoolean AAX_VPropertyMap::GetPropertyWithIDArray (AAX_EProperty inProperty, const AAX_SPlugInIdentifierTriad** outPluginIDs,
                                                       uint32_t* outNumPluginIDs) const
{
    if (mIACFPropertyMapV2 == nullptr)
        return false;

    return mIACFPropertyMapV2->GetPropertyWithIDArray (inProperty, outPluginIDs, outNumPluginIDs);
}

// Returns the newest version held, or null when the map obtained none.
IACFUnknown* AAX_VPropertyMap::GetIUnknown() const
{
    if (mIACFPropertyMapV3 != nullptr)
        return mIACFPropertyMapV3;
    if (mIACFPropertyMapV2 != nullptr)
        return mIACFPropertyMapV2;
    return mIACFPropertyMap;
}
