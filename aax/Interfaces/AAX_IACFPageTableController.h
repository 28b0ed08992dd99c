// The controller's page-table services (controller versions 4 and 5): they fill a host
// page table that the caller created.
#pragma once

#include "AAX.h"
#include "AAX_Enums.h"
#include "IACFUnknown.h"

// Both methods write into ioPageTable, a table the caller created, and each takes the table type
// and page size. The first finds the table by the effect's manufacturer, product and plug-in
// property values, the second by effect ID and layout name.
class AAX_IACFPageTableController : public IACFUnknown
{
public:
    // 1
    virtual AAX_Result CopyTableForEffect (AAX_CPropertyValue inManufacturerID, AAX_CPropertyValue inProductID,
                                           AAX_CPropertyValue inPlugInID, uint32_t inTableType, int32_t inTablePageSize,
                                           IACFUnknown* ioPageTable) = 0;
    // 2
    virtual AAX_Result CopyTableOfLayoutForEffect (const char* inEffectID, const char* inLayoutName, uint32_t inTableType,
                                                   int32_t inTablePageSize, IACFUnknown* ioPageTable) = 0;

protected:
    // The protected destructor stops a caller from deleting the controller through this interface.
    ~AAX_IACFPageTableController() = default;
};

// Version 2 adds the same two lookups against a page-table file, whose path is read in the
// encoding given by inFilePathEncoding.
class AAX_IACFPageTableController_V2 : public AAX_IACFPageTableController
{
public:
    // 3
    virtual AAX_Result CopyTableForEffectFromFile (const char* inPageTableFilePath, AAX_ETextEncoding inFilePathEncoding,
                                                   AAX_CPropertyValue inManufacturerID, AAX_CPropertyValue inProductID,
                                                   AAX_CPropertyValue inPlugInID, uint32_t inTableType,
                                                   int32_t inTablePageSize, IACFUnknown* ioPageTable) = 0;
    // 4
    virtual AAX_Result CopyTableOfLayoutFromFile (const char* inPageTableFilePath, AAX_ETextEncoding inFilePathEncoding,
                                                  const char* inLayoutName, uint32_t inTableType, int32_t inTablePageSize,
                                                  IACFUnknown* ioPageTable) = 0;

protected:
    ~AAX_IACFPageTableController_V2() = default;
};
