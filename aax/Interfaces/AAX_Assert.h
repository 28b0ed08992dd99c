// Asserts of the host layer: reported to the host, never stopping the system.
#pragma once

#include "AAX_CHostServices.h"

// Flags that the layer's asserts pass to the host.
constexpr int32_t kAAX_AssertFlags = 1;

// Source path that the asserts of the parameter classes name.
constexpr const char* kAAX_ParameterHeaderPath = "aax/Interfaces/AAX_CParameter.h";
