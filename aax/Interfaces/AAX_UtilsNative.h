// Native-platform helpers of the host layer. The framework includes this header; the
// layer needs no helper beyond the core types here.
#pragma once

#include "AAX.h"
