// The host's collection: receives the effects that a library describes.
#pragma once

#include "AAX.h"
#include "IACFUnknown.h"

class AAX_IACFCollection : public IACFUnknown
{
public:
    // 1 to 4: host operations that the layer never calls
    virtual AAX_Result Reserved1() = 0;
    virtual AAX_Result Reserved2() = 0;
    virtual AAX_Result Reserved3() = 0;
    virtual AAX_Result Reserved4() = 0;
    // 5
    virtual AAX_Result AddEffect (const char* inEffectID, IACFUnknown* inEffectDescriptor) = 0;
    // 6
    virtual AAX_Result SetManufacturerName (const char* inPackageName) = 0;
    // 7
    virtual AAX_Result AddPackageName (const char* inPackageName) = 0;
    // 8
    virtual AAX_Result SetPackageVersion (uint32_t inVersion) = 0;
    // 9
    virtual AAX_Result SetProperties (IACFUnknown* inProperties) = 0;

protected:
    ~AAX_IACFCollection() = default;
};
