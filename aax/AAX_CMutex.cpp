/*
 * Wraps a Windows mutex and records the owning thread id. Lock refuses a second lock from the same
 * thread, and Unlock ignores any thread that does not own the mutex.
 */
#include "AAX_CMutex.h"

#include "WindowsMutex.h"

std::unique_ptr<AAX_CMutex> AAX_CMutex::Create()
{
    void* handle = WindowsMutex::CreateMutexA (nullptr, WindowsMutex::FALSE_VALUE, nullptr);

    if (handle == nullptr)
        return nullptr;

    return std::unique_ptr<AAX_CMutex> (new AAX_CMutex (handle));
}

AAX_CMutex::AAX_CMutex (void* handle) : mMutex (handle) {}

AAX_CMutex::~AAX_CMutex()
{
    WindowsMutex::CloseHandle (mMutex);
}

bool AAX_CMutex::Lock()
{
    const auto self = WindowsMutex::GetCurrentThreadId();

    // Returns false instead of locking again, so a caller must call Unlock only when Lock returned
    // true.
    if (mOwner.load (std::memory_order_relaxed) == self)
        return false;

    WindowsMutex::WaitForSingleObject (mMutex, WindowsMutex::INFINITE);
    mOwner.store (self, std::memory_order_relaxed);
    return true;
}

void AAX_CMutex::Unlock()
{
    if (mOwner.load (std::memory_order_relaxed) != WindowsMutex::GetCurrentThreadId())
        return;

    // The owner is cleared before the release, because clearing it afterwards could wipe out the
    // id stored by the next thread to acquire the mutex.
    mOwner.store (0, std::memory_order_relaxed);
    WindowsMutex::ReleaseMutex (mMutex);
}
