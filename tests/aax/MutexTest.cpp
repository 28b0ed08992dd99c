/*
 * Tests the WindowsMutex thread-id and mutex functions, then AAX_CMutex built on them. Ownership
 * is exercised from several threads. onOtherThread runs a call on a fresh thread and joins it, so
 * a wait or release made there always comes from a thread other than the test's own. The
 * AAX_CMutex tests check two things: Lock returns true only for a thread's outermost acquisition,
 * and a plain counter stays exact under contention.
 */
#include "AAX_CMutex.h"
#include "WindowsMutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <thread>
#include <vector>

using namespace WindowsMutex;

namespace
{
// Runs f on another thread and returns its result.
template <typename F>
auto onOtherThread (F f)
{
    // result is value-initialised, so the callable's return type must be default-constructible.
    // The thread writes it by reference, and join() makes that write visible before it is
    // returned.
    decltype (f()) result {};
    std::thread thread ([&] { result = f(); });
    thread.join();
    return result;
}
} // namespace

TEST (WindowsMutexStandIn, ThreadIdsAreNonZeroAndDistinct)
{
    // Eight worker threads each store their own id. The main thread's id is appended afterwards,
    // so nine ids are checked for distinctness.
    std::vector<DWORD> ids (8);
    std::vector<std::thread> threads;

    for (auto& id : ids)
        threads.emplace_back ([&id] { id = GetCurrentThreadId(); });

    for (auto& thread : threads)
        thread.join();

    ids.push_back (GetCurrentThreadId());
    EXPECT_EQ (ids.size(), std::set<DWORD> (ids.begin(), ids.end()).size());
    // A zero in the set would mean some thread got no id.
    EXPECT_EQ (0u, std::set<DWORD> (ids.begin(), ids.end()).count (0));
    EXPECT_EQ (GetCurrentThreadId(), GetCurrentThreadId());
}

TEST (WindowsMutexStandIn, OwnerWaitsAgainAndOthersWaitForEveryRelease)
{
    HANDLE mutex = CreateMutexA (nullptr, FALSE_VALUE, nullptr);
    ASSERT_NE (nullptr, mutex);

    // The probe waits with a zero timeout from another thread and releases on success, so it never
    // leaves the mutex owned itself.
    const auto otherTryLock = [mutex] {
        return onOtherThread ([mutex] {
            const DWORD result = WaitForSingleObject (mutex, 0);

            if (result == WAIT_OBJECT_0)
                ReleaseMutex (mutex);

            return result;
        });
    };

    EXPECT_EQ (WAIT_OBJECT_0, otherTryLock());
    // The test thread now waits twice and owns the mutex recursively with a count of two.
    EXPECT_EQ (WAIT_OBJECT_0, WaitForSingleObject (mutex, INFINITE));
    EXPECT_EQ (WAIT_OBJECT_0, WaitForSingleObject (mutex, 0));
    EXPECT_EQ (WAIT_TIMEOUT, otherTryLock());

    // Only the owner releases.
    EXPECT_EQ (FALSE_VALUE, onOtherThread ([mutex] { return ReleaseMutex (mutex); }));

    // The first release drops the count from two to one, so the probe still times out. The second
    // frees it, and a third fails because nobody owns it.
    EXPECT_NE (FALSE_VALUE, ReleaseMutex (mutex));
    EXPECT_EQ (WAIT_TIMEOUT, otherTryLock());
    EXPECT_NE (FALSE_VALUE, ReleaseMutex (mutex));
    EXPECT_EQ (WAIT_OBJECT_0, otherTryLock());
    EXPECT_EQ (FALSE_VALUE, ReleaseMutex (mutex));

    EXPECT_NE (FALSE_VALUE, CloseHandle (mutex));
}

TEST (WindowsMutexStandIn, InitialOwnerAndRefusedNames)
{
    // A nonzero initial-owner flag makes the creating thread the owner at once, so another
    // thread's zero wait times out.
    HANDLE owned = CreateMutexA (nullptr, 1, nullptr);
    ASSERT_NE (nullptr, owned);
    EXPECT_EQ (WAIT_TIMEOUT, onOtherThread ([owned] { return WaitForSingleObject (owned, 0); }));
    EXPECT_NE (FALSE_VALUE, ReleaseMutex (owned));
    CloseHandle (owned);

    // A named mutex is refused with a null handle, and every call given a null handle fails.
    EXPECT_EQ (nullptr, CreateMutexA (nullptr, FALSE_VALUE, "shared"));
    EXPECT_EQ (WAIT_FAILED, WaitForSingleObject (nullptr, 0));
    EXPECT_EQ (FALSE_VALUE, ReleaseMutex (nullptr));
    EXPECT_EQ (FALSE_VALUE, CloseHandle (nullptr));
}

TEST (AAX_CMutex, NestedLocksPassThroughAndOnlyTheOutermostReleases)
{
    auto mutex = AAX_CMutex::Create();
    ASSERT_NE (nullptr, mutex);

    // The first Lock acquires and returns true. The owner's second Lock passes through and returns
    // false, so only one Unlock is owed.
    EXPECT_TRUE (mutex->Lock());
    EXPECT_FALSE (mutex->Lock());

    // started tells the main thread that the other thread is about to block in Lock; acquired
    // records when that Lock returns.
    std::atomic<bool> started { false }, acquired { false };
    std::thread other ([&] {
        started = true;
        const bool locked = mutex->Lock();
        acquired = true;

        if (locked)
            mutex->Unlock();
    });

    while (! started)
        std::this_thread::yield();

    // A non-owner's unlock changes nothing.
    std::thread ([&] { mutex->Unlock(); }).join();
    // The pause gives the blocked thread time to acquire if the foreign Unlock had freed the
    // mutex. acquired staying false shows it did not.
    std::this_thread::sleep_for (std::chrono::milliseconds (50));
    EXPECT_FALSE (acquired);

    // The owner's single Unlock matches its one true Lock and lets the waiting thread in.
    mutex->Unlock();
    other.join();
    EXPECT_TRUE (acquired);
}

TEST (AAX_CMutex, SerialisesThreads)
{
    auto mutex = AAX_CMutex::Create();
    ASSERT_NE (nullptr, mutex);

    int counter = 0; // plain on purpose: only the mutex protects it
    std::vector<std::thread> threads;

    for (int t = 0; t < 4; ++t)
        threads.emplace_back ([&] {
            for (int i = 0; i < 2000; ++i)
            {
                // Each iteration locks and nests once more. Unlocking only where Lock returned
                // true keeps releases balanced, which the exact total of 4 × 2000 = 8000 depends
                // on.
                const bool locked = mutex->Lock();
                const bool nested = mutex->Lock();
                ++counter;

                if (nested)
                    mutex->Unlock();

                if (locked)
                    mutex->Unlock();
            }
        });

    for (auto& thread : threads)
        thread.join();

    EXPECT_EQ (8000, counter);
}
