#pragma once

#include <cstdint>

// The Win32 mutex calls the host layer is written against, stood in for by the
// C++ standard library with the same semantics: a mutex belongs to one thread at a
// time, its owner may wait on it again (each wait needs its own release), only the
// owner can release it, and a wait with INFINITE never times out.
namespace WindowsMutex
{
using HANDLE = void*;
using DWORD  = std::uint32_t;
using BOOL   = int;

struct SECURITY_ATTRIBUTES;

constexpr BOOL  FALSE_VALUE   = 0;
constexpr DWORD INFINITE      = 0xFFFFFFFFu;
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_TIMEOUT  = 258;
constexpr DWORD WAIT_FAILED   = 0xFFFFFFFFu;

// Named mutexes are shared between processes on Windows; nothing here needs one,
// so a name is refused (null handle).
HANDLE CreateMutexA (SECURITY_ATTRIBUTES* attributes, BOOL initialOwner, const char* name);
DWORD  WaitForSingleObject (HANDLE handle, DWORD milliseconds);
BOOL   ReleaseMutex (HANDLE handle);
BOOL   CloseHandle (HANDLE handle);

// Non-zero and distinct for every thread of the process.
DWORD  GetCurrentThreadId();
} // namespace WindowsMutex
