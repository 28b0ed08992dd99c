/*
 * Acts as a client-side proxy for the host's collection. The constructor references the host,
 * queries the description-host and definition interfaces, and creates the host collection object,
 * undoing all of this if creation gives an empty answer. Descriptors and property maps made
 * through it are owned in sets and deleted with the collection, so the pointers it hands out stay
 * valid only while the collection lives. Methods that forward to the host collection return a
 * null-object error when that collection is absent.
 */
#include "AAX_VCollection.h"

#include "ACFQuery.h"
#include "AAX_Errors.h"
#include "AAX_IACFCollection.h"
#include "AAX_IACFDescriptionHost.h"
#include "AAX_UIDs.h"
#include "AAX_VEffectDescriptor.h"
#include "AAX_VPropertyMap.h"
#include "IACFDefinition.h"

AAX_VCollection::AAX_VCollection (IACFUnknown* pUnkHost) : mUnkHost (pUnkHost)
{
    // With no host nothing is queried, so every forwarding method later reports a null object.
    if (mUnkHost == nullptr)
        return;

    // This reference is balanced by ReleaseAndClear in the destructor or in the failure path
    // below.
    mUnkHost->AddRef();

    QueryInto (mUnkHost, IID_IAAXDescriptionHostV1, mDescriptionHost.mDescriptionHost);
    QueryInto (mUnkHost, IID_IACFDefinition, mDescriptionHost.mHostInformation);

    const auto creation = CreateThroughHostFactory (mUnkHost, AAXCompID_AAXCollection, IID_IAAXCollectionV1,
                                                    mIACFCollection, [] (AAX_IACFCollection*) {});

    // Only an empty answer is treated as failure; any other outcome keeps whatever was obtained.
    if (creation == HostFactoryCreation::emptyAnswer)
    {
        // Nothing of a half-built proxy may remain.
        ReleaseAndClear (mDescriptionHost.mHostInformation);
        ReleaseAndClear (mDescriptionHost.mDescriptionHost);
        ReleaseAndClear (mUnkHost);
        // A constructor that throws never runs the destructor, so the releases above are the only
        // cleanup.
        throw ACF_E_POINTER;
    }
}

AAX_VCollection::~AAX_VCollection()
{
    // Owned descriptors and maps are deleted before the host interfaces they were built from are
    // released.
    for (AAX_VEffectDescriptor* descriptor : mEffectDescriptors)
        delete descriptor;
    mEffectDescriptors.clear();

    for (AAX_VPropertyMap* map : mPropertyMaps)
        delete map;
    mPropertyMaps.clear();

    ReleaseAndClear (mIACFCollection);
    ReleaseAndClear (mDescriptionHost.mHostInformation);
    ReleaseAndClear (mDescriptionHost.mDescriptionHost);
    ReleaseAndClear (mUnkHost);
}

AAX_IEffectDescriptor* AAX_VCollection::NewDescriptor()
{
    auto* const descriptor = new AAX_VEffectDescriptor (mUnkHost);
    mEffectDescriptors.insert (descriptor);
    return descriptor;
}

AAX_Result AAX_VCollection::AddEffect (const char* inEffectID, AAX_IEffectDescriptor* inEffectDescriptor)
{
    // Only descriptors of the concrete proxy type can be added; any other implementation gives a
    // null-object error.
    auto* const descriptor = dynamic_cast<AAX_VEffectDescriptor*> (inEffectDescriptor);

    if (mIACFCollection == nullptr || descriptor == nullptr)
        return AAX_ERROR_NULL_OBJECT;

    return mIACFCollection->AddEffect (inEffectID, descriptor->GetIUnknown());
}

AAX_Result AAX_VCollection::SetManufacturerName (const char* inPackageName)
{
    if (mIACFCollection == nullptr)
        return AAX_ERROR_NULL_OBJECT;

    return mIACFCollection->SetManufacturerName (inPackageName);
}

AAX_Result AAX_VCollection::AddPackageName (const char* inPackageName)
{
    if (mIACFCollection == nullptr)
        return AAX_ERROR_NULL_OBJECT;

    return mIACFCollection->AddPackageName (inPackageName);
}

AAX_Result AAX_VCollection::SetPackageVersion (uint32_t inVersion)
{
    if (mIACFCollection == nullptr)
        return AAX_ERROR_NULL_OBJECT;

    return mIACFCollection->SetPackageVersion (inVersion);
}

AAX_IPropertyMap* AAX_VCollection::NewPropertyMap()
{
    AAX_VPropertyMap* const map = AAX_VPropertyMap::Create (mUnkHost);

    // A null result from Create is passed back without being tracked.
    if (map != nullptr)
        mPropertyMaps.insert (map);

    return map;
}

AAX_Result AAX_VCollection::SetProperties (AAX_IPropertyMap* inProperties)
{
    if (mIACFCollection == nullptr)
        return AAX_ERROR_NULL_OBJECT;

    // A null property map passes a null interface on to the host.
    return mIACFCollection->SetProperties (inProperties != nullptr ? inProperties->GetIUnknown() : nullptr);
}

const AAX_IDescriptionHost* AAX_VCollection::DescriptionHost() const
{
    // Gives null when Supported() is false, so callers must check before using the description
    // host.
    return mDescriptionHost.Supported() ? &mDescriptionHost : nullptr;
}

AAX_IDescriptionHost* AAX_VCollection::DescriptionHost()
{
    return mDescriptionHost.Supported() ? &mDescriptionHost : nullptr;
}

IACFDefinition* AAX_VCollection::HostDefinition() const
{
    // The pointer is borrowed, and the collection keeps the reference it holds.
    return mDescriptionHost.mHostInformation;
}

AAX_IACFCollection* AAX_VCollection::GetIUnknown() const
{
    return mIACFCollection;
}
