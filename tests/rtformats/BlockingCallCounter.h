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

// Counts what the calling thread does that an audio thread must not: allocate and free, lock,
// wait, signal, sleep, yield and call into the kernel for files. One kind of lock is counted
// apart: the framework's own recursive priority-inheritance mutex (juce::CriticalSection) as
// a member of an object, which the format clients take around every block (the processor's
// callback lock) and the parameters take to notify their listeners, when taken without
// waiting. Taken while another thread holds it, or when it is a process-wide one in a
// library's static storage (the timer thread's), it counts as a lock like any other.
// Allocations that the dynamic loader makes for a module's thread-local storage, once per
// thread and module at the first touch, are counted apart too.
// The counted functions are defined in the test executable and take the place of the C
// library's and the C++ runtime's for every module of the process (the dlopen'ed plug-ins
// among them); each hands the work on to the real function. Only a thread between start()
// and stop() is counted.
namespace blockingCalls
{
enum Call
{
    malloc_, calloc_, realloc_, memalign_, free_, new_, delete_,
    mutexLock, mutexTrylock, mutexTimedlock, mutexUnlock,
    rwlockRead, rwlockWrite, rwlockUnlock,
    condWait, condTimedwait, condClockwait, condSignal, condBroadcast,
    semWait, semTimedwait, semTrywait, semPost,
    nanosleep_, clockNanosleep, usleep_, sleep_, schedYield,
    futexSyscall, read_, write_, poll_, select_,
    numCalls
};

const char* nameOf (Call call);

struct Counts
{
    std::array<std::size_t, numCalls> calls {};
    // Framework mutexes of objects locked without waiting, and their unlocks; not in calls.
    std::size_t frameworkLocks = 0, frameworkUnlocks = 0;
    // The loader's allocations of thread-local storage; not in calls.
    std::size_t loaderAllocations = 0;
    // Timed condition waits that ran to their time-out: the thread waited for something that
    // did not come.
    std::size_t timedOutWaits = 0;

    std::size_t total() const;
    // "name count, ..." of the calls seen; empty when none.
    std::string describe() const;
};

// Starts counting on this thread.
void start();

// Stops counting on this thread; what it did since start.
Counts stop();
}
