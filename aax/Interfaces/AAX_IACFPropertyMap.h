// The host's property map, versions 1 to 3.
#pragma once

#include "AAX.h"
#include "AAX_Enums.h"
#include "IACFUnknown.h"

// GetProperty answers through an AAX_CBoolean rather than an AAX_Result, unlike AddProperty and
// RemoveProperty, and the value itself goes to outValue.
class AAX_IACFPropertyMap : public IACFUnknown
{
public:
    // 1
    virtual AAX_CBoolean GetProperty (AAX_EProperty inProperty, AAX_CPropertyValue* outValue) = 0;
    // 2
    virtual AAX_Result AddProperty (AAX_EProperty inProperty, AAX_CPropertyValue inValue) = 0;
    // 3
    virtual AAX_Result RemoveProperty (AAX_EProperty inProperty) = 0;

protected:
    ~AAX_IACFPropertyMap() = default;
};

// The array form takes inNumPluginIDs triads. The getter hands back a pointer to a const array and
// its count instead of filling a caller's buffer.
class AAX_IACFPropertyMap_V2 : public AAX_IACFPropertyMap
{
public:
    // 4
    virtual AAX_Result AddPropertyWithIDArray (AAX_EProperty inProperty, const AAX_SPlugInIdentifierTriad* inPluginIDs,
                                               uint32_t inNumPluginIDs) = 0;
    // 5
    virtual AAX_CBoolean GetPropertyWithIDArray (AAX_EProperty inProperty, const AAX_SPlugInIdentifierTriad** outPluginIDs,
                                                 uint32_t* outNumPluginIDs) = 0;

protected:
    ~AAX_IACFPropertyMap_V2() = default;
};

// Version 3 stores untyped const void* values with no size attached.
class AAX_IACFPropertyMap_V3 : public AAX_IACFPropertyMap_V2
{
public:
    // 6
    virtual AAX_CBoolean GetPointerProperty (AAX_EProperty inProperty, const void** outValue) = 0;
    // 7
    virtual AAX_Result AddPointerProperty (AAX_EProperty inProperty, const void* inValue) = 0;

protected:
    ~AAX_IACFPropertyMap_V3() = default;
};
