#pragma once

#include <array>
#include <cstddef>
#include <string>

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

// At the top of a test that needs the counter: skipped where the calls cannot be counted.
#if ! ZBQX_CALLS_INTERPOSED
#define ZBQX_SKIP_WITHOUT_COUNTER() GTEST_SKIP() << "the sanitizer runtime owns malloc and the locks: calls cannot be counted"
#else
#define ZBQX_SKIP_WITHOUT_COUNTER() (void) 0
#endif

// Counts what the calling thread does that an audio thread must not: allocate and free
// (operator new and delete included), lock, wait, signal, sleep, yield, start or join a
// thread and call into the kernel (pthread mutexes, read-write and spin locks, condition
// variables, semaphores, sleeps, raw system calls, reads, writes, polls, opening and closing
// files, device controls, mapping and unmapping memory). The counted
// functions are defined in the test executable (link this library into it, once) and take
// the place of the C library's and the C++ runtime's for every module of the process, the
// dlopen'ed plug-ins among them; each hands the work on to the real function. Only a thread
// between start() and stop() is counted.
namespace audioThreadCalls
{
enum Call
{
    malloc_, calloc_, realloc_, memalign_, alignedAlloc, posixMemalign, valloc_, new_,
    free_, delete_,
    mutexLock, mutexTrylock, mutexTimedlock, mutexUnlock,
    rwlockRead, rwlockWrite, rwlockTryRead, rwlockTryWrite, rwlockUnlock, spinLock,
    condWait, condTimedwait, condClockwait, condSignal, condBroadcast,
    semWait, semTimedwait, semTrywait, semPost,
    threadCreate, threadJoin,
    nanosleep_, clockNanosleep, usleep_, sleep_, schedYield,
    futexSyscall, otherSyscall, read_, write_, poll_, select_,
    open_, close_, ioctl_, mmap_, munmap_,
    numCalls
};

// What counts apart from the calls.
enum class Policy
{
    // Every call counts: the processor's own audio thread.
    strict,
    // A plug-in format client in a host. The framework's own recursive priority-inheritance
    // mutex (juce::CriticalSection) as a member of an object, which the format clients take
    // around every block (the processor's callback lock) and the parameters take to notify
    // their listeners, taken without waiting, counts apart. Taken while another thread holds
    // it, or when it is a process-wide one in a library's static storage (the timer thread's),
    // it counts as a lock like any other. Nothing else counts apart: the README says which
    // calls of JUCE's clients take these locks, who else takes them and why that is no wait.
    pluginHost
};

const char* nameOf (Call call);

struct Counts
{
    std::array<std::size_t, numCalls> calls {};
    // Under Policy::pluginHost: framework mutexes of objects locked without waiting, and their
    // unlocks; not in calls.
    std::size_t frameworkLocks = 0, frameworkUnlocks = 0;
    // Timed condition waits that ran to their time-out: the thread waited for something that
    // did not come.
    std::size_t timedOutWaits = 0;
    // The first call counted (its name), or null, and the size it asked for (allocations).
    const char* first = nullptr;
    std::size_t firstSize = 0;
    // The size asked for by the first allocation counted (0 when none).
    std::size_t firstAllocationSize = 0;
    // What the counted allocations asked for in all, and the largest of them.
    std::size_t allocatedBytes = 0, largestAllocation = 0;

    std::size_t allocations() const;
    std::size_t frees() const;
    // Locks, waits, signals, sleeps, threads and system calls.
    std::size_t blocking() const;
    std::size_t total() const;
    // "name count, ..." of the calls seen; empty when none.
    std::string describe() const;
    Counts& operator+= (const Counts& other);
};

// Starts counting on this thread.
void start (Policy policy = Policy::strict);

// Stops counting on this thread; what it did since start.
Counts stop();
}
