/*
 * Emulates Win32 mutex handles with one heap MutexObject per handle. A std::mutex guards the owner
 * and the recursion count, and a condition variable wakes a waiter when the count drops back to
 * zero. CreateMutexA allocates the object, WaitForSingleObject and ReleaseMutex take and give up
 * ownership, and CloseHandle deletes it, so closing must come after all other use of the handle.
 * Ownership is judged by the ids that GetCurrentThreadId hands out to each thread.
 */
#include "WindowsMutex.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>

namespace WindowsMutex
{
namespace
{
struct MutexObject
{
    std::mutex lock;
    std::condition_variable freed;
    // 0 means unowned; thread ids start at 1, so no thread ever gets 0.
    DWORD owner = 0;
    std::uint32_t recursion = 0;
};

MutexObject* toMutex (HANDLE handle) { return static_cast<MutexObject*> (handle); }
} // namespace

HANDLE CreateMutexA (SECURITY_ATTRIBUTES*, BOOL initialOwner, const char* name)
{
    if (name != nullptr)
        return nullptr;

    // If allocation fails, the handle is null, and the other calls reject it.
    auto* mutex = new (std::nothrow) MutexObject();

    if (mutex != nullptr && initialOwner != FALSE_VALUE)
    {
        mutex->owner = GetCurrentThreadId();
        mutex->recursion = 1;
    }

    return mutex;
}

DWORD WaitForSingleObject (HANDLE handle, DWORD milliseconds)
{
    auto* mutex = toMutex (handle);

    if (mutex == nullptr)
        return WAIT_FAILED;

    const DWORD self = GetCurrentThreadId();
    std::unique_lock<std::mutex> guard (mutex->lock);
    // The thread that already owns the mutex passes straight through: owned twice, recursion is 2,
    // and it takes two releases to free it.
    const auto available = [mutex, self] { return mutex->recursion == 0 || mutex->owner == self; };

    if (milliseconds == INFINITE)
        mutex->freed.wait (guard, available);
    else if (! mutex->freed.wait_for (guard, std::chrono::milliseconds (milliseconds), available))
        return WAIT_TIMEOUT;

    mutex->owner = self;
    ++mutex->recursion;
    return WAIT_OBJECT_0;
}

BOOL ReleaseMutex (HANDLE handle)
{
    auto* mutex = toMutex (handle);

    if (mutex == nullptr)
        return FALSE_VALUE;

    std::unique_lock<std::mutex> guard (mutex->lock);

    if (mutex->recursion == 0 || mutex->owner != GetCurrentThreadId())
        return FALSE_VALUE;

    if (--mutex->recursion == 0)
    {
        mutex->owner = 0;
        // Unlocking before the notify lets the woken waiter take the lock at once.
        guard.unlock();
        mutex->freed.notify_one();
    }

    return 1;
}

BOOL CloseHandle (HANDLE handle)
{
    auto* mutex = toMutex (handle);

    if (mutex == nullptr)
        return FALSE_VALUE;

    delete mutex;
    return 1;
}

DWORD GetCurrentThreadId()
{
    // Ids are given out once per thread, in the order that threads first ask.
    static std::atomic<DWORD> nextId { 1 };
    thread_local const DWORD id = nextId.fetch_add (1, std::memory_order_relaxed);
    return id;
}
} // namespace WindowsMutex
