// The host's own definition object; the layer only holds it.
#pragma once

#include "IACFUnknown.h"

class IACFDefinition : public IACFUnknown
{
protected:
    ~IACFDefinition() = default;
};
