// The description-host part of the collection proxy; the collection obtains and releases
// its interfaces.
#pragma once

#include "AAX_IDescriptionHost.h"

class AAX_IACFDescriptionHost;
class IACFDefinition;

// Only AAX_VCollection, as a friend, can set the two host pointers, because the class has no
// setters.
class AAX_VDescriptionHost : public AAX_IDescriptionHost
{
public:
    AAX_VDescriptionHost() = default;

    const AAX_IFeatureInfo* AcquireFeatureProperties (const AAX_Feature_UID& inFeatureID, uint32_t inFlags = 0) const override;

    // True once the collection has stored a description host; mHostInformation plays no part in
    // the answer.
    bool Supported() const noexcept { return mDescriptionHost != nullptr; }

private:
    friend class AAX_VCollection;

    AAX_IACFDescriptionHost* mDescriptionHost = nullptr;
    // The host's definition object, kept beside the description host.
    IACFDefinition* mHostInformation = nullptr;

    AAX_VDescriptionHost (const AAX_VDescriptionHost&) = delete;
    AAX_VDescriptionHost& operator= (const AAX_VDescriptionHost&) = delete;
};
