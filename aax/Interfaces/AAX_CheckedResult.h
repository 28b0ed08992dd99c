// A result holder that throws AAX::Exception::ResultError as soon as it receives a result
// outside its accepted set (only success here).
#pragma once

#include <set>

#include "AAX.h"

class AAX_CheckedResult
{
public:
    AAX_CheckedResult();
    AAX_CheckedResult (AAX_Result inResult);
    AAX_CheckedResult& operator= (AAX_Result inResult);

    void Check();

    AAX_Result Result() const noexcept { return mCurResult; }
    AAX_Result LastError() const noexcept { return mLastError; }

private:
    AAX_Result mCurResult = 0;
    AAX_Result mLastError = 0;
    std::set<AAX_Result> mAcceptedResults { 0 };
};
