// The framework includes this header for a two-state taper; every parameter of this
// system uses the linear taper, so only the taper interface is offered here.
#pragma once

#include "AAX_ITaperDelegate.h"
