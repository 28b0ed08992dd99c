#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

// Re-entrant mutex over a Win32 mutex. The owner field lets a thread that already
// holds it pass through nested locks; only the lock that took it releases it.
class AAX_CMutex
{
public:
    // Null when the underlying mutex cannot be created.
    static std::unique_ptr<AAX_CMutex> Create();

    ~AAX_CMutex();

    AAX_CMutex (const AAX_CMutex&) = delete;
    AAX_CMutex& operator= (const AAX_CMutex&) = delete;

    // Waits without time limit unless the calling thread owns the mutex already.
    // True when this call took the mutex (and must be paired with Unlock).
    bool Lock();

    // Releases the mutex when the calling thread owns it.
    void Unlock();

private:
    explicit AAX_CMutex (void* handle);

    // Only the Win32 mutex orders the threads; the owner word itself needs no order.
    std::atomic<std::uint32_t> mOwner { 0 };
    void* mMutex;
};
