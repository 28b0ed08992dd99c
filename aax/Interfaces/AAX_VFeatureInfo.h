// Proxy of a feature that the host describes.
#pragma once

#include "AAX_IFeatureInfo.h"

class AAX_IACFFeatureInfo;
class IACFUnknown;

// Built from the object the host returned for a feature and that feature's ID.
class AAX_VFeatureInfo : public AAX_IFeatureInfo
{
public:
    AAX_VFeatureInfo (IACFUnknown* inFeatureObject, const AAX_Feature_UID& inFeatureID);
    ~AAX_VFeatureInfo() override;

    // The level is written into oSupportLevel; the returned code tells whether the query worked.
    AAX_Result SupportLevel (AAX_ESupportLevel& oSupportLevel) const override;
    const AAX_IPropertyMap* AcquireProperties (uint32_t inFlags = 0, uint32_t inReserved = 0) const override;
    const AAX_Feature_UID& ID() const override;

private:
    // Held by value, so the reference from ID() stays valid for the proxy's lifetime.
    AAX_Feature_UID mFeatureID;
    AAX_IACFFeatureInfo* mIFeature = nullptr;

    AAX_VFeatureInfo (const AAX_VFeatureInfo&) = delete;
    AAX_VFeatureInfo& operator= (const AAX_VFeatureInfo&) = delete;
};
