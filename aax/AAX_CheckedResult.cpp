/*
 * Holds an AAX result and throws a ResultError whenever it is constructed with, or assigned, a
 * result that is not in the accepted set.
 */
#include "AAX_CheckedResult.h"

#include <utility>

#include "AAX_CHostServices.h"
#include "AAX_Errors.h"
#include "AAX_ResultError.h"

AAX_CheckedResult::AAX_CheckedResult() = default;

AAX_CheckedResult::AAX_CheckedResult (AAX_Result inResult) : mCurResult (inResult)
{
    Check();
}

AAX_CheckedResult& AAX_CheckedResult::operator= (AAX_Result inResult)
{
    mCurResult = inResult;
    Check();
    return *this;
}

void AAX_CheckedResult::Check()
{
    if (mAcceptedResults.count (mCurResult) != 0)
        return;

    AAX::Exception::ResultError error (mCurResult);
    // The failing code is kept in mLastError and the current result is reset to success before the
    // throw, so the object can be used again after the catch.
    mLastError = mCurResult;
    mCurResult = AAX_SUCCESS;

    AAX_CHostServices::Trace (kAAX_Trace_Priority_CheckedResult, "AAX_CheckedResult - throwing %s", error.What().c_str());
    throw std::move (error);
}
