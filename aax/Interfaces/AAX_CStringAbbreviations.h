// A name with shorter variants, at most one per length.
#pragma once

#include <map>

#include "AAX_CString.h"

class AAX_CStringAbbreviations
{
public:
    explicit AAX_CStringAbbreviations (const AAX_CString& inPrimary) : mPrimary (inPrimary) {}

    void SetPrimary (const AAX_CString& inPrimary) { mPrimary = inPrimary; }
    const AAX_CString& Primary() const noexcept { return mPrimary; }

    // Replaces an abbreviation of the same length.
    void Add (const AAX_CString& inAbbreviation);
    // The longest variant not above the count; the shortest when every one is longer.
    const AAX_CString& Get (int32_t inNumCharacters) const;
    void Clear() { mAbbreviations.clear(); }

private:
    AAX_CString mPrimary;
    std::map<int32_t, AAX_CString> mAbbreviations;
};
