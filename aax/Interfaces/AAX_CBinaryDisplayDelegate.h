// The framework includes this header for a two-state display; every parameter of this
// system uses the number display, so only the display interface is offered here.
#pragma once

#include "AAX_IDisplayDelegate.h"
