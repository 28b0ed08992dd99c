/*
 * Checks that a GUI object built through AAX_CEffectGUIOnGUIThread sees every host call, its
 * construction and destruction included, on a separate thread rather than the test's. The fixture
 * installs a runner that hands each call to GuiThread, a worker that runs jobs in posting order
 * while the caller blocks until its own job has finished, and it registers RecordingGUI as the
 * creation routine. RecordingGUI writes each call's name and thread id into a ThreadLog reached
 * through a global. The test then checks both the threads and the order of the names. The globals
 * and registrations are set in SetUp and cleared in TearDown.
 */
#include "AAX_CEffectGUIOnGUIThread.h"
#include "AAX_CEffectGUI.h"
#include "AAX_CGUIThread.h"
#include "EffectTestDoubles.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

using namespace effect_tests;

namespace
{
// A GUI thread of its own: runs posted calls in order and lets the poster wait for each.
class GuiThread
{
public:
    GuiThread() : thread ([this] { loop(); }) {}

    ~GuiThread()
    {
        // An empty function is the stop marker: loop returns when it pops one, and since jobs run
        // in posting order, every job queued earlier still runs before join returns.
        post ({});
        thread.join();
    }

    // Blocks until call(context) has run on the worker. The job captures the local flag, mutex and
    // condition variable by reference, so the wait below must not return early. Calling this from
    // the worker itself would never return, because the job would queue behind the one that is
    // running.
    void runAndWait (void (*call) (void*), void* context)
    {
        std::mutex doneMutex;
        std::condition_variable doneSignal;
        bool done = false;

        post ([&] {
            call (context);
            // Setting done under the lock means the waiter either sees it in the predicate or is
            // already waiting when notify_one fires, so the wake cannot be lost.
            std::lock_guard<std::mutex> lock (doneMutex);
            done = true;
            doneSignal.notify_one();
        });

        std::unique_lock<std::mutex> lock (doneMutex);
        // The predicate covers spurious wakeups and a notify that came before the wait started.
        doneSignal.wait (lock, [&] { return done; });
    }

    std::thread::id id() const { return thread.get_id(); }

private:
    void post (std::function<void()> job)
    {
        std::lock_guard<std::mutex> lock (mutex);
        jobs.push_back (std::move (job));
        signal.notify_one();
    }

    // Each pass takes the front job under the lock and releases the lock before running it, so
    // posts from other threads, or from inside a job, never wait on a running job.
    void loop()
    {
        for (;;)
        {
            std::unique_lock<std::mutex> lock (mutex);
            signal.wait (lock, [this] { return ! jobs.empty(); });
            auto job = std::move (jobs.front());
            jobs.pop_front();
            lock.unlock();

            if (! job)
                return;

            job();
        }
    }

    std::mutex mutex;
    std::condition_variable signal;
    std::deque<std::function<void()>> jobs;
    // Declared last so that mutex, signal and jobs are already built when the constructor starts
    // the thread running loop.
    std::thread thread;
};

// The runner is a plain function pointer and carries no state, so it reaches the fixture's thread
// through this global; it is valid only between SetUp and TearDown.
GuiThread* activeGuiThread = nullptr;

void runOnTestGuiThread (void (*call) (void*), void* context) { activeGuiThread->runAndWait (call, context); }

// Records the thread of every call the framework's GUI object sees, its destruction included.
struct ThreadLog
{
    std::vector<std::pair<std::string, std::thread::id>> calls;
    void add (const char* what) { calls.emplace_back (what, std::this_thread::get_id()); }
};

ThreadLog* activeLog = nullptr;

class RecordingGUI : public AAX_CEffectGUI
{
public:
    RecordingGUI() { activeLog->add ("construct"); }
    ~RecordingGUI() override { activeLog->add ("destroy"); }

