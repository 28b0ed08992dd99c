/*
 * Builds the exception's message from its description and appends the function and line parts only
 * when they are present. For example, "bad" with function "f" and line "12" gives "bad func:f
 * line:12".
 */
#include "AAX_ExceptionAny.h"

#include <utility>

namespace AAX
{
namespace Exception
{

Any::Any (std::string inDescription, std::string inFunction, std::string inLine)
    : mDescription (std::move (inDescription)), mFunction (std::move (inFunction)), mLine (std::move (inLine))
{
    mWhat = mDescription;

    if (! mFunction.empty())
        mWhat += " func:" + mFunction;

    if (! mLine.empty())
        mWhat += " line:" + mLine;
}

Any::Any (Any&& other) noexcept
    : mDescription (std::move (other.mDescription)),
      mFunction (std::move (other.mFunction)),
      mLine (std::move (other.mLine)),
      mWhat (std::move (other.mWhat))
{
    // The moved-from strings are cleared explicitly, so they are left empty rather than in an
    // unspecified state.
    other.mDescription.clear();
    other.mFunction.clear();
    other.mLine.clear();
    other.mWhat.clear();
}

Any::~Any() = default;

}
}
