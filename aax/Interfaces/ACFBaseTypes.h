// Basic types of the host's component model: 16-byte identifiers and 32-bit results.
#pragma once

#include <cstdint>

typedef int32_t ACFRESULT;
typedef uint32_t acfUInt32;
typedef int32_t acfSInt32;
typedef uint64_t acfUInt64;

struct acfUID
{
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};

typedef acfUID acfIID;
typedef acfUID acfCLSID;

// Component-model results. The last three are written as the host writes them.
constexpr ACFRESULT ACF_OK = 0;
constexpr ACFRESULT ACF_E_NOINTERFACE = static_cast<ACFRESULT> (0x80000004u);
constexpr ACFRESULT ACF_E_POINTER = static_cast<ACFRESULT> (0x80000005u);
constexpr ACFRESULT ACF_E_UNEXPECTED = static_cast<ACFRESULT> (0x8000FFFFu);

inline bool IsEqualInterfaceID (const acfUID& a, const acfUID& b) noexcept
{
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3)
        return false;

    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i])
            return false;

    return true;
}

inline bool operator== (const acfUID& a, const acfUID& b) noexcept { return IsEqualInterfaceID (a, b); }
inline bool operator!= (const acfUID& a, const acfUID& b) noexcept { return ! IsEqualInterfaceID (a, b); }
