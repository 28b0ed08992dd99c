#include "AAX_CStringAbbreviations.h"

#include <iterator>

void AAX_CStringAbbreviations::Add (const AAX_CString& inAbbreviation)
{
    mAbbreviations[static_cast<int32_t> (inAbbreviation.Length())] = inAbbreviation;
}

const AAX_CString& AAX_CStringAbbreviations::Get (int32_t inNumCharacters) const
{
    if (inNumCharacters < 0 || mAbbreviations.empty() || inNumCharacters >= static_cast<int32_t> (mPrimary.Length()))
        return mPrimary;

    // The first key above the count; the one before it is the longest that fits.
    auto above = mAbbreviations.upper_bound (inNumCharacters);

    if (above == mAbbreviations.begin())
        return above->second;

    return std::prev (above)->second;
}
