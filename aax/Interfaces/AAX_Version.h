// Version of the host interface that the layer implements.
#pragma once

#include <cstdint>

// Revision numbers grow with every interface version; the layer implements the current one.
#define AAX_SDK_2p3p0_REVISION 20203000
#define AAX_SDK_2p3p1_REVISION 20203100
#define AAX_SDK_2p4p0_REVISION 20204000
#define AAX_SDK_CURRENT_REVISION 20204010

// Interface version 2.4 in the upper 32 bits, the revision in the lower.
#define AAX_SDK_VERSION 0x0204
constexpr uint64_t kAAX_SDKVersionAndRevision = (static_cast<uint64_t> (AAX_SDK_VERSION) << 32)
                                                | static_cast<uint64_t> (AAX_SDK_CURRENT_REVISION);
