/*
 * Two tests check the host layer under calls from several threads. In the first, four threads add
 * and release references on a CACFUnknown, and the global live-object count shows that exactly one
 * deletion happens, on the last release. In the second, a stack-held fake host answers for its
 * component factory, and that factory hands out a CountingServices object. A services object built
 * over this host is stored in sHostServices, and four threads then call AAX_CHostServices::Trace.
 * Every trace must be counted, and the services' reference count must return to its starting
 * value.
 */
#include "../aax/FakeAaxHost.h"

#include "AAX_CHostServices.h"
#include "AAX_UIDs.h"
#include "AAX_VHostServices.h"
#include "CACFUnknown.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace
{
// Host services whose trace only counts, so several threads may call it at once.
class CountingServices : public AAX_IACFHostServices
{
public:
    CountingServices() { refs.Answer (IID_IAAXHostServicesV1, static_cast<AAX_IACFHostServices*> (this)); }

    // It starts at 1 for the test's own hold. The trace test expects it back at 1 once the
    // services wrapper is deleted.
    std::atomic<int> refCount { 1 };
    // It is atomic, so traces arriving from several threads at once are counted exactly.
    std::atomic<int> traces { 0 };
    fakehost::Refs refs;

    ACFRESULT QueryInterface (const acfIID& iid, void** out) override { return refs.Query (iid, out); }
    acfUInt32 AddRef() override { return static_cast<acfUInt32> (++refCount); }
    // Release never deletes: the object lives on the test's stack.
    acfUInt32 Release() override { return static_cast<acfUInt32> (--refCount); }
    AAX_Result Assert (const char*, int32_t, const char*) override { return 0; }
    AAX_Result Trace (int32_t, const char*) override
    {
        ++traces;
        return 0;
    }
};

class Factory : public IACFComponentFactory
{
public:
    explicit Factory (CountingServices& s) : services (s)
    {
        refs.Answer (IID_IACFComponentFactory, static_cast<IACFComponentFactory*> (this));
    }

    CountingServices& services;
    fakehost::Refs refs;

    ACFRESULT QueryInterface (const acfIID& iid, void** out) override { return refs.Query (iid, out); }
    acfUInt32 AddRef() override { return static_cast<acfUInt32> (++refs.count); }
    acfUInt32 Release() override { return static_cast<acfUInt32> (--refs.count); }
    ACFRESULT CreateInstance (const acfCLSID&, IACFUnknown*, const acfIID& iid, void** out) override
    {
        *out = nullptr;
        // Only the host-services interface can be created. Any other interface leaves out null and
        // returns ACF_E_NOINTERFACE.
        if (! IsEqualInterfaceID (iid, IID_IAAXHostServicesV1))
            return ACF_E_NOINTERFACE;
        *out = static_cast<AAX_IACFHostServices*> (&services);
        // Each hand-out adds a reference. Deleting the services wrapper must release it again for
        // the final check to hold.
        ++services.refCount;
        return ACF_OK;
    }
};
} // namespace

// The host adds and releases references on several threads: the count stays exact and the
// last release, wherever it happens, deletes the object once.
TEST (HostLayerThreads, ReferenceCountingFromSeveralThreads)
{
    // Other objects may already be alive, so counts are compared relative to this baseline.
    const int32_t liveBefore = sLiveObjectCount.load();
    auto* object = new CACFUnknown();
    // This reference keeps the object alive while the threads run, so no thread's add-release pair
    // can bring the count to zero.
    object->InternalAddRef();

    constexpr int kThreads = 4, kRounds = 5000;
    std::vector<std::thread> threads;

    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back ([object] {
            for (int i = 0; i < kRounds; ++i)
            {
                object->InternalAddRef();
                object->InternalRelease();
            }
        });

    for (auto& thread : threads)
        thread.join();

    // The threads' pairs balance: the object is still the single extra live object.
    EXPECT_EQ (sLiveObjectCount.load(), liveBefore + 1);
    // The last release returns 0. The next check shows that it also deleted the object, exactly
    // once.
    EXPECT_EQ (object->InternalRelease(), 0u);
    EXPECT_EQ (sLiveObjectCount.load(), liveBefore);
}

// Traces from several threads each format into their own buffer and all reach the host.
TEST (HostLayerThreads, ConcurrentTraces)
{
    CountingServices services;
    Factory factory (services);
    fakehost::Refs hostRefs;
    hostRefs.Answer (IID_IACFComponentFactory, static_cast<IACFComponentFactory*> (&factory), &factory.refs);

    struct Host : IACFUnknown
    {
        fakehost::Refs* refs;
        ACFRESULT QueryInterface (const acfIID& iid, void** out) override { return refs->Query (iid, out); }
        // The host is a stack object, so its reference counting is constant.
        acfUInt32 AddRef() override { return 1; }
        acfUInt32 Release() override { return 1; }
    } host;
    host.refs = &hostRefs;

    // The services object built over the fake host is stored in sHostServices for the threads'
    // Trace calls.
    sHostServices.store (new AAX_VHostServices (&host));

    constexpr int kThreads = 4, kRounds = 2000;
    std::vector<std::thread> threads;

    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back ([t] {
            for (int i = 0; i < kRounds; ++i)
                AAX_CHostServices::Trace (1, "thread %d round %d", t, i);
        });

    for (auto& thread : threads)
        thread.join();

    // Exchanging to null unpublishes the services before they are deleted. The deletion should
    // release the reference the factory added.
    delete sHostServices.exchange (nullptr);
    // 4 threads × 2000 rounds = 8000 traces, none lost.
    EXPECT_EQ (services.traces.load(), kThreads * kRounds);
    EXPECT_EQ (services.refCount.load(), 1);
}
