// The host layer's exceptions, the checked result and result names.
#pragma once

#include "AAX_CheckedResult.h"
#include "AAX_ExceptionAny.h"
#include "AAX_ResultError.h"
#include "AAX_ResultName.h"