    // Matches the creation routine handed to SetPluginCreateProc; each object it returns logs
    // construct when built.
    static AAX_IEffectGUI* AAX_CALLBACK Create() { return new RecordingGUI(); }

    void CreateViewContents() override { activeLog->add ("contents"); }
    void CreateViewContainer() override { activeLog->add ("attach"); }
    void DeleteViewContainer() override { activeLog->add ("detach"); }

    // Reports a fixed size; the test expects the second of the two numbers in horz.
    AAX_Result GetViewSize (AAX_Point* size) const override
    {
        activeLog->add ("size");
        *size = { 530.0f, 650.0f };
        return AAX_SUCCESS;
    }
};

class GUIOnGUIThread : public EffectFixtureBase, public testing::Test
{
protected:
    void SetUp() override
    {
        // The globals are set before the runner and creation routine are installed, so any call
        // those trigger finds them in place; TearDown removes the registrations before clearing
        // the globals.
        activeGuiThread = &guiThread;
        activeLog = &log;
        AAX_CGUIThread::SetRunner (&runOnTestGuiThread);
        AAX_CEffectGUIOnGUIThread::SetPluginCreateProc (&RecordingGUI::Create);
        ASSERT_EQ (AAX_SUCCESS, effect->Initialize (&host));
    }

    void TearDown() override
    {
        AAX_CGUIThread::SetRunner (nullptr);
        AAX_CEffectGUIOnGUIThread::SetPluginCreateProc (nullptr);
        activeLog = nullptr;
        activeGuiThread = nullptr;
    }

    GuiThread guiThread;
    ThreadLog log;
    FakeViewContainer view;
};
} // namespace

TEST_F (GUIOnGUIThread, EveryHostCallRunsOnTheGuiThread)
{
    auto* wrapper = AAX_CEffectGUIOnGUIThread::Create();
    ASSERT_NE (nullptr, wrapper);

    void* gui = nullptr;
    ASSERT_EQ (ACF_OK, wrapper->QueryInterface (IID_IAAXEffectGUIV1, &gui));
    // Host calls go through the interface pointer from QueryInterface, not through the pointer
    // Create returned.
    auto* hostSide = static_cast<AAX_IACFEffectGUI*> (gui);

    EXPECT_EQ (AAX_SUCCESS, hostSide->Initialize (&host));
    EXPECT_EQ (AAX_SUCCESS, hostSide->SetViewContainer (&view));
    AAX_Point size { 0.0f, 0.0f };
    EXPECT_EQ (AAX_SUCCESS, hostSide->GetViewSize (&size));
    EXPECT_EQ (650.0f, size.horz);
    EXPECT_EQ (AAX_SUCCESS, hostSide->SetViewContainer (nullptr));
    // No second detach is expected from Uninitialize because the view was already removed.
    EXPECT_EQ (AAX_SUCCESS, hostSide->Uninitialize());
    // This single Release must end the object's life, since destroy has to appear in the log.
    hostSide->Release();

    std::vector<std::string> order;

    for (const auto& [what, thread] : log.calls)
    {
        order.push_back (what);
        // Each entry must match the worker's id and differ from the test's own thread.
        EXPECT_EQ (guiThread.id(), thread) << what << " ran on the host's thread";
        EXPECT_NE (std::this_thread::get_id(), thread);
    }

    // Construction comes first, and each later name follows the host call that causes it.
    EXPECT_EQ ((std::vector<std::string> { "construct", "contents", "attach", "size", "detach", "destroy" }),
               order);
}

TEST_F (GUIOnGUIThread, WithoutAPluginRoutineNothingIsCreated)
{
    // Without a registered routine there is nothing to create.
    AAX_CEffectGUIOnGUIThread::SetPluginCreateProc (nullptr);
    EXPECT_EQ (nullptr, AAX_CEffectGUIOnGUIThread::Create());
    // An empty log shows that no RecordingGUI was constructed.
    EXPECT_TRUE (log.calls.empty());
}
