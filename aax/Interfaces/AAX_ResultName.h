// The symbolic name of a result code.
#pragma once

#include <string>

#include "AAX.h"

namespace AAX
{
    std::string ResultName (AAX_Result inResult);
}
