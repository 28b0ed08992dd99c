#include "SharedWorker.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <pthread.h>
#include <thread>
#include <vector>

namespace
{
    using Clock = std::chrono::steady_clock;

    struct WorkerState
    {
        // Held across a whole add or remove, so that a start and a stop never overlap.
        std::mutex lifeMutex;
        std::thread thread;

        // The rest is guarded by mutex. The audio thread never takes it.
        std::mutex mutex;
        std::condition_variable wakeUp;
        std::condition_variable sourceDone;
        std::vector<WorkSource*> sources;
        WorkSource* running = nullptr;
        bool stopRequested = false;
        bool woken = false;
        // A thread left to end on its own (see remove) stops at once when a newer one starts.
        uint64_t generation = 0;
        std::thread::id workerId;

        // Destroyed when the library is unloaded or the process ends. A host that leaked an
        // instance leaves the thread running then: it is stopped and joined, since it must not
        // outlive the code it runs (and a joinable std::thread would end the process).
        ~WorkerState()
        {
            {
                const std::lock_guard<std::mutex> lock (mutex);
                stopRequested = true;
            }
            wakeUp.notify_all();

            if (thread.joinable())
            {
                if (thread.get_id() == std::this_thread::get_id())
                    thread.detach();
                else
                    thread.join();
            }
        }
    };

    WorkerState& state()
    {
        static WorkerState s;
        return s;
    }

    void runWorker (uint64_t generation)
    {
        auto& s = state();

        auto lastActivity = Clock::now();
        uint64_t lastBlocks = 0;
        std::unique_lock<std::mutex> lock (s.mutex);

        while (! s.stopRequested && s.generation == generation)
        {
            bool busy = false;
            uint64_t blocks = 0;

            // By index, with the lock let go around each source's work: sources come and go
            // meanwhile, and one that goes waits for its own work to end.
            for (size_t i = 0; i < s.sources.size(); ++i)
            {
                WorkSource* source = s.sources[i];
                s.running = source;
                lock.unlock();

                // Nothing of the source after its work: a host may remove it from there.
                blocks += source->getBlocksProcessed();
                busy = source->runDueWork() || busy;

                lock.lock();
                s.running = nullptr;
                s.sourceDone.notify_all();
            }

            const auto now = Clock::now();
            if (busy || blocks != lastBlocks || s.woken)
                lastActivity = now;
            lastBlocks = blocks;
            s.woken = false;

            const bool active = now - lastActivity < std::chrono::milliseconds (SharedWorker::idleAfterMs);
            const auto period = std::chrono::milliseconds (active ? SharedWorker::activePollMs : SharedWorker::idlePollMs);
            s.wakeUp.wait_for (lock, period, [&] { return s.stopRequested || s.woken || s.generation != generation; });
        }
    }
}

void SharedWorker::add (WorkSource& source)
{
    auto& s = state();
    const std::lock_guard<std::mutex> life (s.lifeMutex);
    {
        const std::lock_guard<std::mutex> lock (s.mutex);
        s.sources.push_back (&source);
        s.woken = true;
        if (s.thread.joinable())
        {
            s.wakeUp.notify_all();
            return;
        }
        s.stopRequested = false;
        ++s.generation;
        s.thread = std::thread (runWorker, s.generation);
        // Named before anyone can look: a host's thread list, and the tests, find it so.
        pthread_setname_np (s.thread.native_handle(), "zbqx-worker");
        s.workerId = s.thread.get_id();
    }
    s.wakeUp.notify_all();
}

void SharedWorker::remove (WorkSource& source)
{
    auto& s = state();
    const std::lock_guard<std::mutex> life (s.lifeMutex);
    std::unique_lock<std::mutex> lock (s.mutex);

    const auto found = std::find (s.sources.begin(), s.sources.end(), &source);
    if (found == s.sources.end())
        return;
    s.sources.erase (found);

    // The worker may be inside this source's work; from the worker itself (a host tearing an
    // instance down from a report) that work is the caller, which touches nothing after it.
    const bool onWorker = std::this_thread::get_id() == s.workerId;
    if (! onWorker)
        s.sourceDone.wait (lock, [&] { return s.running != &source; });

    if (! s.sources.empty() || ! s.thread.joinable())
        return;

    s.stopRequested = true;
    s.wakeUp.notify_all();
    s.workerId = std::thread::id();
    lock.unlock();

    if (onWorker)
        s.thread.detach();
    else
        s.thread.join();
}

void SharedWorker::wake()
{
    auto& s = state();
    {
        const std::lock_guard<std::mutex> lock (s.mutex);
        s.woken = true;
    }
    s.wakeUp.notify_all();
}
