// A further component that a library could register; this library registers none.
#pragma once

#include "IACFUnknown.h"

class IACFComponentDefinition : public IACFUnknown
{
protected:
    ~IACFComponentDefinition() = default;
};
