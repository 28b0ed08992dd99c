#pragma once

#include <cstddef>

// Sanitizer runtimes own malloc and the pthread calls themselves; a second definition in the
// test would fight them.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZBQX_CALLS_INTERPOSED 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ZBQX_CALLS_INTERPOSED 0
#endif
#endif
#ifndef ZBQX_CALLS_INTERPOSED
#define ZBQX_CALLS_INTERPOSED 1
#endif

// Counts what the calling thread does through the process-wide C library entries, from every
// module of the process, the dlopen'ed plug-in library among them: allocations and frees
// (operator new and delete included: the C++ runtime goes through malloc and free), and the
// calls that lock, wait, sleep or enter the kernel (pthread mutexes, condition variables,
// read-write and spin locks, semaphores, joins, sleeps, yields, polls, reads and writes,
// raw system calls, thread creation). Only the thread that started counting is counted, and
// only until it stops.
namespace callCounter
{
struct Counts
{
    std::size_t allocations = 0;
    std::size_t frees = 0;
    // Mutex, condition variable, lock, semaphore, wait, sleep and system calls.
    std::size_t blocking = 0;
    // The first call counted (a C library entry name), or null.
    const char* first = nullptr;
    std::size_t firstSize = 0;

    std::size_t total() const { return allocations + frees + blocking; }
    Counts& operator+= (const Counts& other);
};

void start();
Counts stop();
}

// The allocations alone, as the process routine's test reads them.
namespace allocationCounter
{
void start();

// Stops counting on this thread; the number of allocations since start.
std::size_t stop();

// The size asked for by the first allocation counted since start (0 when none).
std::size_t firstSize();
}
