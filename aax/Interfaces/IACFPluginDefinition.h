// The plug-in definition that the host collection hands back at registration.
#pragma once

#include "IACFUnknown.h"

class IACFPluginDefinition : public IACFUnknown
{
protected:
    ~IACFPluginDefinition() = default;
};
