#pragma once

#include <cstddef>

// Sanitizer runtimes own malloc themselves; a second definition in the test would fight them.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZBQX_ALLOCATOR_INTERPOSED 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ZBQX_ALLOCATOR_INTERPOSED 0
#endif
#endif
#ifndef ZBQX_ALLOCATOR_INTERPOSED
#define ZBQX_ALLOCATOR_INTERPOSED 1
#endif

// Counts the allocations the calling thread makes through the process-wide malloc family
// (operator new included: the C++ runtime allocates through malloc), from every module of
// the process, the dlopen'ed plug-in library among them. Only the thread that started
// counting is counted, and only until it stops.
namespace allocationCounter
{
void start();

// Stops counting on this thread; the number of allocations since start.
std::size_t stop();

// The size asked for by the first allocation counted since start (0 when none).
std::size_t firstSize();
}
