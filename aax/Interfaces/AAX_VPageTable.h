// Proxy of a host page table (versions 1 and 2).
#pragma once

#include "AAX_IPageTable.h"

class IACFUnknown;
class AAX_IACFPageTable;
class AAX_IACFPageTable_V2;

// Queries of the page table answer through reference arguments and return only a status; pages are
// addressed by an int32_t page number, and slots within a page by an index.
class AAX_VPageTable : public AAX_IPageTable
{
public:
    explicit AAX_VPageTable (IACFUnknown* pUnknown);
    ~AAX_VPageTable() override;

    AAX_Result Clear() override;
    // oEmpty receives whether the table holds anything.
    AAX_Result Empty (AAX_CBoolean& oEmpty) const override;
    AAX_Result GetNumPages (int32_t& oNumPages) const override;
    AAX_Result InsertPage (int32_t iPage) override;
    AAX_Result RemovePage (int32_t iPage) override;
    // Counts the parameter IDs mapped on the page iPage.
    AAX_Result GetNumMappedParameterIDs (int32_t iPage, int32_t& oNumParameterIdentifiers) const override;
    AAX_Result ClearMappedParameter (int32_t iPage, int32_t iIndex) override;
    // The ID comes back as text in oParameterIdentifier.
    AAX_Result GetMappedParameterID (int32_t iPage, int32_t iIndex, AAX_IString& oParameterIdentifier) const override;
    // Puts the parameter in slot iIndex of page iPage.
    AAX_Result MapParameterID (AAX_CParamID iParameterIdentifier, int32_t iPage, int32_t iIndex) override;
    AAX_Result GetNumParametersWithNameVariations (int32_t& oNumParameterIdentifiers) const override;
    AAX_Result GetNameVariationParameterIDAtIndex (int32_t iIndex, AAX_IString& oParameterIdentifier) const override;
    AAX_Result GetNumNameVariationsForParameter (AAX_CPageTableParamID iParameterIdentifier,
                                                 int32_t& oNumVariations) const override;
    // Gives back both the variation and its length, in oNameVariation and oLength.
    AAX_Result GetParameterNameVariationAtIndex (AAX_CPageTableParamID iParameterIdentifier, int32_t iIndex,
                                                 AAX_IString& oNameVariation, int32_t& oLength) const override;
    // Picks the variation by its length instead of by index.
    AAX_Result GetParameterNameVariationOfLength (AAX_CPageTableParamID iParameterIdentifier, int32_t iLength,
                                                  AAX_IString& oNameVariation) const override;
    AAX_Result ClearParameterNameVariations() override;
    AAX_Result ClearNameVariationsForParameter (AAX_CPageTableParamID iParameterIdentifier) override;
    // Stores one name variation together with the length it is meant for.
    AAX_Result SetParameterNameVariation (AAX_CPageTableParamID iParameterIdentifier, const AAX_IString& iNameVariation,
                                          int32_t iLength) override;

    // Whether the host gave its first page-table interface.
    bool IsSupported() const noexcept { return mIPageTable != nullptr; }

private:
    // The version 1 interface; IsSupported looks only at this one.
    AAX_IACFPageTable* mIPageTable = nullptr;
    // A proxy can count as supported while this version 2 pointer is still null.
    AAX_IACFPageTable_V2* mIPageTableV2 = nullptr;

    // Copying is deleted, so each proxy alone holds its host pointers.
    AAX_VPageTable (const AAX_VPageTable&) = delete;
    AAX_VPageTable& operator= (const AAX_VPageTable&) = delete;
};
