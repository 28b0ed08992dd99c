// The process's one worker for every amp model, and the tube tables they share.

#include "MQXPreamp.h"
#include "SharedTubeTables.h"
#include "SharedWorker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <dirent.h>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

// A real-time model at 48 kHz, prepared, on the shared worker.
std::unique_ptr<MQXPreamp> makeModel (float oversampling = 0.0f)
{
    auto p = std::make_unique<MQXPreamp>();
    p->setSampleRate (48000.0f);
    p->setBlockSize (256, true);
    p->reset();
    p->setParameter (9, oversampling);
    p->applyAllParameters();
    p->setOffline (false);
    p->startWorker();
    return p;
}

template <typename Done>
bool waitFor (Done&& done)
{
    const auto end = Clock::now() + std::chrono::seconds (10);
    while (! done() && Clock::now() < end)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    return done();
}

// The process's threads that carry the worker's name.
std::vector<std::string> workerTasks()
{
    std::vector<std::string> found;
    if (DIR* dir = opendir ("/proc/self/task"))
    {
        while (const dirent* entry = readdir (dir))
        {
            if (entry->d_name[0] == '.')
                continue;
            std::ifstream comm (std::string ("/proc/self/task/") + entry->d_name + "/comm");
            std::string name;
            std::getline (comm, name);
            if (name == "zbqx-worker")
                found.emplace_back (entry->d_name);
        }
        closedir (dir);
    }
    return found;
}

// Voluntary and involuntary context switches of a thread so far: its wake-ups.
long contextSwitches (const std::string& task)
{
    std::ifstream status ("/proc/self/task/" + task + "/status");
    long total = 0;
    std::string line;
    while (std::getline (status, line))
        if (line.rfind ("voluntary_ctxt_switches:", 0) == 0 || line.rfind ("nonvoluntary_ctxt_switches:", 0) == 0)
            total += std::stol (line.substr (line.find (':') + 1));
    return total;
}
} // namespace

// Eight models' full pushes are all done, by one thread, which ends with the last model.
TEST (SharedWorker, OneThreadDoesEveryModelsWork)
{
    std::vector<std::unique_ptr<MQXPreamp>> models;
    for (int i = 0; i < 8; ++i)
        models.push_back (makeModel ((float) (i % 4) / 3.0f));

    for (auto& model : models)
        model->requestPush();

    EXPECT_EQ (workerTasks().size(), 1u);
    EXPECT_TRUE (waitFor ([&]
    {
        for (auto& model : models)
            if (model->hasPendingWork())
                return false;
        return true;
    })) << "some model's work was never done";

    models.clear();
    EXPECT_TRUE (workerTasks().empty()) << "the worker outlived the last model";
}

// A model goes (its own push still queued, or running on the worker) while another one's
// work is queued: the other's is done all the same, and nothing of the gone model is touched
// after it has gone (which AddressSanitizer checks in its tree).
TEST (SharedWorker, AModelGoesWhileWorkIsQueued)
{
    auto staying = makeModel();

    for (int round = 0; round < 12; ++round)
    {
        // 8x: the push warms the chain up for a while.
        auto going = makeModel (1.0f);
        going->requestPush();
        staying->requestPush();
        if (round % 3 == 1)
            std::this_thread::sleep_for (std::chrono::milliseconds (round));
        going.reset();

        ASSERT_TRUE (waitFor ([&] { return ! staying->hasPendingWork(); })) << "round " << round;
    }

    EXPECT_EQ (workerTasks().size(), 1u);
}

// A model going while the worker is inside its work waits for that work to end: the model's
// destructor does not return while the worker still runs its idle task.
TEST (SharedWorker, AModelGoesOnlyOnceTheWorkerHasLeftIt)
{
    std::atomic<bool> inside { false }, release { false }, destroyed { false }, destroyedWhileInside { false };

    // Not the last model: the worker goes on after this one.
    auto staying = makeModel();
    auto going = std::make_unique<MQXPreamp>();
    going->startWorker ([&]
    {
        if (release.load())
            return;
        inside.store (true);
        const auto end = Clock::now() + std::chrono::seconds (10);
        while (! release.load() && Clock::now() < end)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        destroyedWhileInside.store (destroyed.load());
    });
    ASSERT_TRUE (waitFor ([&] { return inside.load(); }));

    std::thread host ([&]
    {
        going.reset();
        destroyed.store (true);
    });

    // The host's thread has had every chance to return from the destructor, if it could.
    std::this_thread::sleep_for (std::chrono::milliseconds (200));
    release.store (true);
    host.join();

    EXPECT_TRUE (destroyed.load());
    EXPECT_FALSE (destroyedWhileInside.load()) << "the model went while the worker was inside its work";
}

// A host may tear an instance down from inside what the worker runs for it (a listener told
// of a program change): the model goes at once, and the worker goes on serving the others.
TEST (SharedWorker, AModelMayGoFromInsideItsOwnWork)
{
    auto staying = makeModel();
    std::atomic<bool> gone { false };

    auto* going = new MQXPreamp();
    going->startWorker ([&gone, going]
    {
        if (! gone.exchange (true))
            delete going;
    });

    ASSERT_TRUE (waitFor ([&] { return gone.load(); }));
    staying->requestPush();
    EXPECT_TRUE (waitFor ([&] { return ! staying->hasPendingWork(); })) << "the worker stopped with the model";
}

// With nothing to do and no block running, the worker sleeps: a few wake-ups a second at
// most, where a 2 ms poll would make 250 in half a second. It goes idle a little after the
// last activity, so the wake-ups are counted over successive half seconds until one is quiet.
TEST (SharedWorker, SleepsWhileThereIsNothingToDo)
{
    auto model = makeModel();
    ASSERT_TRUE (waitFor ([&] { return ! model->hasPendingWork(); }));

    const auto tasks = workerTasks();
    ASSERT_EQ (tasks.size(), 1u);

    constexpr long quiet = 25;
    long fewest = -1;
    for (int window = 0; window < 10 && (fewest < 0 || fewest > quiet); ++window)
    {
        const long before = contextSwitches (tasks[0]);
        std::this_thread::sleep_for (std::chrono::milliseconds (500));
        const long woken = contextSwitches (tasks[0]) - before;
        fewest = fewest < 0 ? woken : std::min (fewest, woken);
    }

    EXPECT_LE (fewest, quiet) << "wake-ups in the quietest half second";
}

// The tube tables are made once per process and shared; so are the corner grids of a tube
// at a class; both go with the last model that holds them.
TEST (SharedTubeTables, OneCopyPerProcessFreedWithTheLastModel)
{
    std::weak_ptr<const SharedTubeTables> tables = SharedTubeTables::acquire();
    EXPECT_TRUE (tables.expired()) << "nobody holds them, yet they stay";

    auto first = makeModel();
    tables = SharedTubeTables::acquire();
    ASSERT_FALSE (tables.expired()) << "the model holds no tables";

    // The Clean chain's first stage at 48 kHz, 1x (class 1): the grid it reads is the one the
    // tables hand out.
    std::weak_ptr<const double[]> grid = tables.lock()->getCorners (0, 0, 1, nullptr);
    EXPECT_FALSE (grid.expired()) << "the model reads a grid of its own";

    auto second = makeModel();
    EXPECT_EQ (SharedTubeTables::acquire().get(), tables.lock().get());

    first.reset();
    EXPECT_FALSE (tables.expired());
    EXPECT_FALSE (grid.expired()) << "the second model does not share the first one's grid";

    second.reset();
    EXPECT_TRUE (grid.expired());
    EXPECT_TRUE (tables.expired());
}
