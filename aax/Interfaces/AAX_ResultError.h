// An exception that carries a failing result code.
#pragma once

#include "AAX.h"
#include "AAX_ExceptionAny.h"

namespace AAX
{
namespace Exception
{
    // An Any exception that keeps the AAX_Result it was made with; Result() returns that code, and
    // the defaulted copies and assignments carry it over along with the base part.
    class ResultError : public Any
    {
    public:
        explicit ResultError (AAX_Result inResult);
        ResultError (const ResultError&) = default;
        ResultError (ResultError&& other) noexcept;
        ResultError& operator= (const ResultError&) = default;
        ResultError& operator= (ResultError&&) = default;
        ~ResultError() override;

        AAX_Result Result() const noexcept { return mResult; }

    private:
        AAX_Result mResult;
    };
}
}
