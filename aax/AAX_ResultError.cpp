/*
 * Builds an exception from an AAX result code, with a message made of the code's name followed by
 * the number in parentheses.
 */
#include "AAX_ResultError.h"

#include <string>
#include <utility>

#include "AAX_ResultName.h"

namespace AAX
{
namespace Exception
{

ResultError::ResultError (AAX_Result inResult)
    : Any (ResultName (inResult) + " (" + std::to_string (inResult) + ")"), mResult (inResult)
{
}

// mResult is read from other after the base move, which clears only the strings, so the code is
// still intact.
ResultError::ResultError (ResultError&& other) noexcept : Any (std::move (other)), mResult (other.mResult)
{
}

ResultError::~ResultError() = default;

}
}
