/*
 * Checks that each AAX proxy class forwards every operation to the matching fake host operation,
 * gated on the interface version that operation needs. Each forwarding test fills a table of
 * OpCase rows and hands it to CheckTable, together with a Runner that builds fresh fake host
 * objects and a proxy over them. CheckTable runs every row twice: once with all versions offered,
 * and once with that row's version refused. The first run must log exactly the row's host
 * operation and return the fake host's answer; the second must log nothing and return the row's
 * fallback answer. Both runs also check that the proxy gave back the references it took, and
 * further tests cover argument passing, wrapped child objects, null inputs and description-host
 * lookups.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AAX_CString.h"
#include "AAX_IDescriptionHost.h"
#include "AAX_IFeatureInfo.h"
#include "AAX_IPageTable.h"
#include "AAX_IPropertyMap.h"
#include "AAX_VAutomationDelegate.h"
#include "AAX_VCollection.h"
#include "AAX_VComponentDescriptor.h"
#include "AAX_VController.h"
#include "AAX_VEffectDescriptor.h"
#include "AAX_VPageTable.h"
#include "AAX_VPropertyMap.h"
#include "AAX_VTransport.h"
#include "AAX_VViewContainer.h"
#include "FakeAaxHost.h"

// Every forwarding operation of every proxy: which host operation it reaches, on which
// interface version, and what it answers without calling anything when that version is missing.

namespace
{
using fakehost::kHostAnswer;

// One row of a forwarding table: a proxy operation, the host operation name it should log, and its
// version gate. call wraps the proxy method with throwaway arguments and widens its result to
// int64_t, so every proxy's table can share CheckTable.
template <typename Proxy>
struct OpCase
{
    const char* hostOp;     // host operation reached
    acfIID version;         // the version it needs
    int64_t missing;        // answer when that version is missing
    // Invoked on a freshly built proxy; its out-parameters are locals of the lambda whose contents
    // are never inspected, so only the returned code counts.
    std::function<int64_t (Proxy&)> call;
};

// Builds a proxy over host objects that lack `refused` (or nothing, for an all-zero ID), runs one
// operation and reports its answer and what the host saw.
struct Outcome
{
    // The result code the proxy returned, compared against kHostAnswer or the row's fallback
    // value.
    int64_t answer;
    // Host operation names logged in order during the run; a present version must yield exactly
    // one entry, a refused one none.
    std::vector<std::string> calls;
    // Whether the host objects' reference counts were where the runner expects once the proxy was
    // destroyed; each runner judges this in its own way.
    bool referencesReturned;
};

// Given null, the runner refuses nothing; given a version ID, the fake host objects refuse a query
// for it, so the proxy sees that version as absent. Each call builds new host objects, so the log
// and counts start empty.
template <typename Proxy>
using Runner = std::function<Outcome (const acfIID* refused, const OpCase<Proxy>&)>;

// Runs every row with no refusal and then with its own version refused, tagging failures with the
// host operation name. Rows that share a name, such as the two SendNotification overloads, are
// told apart only by their position in the table.
template <typename Proxy>
void CheckTable (const std::vector<OpCase<Proxy>>& table, const Runner<Proxy>& run)
{
    for (const auto& op : table)
    {
        // Present case: the proxy must call straight through, so the answer is the fake host's and
        // the log holds just this row's operation.
        const Outcome present = run (nullptr, op);
        EXPECT_EQ (present.answer, kHostAnswer) << op.hostOp;
        EXPECT_EQ (present.calls, std::vector<std::string> { op.hostOp }) << op.hostOp;
        EXPECT_TRUE (present.referencesReturned) << op.hostOp;

        // Refusing only op.version leaves other versions offered, so a version 2 row still has
        // version 1 available, yet it must log no host call at all.
        const Outcome missing = run (&op.version, op);
        EXPECT_EQ (missing.answer, op.missing) << op.hostOp << " without its version";
        EXPECT_TRUE (missing.calls.empty()) << op.hostOp << " without its version";
        // References must balance even when the query for the version failed.
        EXPECT_TRUE (missing.referencesReturned) << op.hostOp;
    }
}

// The two fallback codes a refused version can produce; each row's missing field picks one, and a
// few rows expect 0 instead.
constexpr int64_t kNull = -20004;
constexpr int64_t kUnimpl = -20009;

// Controller proxy, built from the controller's IUnknown, across versions 1 to 3. Meter, MIDI,
// latency and packet operations need version 1 and fall back to kNull; the later notification,
// host-name and platform queries fall back to kUnimpl.
TEST (ProxyForwardingTest, Controller)
{
    const auto v1 = IID_IAAXControllerV1, v2 = IID_IAAXControllerV2, v3 = IID_IAAXControllerV3;
    // Shared by the rows that fill a string, which capture it by reference; it outlives every call
    // because CheckTable runs inside this test.
    AAX_CString text;
    std::vector<OpCase<AAX_VController>> table {
        { "GetEffectID", v1, kNull, [&] (AAX_VController& c) { return c.GetEffectID (&text); } },
        { "GetSampleRate", v1, kNull, [] (AAX_VController& c) { AAX_CSampleRate r; return c.GetSampleRate (&r); } },
        { "GetInputStemFormat", v1, kNull, [] (AAX_VController& c) { AAX_EStemFormat f; return c.GetInputStemFormat (&f); } },
        { "GetOutputStemFormat", v1, kNull, [] (AAX_VController& c) { AAX_EStemFormat f; return c.GetOutputStemFormat (&f); } },
        { "GetSignalLatency", v1, kNull, [] (AAX_VController& c) { int32_t n; return c.GetSignalLatency (&n); } },
        { "GetCycleCount", v1, kNull, [] (AAX_VController& c) { AAX_CPropertyValue v; return c.GetCycleCount (AAX_eProperty_NoID, &v); } },
        { "GetTODLocation", v1, kNull, [] (AAX_VController& c) { AAX_CTimeOfDay t; return c.GetTODLocation (&t); } },
        { "SetSignalLatency", v1, kNull, [] (AAX_VController& c) { return c.SetSignalLatency (64); } },
        { "SetCycleCount", v1, kNull, [] (AAX_VController& c) { return c.SetCycleCount (nullptr, nullptr, 0); } },
        { "PostPacket", v1, kNull, [] (AAX_VController& c) { float x = 1; return c.PostPacket (3, &x, 4); } },
        { "SendNotification", v2, kUnimpl, [] (AAX_VController& c) { return c.SendNotification (7); } },
        { "SendNotification", v2, kUnimpl, [] (AAX_VController& c) { return c.SendNotification (7, nullptr, 0); } },
        { "GetCurrentMeterValue", v1, kNull, [] (AAX_VController& c) { float v; return c.GetCurrentMeterValue (1, &v); } },
        { "GetMeterPeakValue", v1, kNull, [] (AAX_VController& c) { float v; return c.GetMeterPeakValue (1, &v); } },
        { "ClearMeterPeakValue", v1, kNull, [] (AAX_VController& c) { return c.ClearMeterPeakValue (1); } },
        { "GetMeterCount", v1, kNull, [] (AAX_VController& c) { uint32_t n; return c.GetMeterCount (&n); } },
        { "GetMeterClipped", v1, kNull, [] (AAX_VController& c) { AAX_CBoolean b; return c.GetMeterClipped (1, &b); } },
        { "ClearMeterClipped", v1, kNull, [] (AAX_VController& c) { return c.ClearMeterClipped (1); } },
        { "GetNextMIDIPacket", v1, kNull, [] (AAX_VController& c) { AAX_CFieldIndex f; return c.GetNextMIDIPacket (&f, nullptr); } },
        { "GetHybridSignalLatency", v2, kUnimpl, [] (AAX_VController& c) { int32_t n; return c.GetHybridSignalLatency (&n); } },
        { "GetCurrentAutomationTimestamp", v2, kUnimpl,
          [] (AAX_VController& c) { AAX_CTransportCounter t = 5; return c.GetCurrentAutomationTimestamp (&t); } },
        { "GetHostName", v2, kUnimpl, [&] (AAX_VController& c) { return c.GetHostName (&text); } },
        { "GetPlugInTargetPlatform", v3, kUnimpl, [] (AAX_VController& c) { AAX_CTargetPlatform p; return c.GetPlugInTargetPlatform (&p); } },
        { "GetIsAudioSuite", v3, kUnimpl, [] (AAX_VController& c) { AAX_CBoolean b; return c.GetIsAudioSuite (&b); } },
    };

    // Each run builds its own log and controller, so calls from an earlier row or run cannot leak
    // into this outcome.
    CheckTable<AAX_VController> (table, [] (const acfIID* refused, const OpCase<AAX_VController>& op) {
        fakehost::Log log;
        fakehost::Controller controller (log);
        if (refused != nullptr)
            controller.refs.Refuse (*refused);

        int64_t answer;
        {
            // The proxy lives only in this block, so its destructor has released what it acquired
            // before the reference count is read below.
            AAX_VController proxy (controller.Unknown());
            answer = op.call (proxy);
        }
        // A count of 1 after the proxy is gone is the balanced state for the controller.
        return Outcome { answer, log.calls, controller.refs.count == 1 };
    });
}

// Without version 2 the timestamp query must still reset its out-parameter: 12345 goes in, the
// call answers kUnimpl's value and leaves 0.
TEST (ProxyForwardingTest, ControllerClearsTheTimestampWithoutVersion2)
{
    fakehost::Log log;
    fakehost::Controller controller (log);
    controller.refs.Refuse (IID_IAAXControllerV2);
    AAX_VController proxy (controller.Unknown());

    AAX_CTransportCounter timestamp = 12345;
    EXPECT_EQ (proxy.GetCurrentAutomationTimestamp (&timestamp), -20009);
    EXPECT_EQ (timestamp, 0);
}

// The one-argument SendNotification must reach the host as a notification with null data and size
// 0. The two-argument form must pass the caller's pointer and size through.
TEST (ProxyForwardingTest, ControllerPassesTheNotificationArguments)
{
    fakehost::Log log;
    fakehost::Controller controller (log);
    AAX_VController proxy (controller.Unknown());

    const int data = 5;
    proxy.SendNotification (11);
    proxy.SendNotification (12, &data, sizeof (data));
    ASSERT_EQ (controller.notifications.size(), 2u);
    EXPECT_EQ (controller.notifications[0].type, 11u);
    EXPECT_EQ (controller.notifications[0].data, nullptr);
    EXPECT_EQ (controller.notifications[0].size, 0u);
    // Comparing addresses shows the pointer arrives unchanged; the recorded size is sizeof(int).
    EXPECT_EQ (controller.notifications[1].data, &data);
    EXPECT_EQ (controller.notifications[1].size, sizeof (data));
}

// Page-table copies depend on the host's component factory, which the controller here hands out
// when queried. A copy is returned wrapped only when the controller's fill succeeded.
TEST (ProxyForwardingTest, ControllerPageTablesComeFromTheFactoryAndAreWrappedOnSuccess)
{
    // Like OpCase, but returning the created table, since these operations answer with an object
    // instead of a code.
    struct Case
    {
        const char* hostOp;
        acfIID version;
        std::function<AAX_IPageTable* (AAX_VController&)> call;
    };
    // The first two copies need page-table controller version 1; the file-based two need version
    // 2.
    const std::vector<Case> cases {
        { "CopyTableForEffect", IID_IAAXPageTableControllerV1, [] (AAX_VController& c) { return c.CreateTableCopyForEffect (1, 2, 3, 4, 5); } },
        { "CopyTableOfLayoutForEffect", IID_IAAXPageTableControllerV1,
          [] (AAX_VController& c) { return c.CreateTableCopyForLayout ("e", "l", 4, 5); } },
        { "CopyTableForEffectFromFile", IID_IAAXPageTableControllerV2,
          [] (AAX_VController& c) { return c.CreateTableCopyForEffectFromFile ("p", AAX_eTextEncoding_UTF8, 1, 2, 3, 4, 5); } },
        { "CopyTableOfLayoutFromFile", IID_IAAXPageTableControllerV2,
          [] (AAX_VController& c) { return c.CreateTableCopyForLayoutFromFile ("p", AAX_eTextEncoding_UTF8, "l", 4, 5); } },
    };

    // Each case gets a fresh host, so the log and all reference counts start clean.
    for (const auto& c : cases)
    {
        fakehost::Host host;
        fakehost::Controller controller (host.log);
        // When the controller is queried for the component factory, it answers with the host's
        // factory and counts references on the factory's own counter.
        controller.refs.Answer (IID_IACFComponentFactory, static_cast<IACFComponentFactory*> (&host.factory), &host.factory.refs);

        {
            AAX_VController proxy (controller.Unknown());
            // The caller owns the returned table. Deleting it at block end must release the host
            // page table, or the reference check after the block fails.
            std::unique_ptr<AAX_IPageTable> table (c.call (proxy));
            ASSERT_NE (table, nullptr) << c.hostOp;
            EXPECT_TRUE (host.log.Contains (c.hostOp));

            // The wrapped table reaches the host's page table.
            host.log.Clear();
            // Clear on the wrapper must log only the host page table's Clear, showing that the
            // wrapper sits over the host object.
            EXPECT_EQ (table->Clear(), kHostAnswer);
            EXPECT_EQ (host.log.calls, std::vector<std::string> { "Clear" });

            // A nonzero copy answer makes the host's fill fail. The proxy must then return null
            // rather than an unfilled table, and the reference check below shows nothing it
            // created is left held.
            controller.copyAnswer = -1;
            EXPECT_EQ (c.call (proxy), nullptr) << c.hostOp << ": the host failed to fill it";
        }
        // Covers the factory, the tables it made and the one that failed to fill.
        EXPECT_TRUE (host.AllReferencesReturned()) << c.hostOp;
        EXPECT_EQ (controller.refs.count, 1);

        // A second controller that lacks the case's version but still offers the factory, showing
        // that the version gate comes before anything is created.
        fakehost::Controller older (host.log);
        older.refs.Refuse (c.version);
        older.refs.Answer (IID_IACFComponentFactory, static_cast<IACFComponentFactory*> (&host.factory), &host.factory.refs);
        {
            AAX_VController proxy (older.Unknown());
            host.log.Clear();
            // The log stays empty: neither the factory nor the controller is called.
            EXPECT_EQ (c.call (proxy), nullptr) << c.hostOp << " without its version";
            EXPECT_TRUE (host.log.calls.empty());
        }
        EXPECT_TRUE (host.AllReferencesReturned());
    }
}

// Transport proxy, built over the fake transport object itself rather than an IUnknown. Version 1
// operations fall back to kNull; the selection, time-code, feet-frames, metronome and HD time-code
// queries fall back to kUnimpl.
TEST (ProxyForwardingTest, Transport)
{
    const auto v1 = IID_IAAXTransportV1, v2 = IID_IAAXTransportV2, v3 = IID_IAAXTransportV3;
    std::vector<OpCase<AAX_VTransport>> table {
        { "GetCurrentTempo", v1, kNull, [] (AAX_VTransport& t) { double b; return t.GetCurrentTempo (&b); } },
        { "GetCurrentMeter", v1, kNull, [] (AAX_VTransport& t) { int32_t n, d; return t.GetCurrentMeter (&n, &d); } },
        { "IsTransportPlaying", v1, kNull, [] (AAX_VTransport& t) { bool p; return t.IsTransportPlaying (&p); } },
        { "GetCurrentTickPosition", v1, kNull, [] (AAX_VTransport& t) { int64_t x; return t.GetCurrentTickPosition (&x); } },
        { "GetCurrentLoopPosition", v1, kNull,
          [] (AAX_VTransport& t) { bool l; int64_t a, b; return t.GetCurrentLoopPosition (&l, &a, &b); } },
        { "GetCurrentNativeSampleLocation", v1, kNull,
          [] (AAX_VTransport& t) { int64_t x; return t.GetCurrentNativeSampleLocation (&x); } },
        { "GetCustomTickPosition", v1, kNull, [] (AAX_VTransport& t) { int64_t x; return t.GetCustomTickPosition (&x, 9); } },
        { "GetBarBeatPosition", v1, kNull,
          [] (AAX_VTransport& t) { int32_t a, b; int64_t c; return t.GetBarBeatPosition (&a, &b, &c, 9); } },
        { "GetTicksPerQuarter", v1, kNull, [] (AAX_VTransport& t) { uint32_t x; return t.GetTicksPerQuarter (&x); } },
        { "GetCurrentTicksPerBeat", v1, kNull, [] (AAX_VTransport& t) { uint32_t x; return t.GetCurrentTicksPerBeat (&x); } },
        { "GetTimelineSelectionStartPosition", v2, kUnimpl,
          [] (AAX_VTransport& t) { int64_t x; return t.GetTimelineSelectionStartPosition (&x); } },
        { "GetTimeCodeInfo", v2, kUnimpl, [] (AAX_VTransport& t) { AAX_EFrameRate r; int32_t o; return t.GetTimeCodeInfo (&r, &o); } },
        { "GetFeetFramesInfo", v2, kUnimpl,
          [] (AAX_VTransport& t) { AAX_EFeetFramesRate r; int64_t o; return t.GetFeetFramesInfo (&r, &o); } },
        { "IsMetronomeEnabled", v2, kUnimpl, [] (AAX_VTransport& t) { int32_t x; return t.IsMetronomeEnabled (&x); } },
        { "GetHDTimeCodeInfo", v3, kUnimpl,
          [] (AAX_VTransport& t) { AAX_EFrameRate r; int64_t o; return t.GetHDTimeCodeInfo (&r, &o); } },
    };

    CheckTable<AAX_VTransport> (table, [] (const acfIID* refused, const OpCase<AAX_VTransport>& op) {
        fakehost::Log log;
        fakehost::Transport transport (log);
        if (refused != nullptr)
            transport.refs.Refuse (*refused);

        int64_t answer;
        {
            AAX_VTransport proxy (&transport);
            answer = op.call (proxy);
        }
        // As with the controller, a count of 1 after the proxy is destroyed is the balanced state.
        return Outcome { answer, log.calls, transport.refs.count == 1 };
    });
}

// The automation delegate proxy has a single version, so every row is gated on version 1 and falls
// back to kNull.
TEST (ProxyForwardingTest, AutomationDelegate)
{
    const auto v1 = IID_IAAXAutomationDelegateV1;
    std::vector<OpCase<AAX_VAutomationDelegate>> table {
        { "RegisterParameter", v1, kNull, [] (AAX_VAutomationDelegate& a) { return a.RegisterParameter ("p"); } },
        { "UnregisterParameter", v1, kNull, [] (AAX_VAutomationDelegate& a) { return a.UnregisterParameter ("p"); } },
        { "PostSetValueRequest", v1, kNull, [] (AAX_VAutomationDelegate& a) { return a.PostSetValueRequest ("p", 0.5); } },
        { "PostCurrentValue", v1, kNull, [] (AAX_VAutomationDelegate& a) { return a.PostCurrentValue ("p", 0.5); } },
        { "PostTouchRequest", v1, kNull, [] (AAX_VAutomationDelegate& a) { return a.PostTouchRequest ("p"); } },
        { "PostReleaseRequest", v1, kNull, [] (AAX_VAutomationDelegate& a) { return a.PostReleaseRequest ("p"); } },
        { "GetTouchState", v1, kNull, [] (AAX_VAutomationDelegate& a) { AAX_CBoolean b; return a.GetTouchState ("p", &b); } },
    };

    CheckTable<AAX_VAutomationDelegate> (table, [] (const acfIID* refused, const OpCase<AAX_VAutomationDelegate>& op) {
        fakehost::Log log;
        fakehost::AutomationDelegate delegate (log);
        if (refused != nullptr)
            delegate.refs.Refuse (*refused);

        int64_t answer;
        {
            AAX_VAutomationDelegate proxy (&delegate);
            answer = op.call (proxy);
        }
        return Outcome { answer, log.calls, delegate.refs.count == 1 };
    });

    // A delegate built over null has no interface at all and answers kNull's value for a post,
    // without reaching any host.
    AAX_VAutomationDelegate empty (nullptr);
    EXPECT_EQ (empty.PostCurrentValue ("p", 0.5), -20004);
}

// Page-table proxy; unlike most proxies here, even its version 1 operations fall back to kUnimpl
// when that version is refused.
TEST (ProxyForwardingTest, PageTable)
{
    const auto v1 = IID_IAAXPageTableV1, v2 = IID_IAAXPageTableV2;
    AAX_CString text;
    // Page-table out-parameters are taken by reference, so the rows hand in locals and the shared
    // string rather than pointers.
    std::vector<OpCase<AAX_VPageTable>> table {
        { "Clear", v1, kUnimpl, [] (AAX_VPageTable& p) { return p.Clear(); } },
        { "Empty", v1, kUnimpl, [] (AAX_VPageTable& p) { AAX_CBoolean b; return p.Empty (b); } },
        { "GetNumPages", v1, kUnimpl, [] (AAX_VPageTable& p) { int32_t n; return p.GetNumPages (n); } },
        { "InsertPage", v1, kUnimpl, [] (AAX_VPageTable& p) { return p.InsertPage (1); } },
        { "RemovePage", v1, kUnimpl, [] (AAX_VPageTable& p) { return p.RemovePage (1); } },
        { "GetNumMappedParameterIDs", v1, kUnimpl, [] (AAX_VPageTable& p) { int32_t n; return p.GetNumMappedParameterIDs (1, n); } },
        { "ClearMappedParameter", v1, kUnimpl, [] (AAX_VPageTable& p) { return p.ClearMappedParameter (1, 2); } },
        { "GetMappedParameterID", v1, kUnimpl, [&] (AAX_VPageTable& p) { return p.GetMappedParameterID (1, 2, text); } },
        { "MapParameterID", v1, kUnimpl, [] (AAX_VPageTable& p) { return p.MapParameterID ("p", 1, 2); } },
        { "GetNumParametersWithNameVariations", v2, kUnimpl,
          [] (AAX_VPageTable& p) { int32_t n; return p.GetNumParametersWithNameVariations (n); } },
        { "GetNameVariationParameterIDAtIndex", v2, kUnimpl,
          [&] (AAX_VPageTable& p) { return p.GetNameVariationParameterIDAtIndex (1, text); } },
        { "GetNumNameVariationsForParameter", v2, kUnimpl,
          [] (AAX_VPageTable& p) { int32_t n; return p.GetNumNameVariationsForParameter ("p", n); } },
        { "GetParameterNameVariationAtIndex", v2, kUnimpl,
          [&] (AAX_VPageTable& p) { int32_t n; return p.GetParameterNameVariationAtIndex ("p", 1, text, n); } },
        { "GetParameterNameVariationOfLength", v2, kUnimpl,
          [&] (AAX_VPageTable& p) { return p.GetParameterNameVariationOfLength ("p", 4, text); } },
        { "ClearParameterNameVariations", v2, kUnimpl, [] (AAX_VPageTable& p) { return p.ClearParameterNameVariations(); } },
        { "ClearNameVariationsForParameter", v2, kUnimpl,
          [] (AAX_VPageTable& p) { return p.ClearNameVariationsForParameter ("p"); } },
        { "SetParameterNameVariation", v2, kUnimpl,
          [&] (AAX_VPageTable& p) { return p.SetParameterNameVariation ("p", text, 4); } },
    };

    CheckTable<AAX_VPageTable> (table, [] (const acfIID* refused, const OpCase<AAX_VPageTable>& op) {
        fakehost::Log log;
        fakehost::PageTable pageTable (log);
        if (refused != nullptr)
            pageTable.refs.Refuse (*refused);

        int64_t answer;
        {
            AAX_VPageTable proxy (&pageTable);
            answer = op.call (proxy);
        }
        return Outcome { answer, log.calls, pageTable.refs.count == 1 };
    });
}

// View-container proxy: modifier queries and single-parameter mouse events need version 1, and the
// multiple-parameter events need version 2. SetViewSize answers 0 rather than an error code when
// version 1 is refused.
TEST (ProxyForwardingTest, ViewContainer)
{
    const auto v1 = IID_IAAXViewContainerV1, v2 = IID_IAAXViewContainerV2;
    // Two parameter IDs captured by reference for the multiple-parameter rows, which pass a count
    // of 2 matching this array.
    AAX_CParamID ids[] = { "a", "b" };
    std::vector<OpCase<AAX_VViewContainer>> table {
        { "GetModifiers", v1, kUnimpl, [] (AAX_VViewContainer& v) { uint32_t m; return v.GetModifiers (&m); } },
        { "SetViewSize", v1, 0, [] (AAX_VViewContainer& v) { AAX_Point p { 1, 2 }; return v.SetViewSize (p); } },
        { "HandleParameterMouseDown", v1, kUnimpl, [] (AAX_VViewContainer& v) { return v.HandleParameterMouseDown ("a", 0); } },
        { "HandleParameterMouseDrag", v1, kUnimpl, [] (AAX_VViewContainer& v) { return v.HandleParameterMouseDrag ("a", 0); } },
        { "HandleParameterMouseUp", v1, kUnimpl, [] (AAX_VViewContainer& v) { return v.HandleParameterMouseUp ("a", 0); } },
        { "HandleMultipleParametersMouseDown", v2, kUnimpl,
          [&] (AAX_VViewContainer& v) { return v.HandleMultipleParametersMouseDown (ids, 2, 0); } },
        { "HandleMultipleParametersMouseDrag", v2, kUnimpl,
          [&] (AAX_VViewContainer& v) { return v.HandleMultipleParametersMouseDrag (ids, 2, 0); } },
        { "HandleMultipleParametersMouseUp", v2, kUnimpl,
          [&] (AAX_VViewContainer& v) { return v.HandleMultipleParametersMouseUp (ids, 2, 0); } },
    };

    // The view-container proxy gives its interfaces up without releasing them, so the host's
    // count stays raised by the versions it handed out.
    CheckTable<AAX_VViewContainer> (table, [] (const acfIID* refused, const OpCase<AAX_VViewContainer>& op) {
        fakehost::Log log;
        fakehost::ViewContainer container (log);
        if (refused != nullptr)
            container.refs.Refuse (*refused);

        int64_t answer;
        {
            AAX_VViewContainer proxy (&container);
            answer = op.call (proxy);
        }
        // Traced: with nothing refused both versions are handed out and held, so the count must be
        // 1 + 2 = 3; with one version refused only the other is held, so it must be 2.
        const int handedOut = refused != nullptr ? 1 : 2;
        return Outcome { answer, log.calls, container.refs.count == 1 + handedOut };
    });
}

// Over a container the proxy reports the HWND type and the container's own address. Over null it
// reports type 0 and a null handle, and SetViewSize answers 0.
TEST (ProxyForwardingTest, ViewContainerTypeAndHandle)
{
    fakehost::Log log;
    fakehost::ViewContainer container (log);
    {
        AAX_VViewContainer proxy (&container);
        EXPECT_EQ (proxy.GetType(), AAX_eViewContainer_Type_HWND);
        EXPECT_EQ (proxy.GetPtr(), static_cast<void*> (&container));
    }

    AAX_VViewContainer empty (nullptr);
    EXPECT_EQ (empty.GetType(), 0);
    EXPECT_EQ (empty.GetPtr(), nullptr);
    AAX_Point size { 10, 20 };
    EXPECT_EQ (empty.SetViewSize (size), 0);
}

// Effect descriptor proxy built over the fake host; the descriptor it forwards to is the one held
// by the host's factory, so refusals are set on that object.
TEST (ProxyForwardingTest, EffectDescriptor)
{
    const auto v1 = IID_IAAXEffectDescriptorV1, v2 = IID_IAAXEffectDescriptorV2;
    std::vector<OpCase<AAX_VEffectDescriptor>> table {
        { "AddName", v1, kNull, [] (AAX_VEffectDescriptor& d) { return d.AddName ("n"); } },
        { "AddCategory", v1, kNull, [] (AAX_VEffectDescriptor& d) { return d.AddCategory (64); } },
        { "AddCategoryBypassParameter", v1, kNull, [] (AAX_VEffectDescriptor& d) { return d.AddCategoryBypassParameter (64, "p"); } },
        { "AddProcPtr", v1, kNull, [] (AAX_VEffectDescriptor& d) { return d.AddProcPtr (nullptr, 1); } },
        { "SetProperties", v1, kNull, [] (AAX_VEffectDescriptor& d) { return d.SetProperties (nullptr); } },
        { "AddResourceInfo", v1, kNull, [] (AAX_VEffectDescriptor& d) { return d.AddResourceInfo (AAX_eResourceType_PageTable, "x"); } },
        { "AddMeterDescription", v1, kNull, [] (AAX_VEffectDescriptor& d) { return d.AddMeterDescription (1, "m", nullptr); } },
        { "AddControlMIDINode", v2, kUnimpl,
          [] (AAX_VEffectDescriptor& d) { return d.AddControlMIDINode (1, AAX_eMIDINodeType_Global, "m", 1); } },
        { "AddComponent", v1, kNull, [] (AAX_VEffectDescriptor& d) { return d.AddComponent (nullptr); } },
    };

    CheckTable<AAX_VEffectDescriptor> (table, [] (const acfIID* refused, const OpCase<AAX_VEffectDescriptor>& op) {
        fakehost::Host host;
        if (refused != nullptr)
            host.factory.effectDescriptor.refs.Refuse (*refused);

        int64_t answer;
        {
            AAX_VEffectDescriptor proxy (&host);
            answer = op.call (proxy);
        }
        // Checks every fake object the host owns, since the forwarded-to descriptor lives inside
        // the host's factory.
        return Outcome { answer, host.log.calls, host.AllReferencesReturned() };
    });
}

// Children made by the effect descriptor must reach the host as their host-side interfaces: the
// component as the factory's component descriptor, and the property map as its own IUnknown each
// time it is passed.
TEST (ProxyForwardingTest, EffectDescriptorHandsTheHostItsChildrensInterfaces)
{
    fakehost::Host host;
    {
        AAX_VEffectDescriptor descriptor (&host);
        // The test does not delete these children; the reference check after the block passes only
        // if the descriptor's own teardown releases them.
        AAX_IComponentDescriptor* const component = descriptor.NewComponentDescriptor();
        AAX_IPropertyMap* const map = descriptor.NewPropertyMap();
        ASSERT_NE (component, nullptr);
        ASSERT_NE (map, nullptr);

        descriptor.AddComponent (component);
        descriptor.SetProperties (map);
        // The same map goes to both SetProperties and AddMeterDescription, so it is recorded
        // twice, which the size of 2 below counts.
        descriptor.AddMeterDescription (1, "m", map);

        const auto& effect = host.factory.effectDescriptor;
        EXPECT_EQ (effect.components, std::vector<IACFUnknown*> { static_cast<AAX_IACFComponentDescriptor*> (&host.factory.componentDescriptor) });
        ASSERT_EQ (effect.maps.size(), 2u);
        EXPECT_EQ (effect.maps[0], map->GetIUnknown());
        EXPECT_EQ (effect.maps[1], map->GetIUnknown());
    }
    EXPECT_TRUE (host.AllReferencesReturned());
}

// Component descriptor proxy across versions 1 to 3. The temporary-data row needs version 2 and
// falls back to kUnimpl, while AddProcessProc needs version 3 yet falls back to kNull.
TEST (ProxyForwardingTest, ComponentDescriptor)
{
    const auto v1 = IID_IAAXComponentDescriptorV1, v2 = IID_IAAXComponentDescriptorV2, v3 = IID_IAAXComponentDescriptorV3;
    // Two meter IDs whose count, 2, is passed alongside them in the AddMeters row.
    const AAX_CTypeID meters[] = { 1, 2 };
    std::vector<OpCase<AAX_VComponentDescriptor>> table {
        { "Clear", v1, kNull, [] (AAX_VComponentDescriptor& d) { return d.Clear(); } },
        { "AddAudioIn", v1, kNull, [] (AAX_VComponentDescriptor& d) { return d.AddAudioIn (0); } },
        { "AddAudioOut", v1, kNull, [] (AAX_VComponentDescriptor& d) { return d.AddAudioOut (1); } },
        { "AddAudioBufferLength", v1, kNull, [] (AAX_VComponentDescriptor& d) { return d.AddAudioBufferLength (2); } },
        { "AddSampleRate", v1, kNull, [] (AAX_VComponentDescriptor& d) { return d.AddSampleRate (2); } },
        { "AddClock", v1, kNull, [] (AAX_VComponentDescriptor& d) { return d.AddClock (2); } },
        { "AddSideChainIn", v1, kNull, [] (AAX_VComponentDescriptor& d) { return d.AddSideChainIn (2); } },
        { "AddDataInPort", v1, kNull, [] (AAX_VComponentDescriptor& d) { return d.AddDataInPort (3, 4); } },
        { "AddAuxOutputStem", v1, kNull, [] (AAX_VComponentDescriptor& d) { return d.AddAuxOutputStem (0, AAX_eStemFormat_Stereo, "aux"); } },
        { "AddPrivateData", v1, kNull, [] (AAX_VComponentDescriptor& d) { return d.AddPrivateData (4, 8); } },
        { "AddTemporaryData", v2, kUnimpl, [] (AAX_VComponentDescriptor& d) { return d.AddTemporaryData (4, 8); } },
        { "AddDmaInstance", v1, kNull, [] (AAX_VComponentDescriptor& d) { return d.AddDmaInstance (4, 1); } },
        { "AddMeters", v1, kNull, [&] (AAX_VComponentDescriptor& d) { return d.AddMeters (6, meters, 2); } },
        { "AddMIDINode", v1, kNull, [] (AAX_VComponentDescriptor& d) { return d.AddMIDINode (5, AAX_eMIDINodeType_LocalInput, "m", 1); } },
        { "AddReservedField", v1, kNull, [] (AAX_VComponentDescriptor& d) { return d.AddReservedField (5, 1); } },
        { "AddProcessProc", v3, kNull, [] (AAX_VComponentDescriptor& d) { return d.AddProcessProc (nullptr); } },
    };

    CheckTable<AAX_VComponentDescriptor> (table, [] (const acfIID* refused, const OpCase<AAX_VComponentDescriptor>& op) {
        fakehost::Host host;
        if (refused != nullptr)
            host.factory.componentDescriptor.refs.Refuse (*refused);

        int64_t answer;
        {
            AAX_VComponentDescriptor proxy (&host);
            answer = op.call (proxy);
        }
        return Outcome { answer, host.log.calls, host.AllReferencesReturned() };
    });
}

// The native and TI process routines have no table rows; without version 1 each answers kNull's
// value and logs nothing.
TEST (ProxyForwardingTest, ProcessRoutinesWithoutVersion1AnswerMinus20004)
{
    fakehost::Host host;
    host.factory.componentDescriptor.refs.Refuse (IID_IAAXComponentDescriptorV1);
    {
        AAX_VComponentDescriptor proxy (&host);
        // Clears anything logged while the proxy was built, so only these two calls are judged.
        host.log.Clear();
        EXPECT_EQ (proxy.AddProcessProc_Native (nullptr), -20004);
        EXPECT_EQ (proxy.AddProcessProc_TI ("dll", "proc"), -20004);
        EXPECT_TRUE (host.log.calls.empty());
    }
    EXPECT_TRUE (host.AllReferencesReturned());
}

// The collection proxy has a single version. AddEffect's row builds its descriptor with
// NewDescriptor on the same proxy, so a non-null descriptor is what reaches the version check.
TEST (ProxyForwardingTest, Collection)
{
    const auto v1 = IID_IAAXCollectionV1;
    std::vector<OpCase<AAX_VCollection>> table {
        { "SetManufacturerName", v1, kNull, [] (AAX_VCollection& c) { return c.SetManufacturerName ("m"); } },
        { "AddPackageName", v1, kNull, [] (AAX_VCollection& c) { return c.AddPackageName ("p"); } },
        { "SetPackageVersion", v1, kNull, [] (AAX_VCollection& c) { return c.SetPackageVersion (1); } },
        { "SetProperties", v1, kNull, [] (AAX_VCollection& c) { return c.SetProperties (nullptr); } },
        { "AddEffect", v1, kNull, [] (AAX_VCollection& c) { return c.AddEffect ("e", c.NewDescriptor()); } },
    };

    CheckTable<AAX_VCollection> (table, [] (const acfIID* refused, const OpCase<AAX_VCollection>& op) {
        fakehost::Host host;
        if (refused != nullptr)
            host.factory.collection.refs.Refuse (*refused);

        int64_t answer;
        {
            AAX_VCollection proxy (&host);
            answer = op.call (proxy);
        }
        return Outcome { answer, host.log.calls, host.AllReferencesReturned() };
    });
}

// A null descriptor is turned away with kNull's value before any host call.
TEST (ProxyForwardingTest, CollectionRefusesANullDescriptor)
{
    fakehost::Host host;
    {
        AAX_VCollection collection (&host);
        EXPECT_EQ (collection.AddEffect ("e", nullptr), -20004);
        EXPECT_TRUE (host.log.calls.empty());
    }
    EXPECT_TRUE (host.AllReferencesReturned());
}

// DescriptionHost is null unless the host offers one, and its const and non-const overloads agree.
// HostDefinition returns the host's own definition object either way.
TEST (ProxyForwardingTest, CollectionDescriptionHostOnlyWhenTheHostOffersOne)
{
    {
        fakehost::Host host;
        AAX_VCollection collection (&host);
        EXPECT_EQ (collection.DescriptionHost(), nullptr);
        EXPECT_EQ (static_cast<const AAX_VCollection&> (collection).DescriptionHost(), nullptr);
        EXPECT_EQ (collection.HostDefinition(), &host.hostDefinition);
    }

    fakehost::Host host;
    host.offersDescriptionHost = true;
    {
        AAX_VCollection collection (&host);
        ASSERT_NE (collection.DescriptionHost(), nullptr);
        // With the offer on, both overloads must return the same non-null object.
        EXPECT_EQ (collection.DescriptionHost(), static_cast<const AAX_VCollection&> (collection).DescriptionHost());
    }
    EXPECT_TRUE (host.AllReferencesReturned());
}

// A feature query travels from the collection's description host to the fake feature and on to its
// property map, with each answer wrapped on the way out. The caller owns and deletes both
// wrappers, and afterwards the host objects must be back at their base counts.
TEST (ProxyForwardingTest, FeatureInfoAndItsPropertiesReachTheHost)
{
    fakehost::Host host;
    host.offersDescriptionHost = true;
    fakehost::FeatureInfo feature (host.log);
    fakehost::PropertyMap properties (host.log);
    // One stored property, keyed by the stereo stem format, so the lookup below has a known
    // answer.
    properties.values[AAX_eStemFormat_Stereo] = AAX_eSupportLevel_Supported;
    host.descriptionHost.feature = &feature;
    feature.properties = &properties;

    {
        AAX_VCollection collection (&host);
        std::unique_ptr<const AAX_IFeatureInfo> info (
            collection.DescriptionHost()->AcquireFeatureProperties (AAXATTR_ClientFeature_StemFormat));
        ASSERT_NE (info, nullptr);
        EXPECT_TRUE (IsEqualInterfaceID (info->ID(), AAXATTR_ClientFeature_StemFormat));

        AAX_ESupportLevel level = AAX_eSupportLevel_Uninitialized;
        EXPECT_EQ (info->SupportLevel (level), kHostAnswer);
        // The fake feature's level, by property, arrives unchanged through the wrapper.
        EXPECT_EQ (level, AAX_eSupportLevel_ByProperty);

        std::unique_ptr<const AAX_IPropertyMap> map (info->AcquireProperties());
        ASSERT_NE (map, nullptr);
        AAX_CPropertyValue value = 0;
        // The stem format value is cast to a property ID so that it matches the key stored above.
        EXPECT_TRUE (map->GetProperty (static_cast<AAX_EProperty> (AAX_eStemFormat_Stereo), &value));
        EXPECT_EQ (value, AAX_eSupportLevel_Supported);
    }

    EXPECT_TRUE (host.AllReferencesReturned());
    // Feature and map are back to a count of 1 once both wrappers are deleted.
    EXPECT_EQ (feature.refs.count, 1);
    EXPECT_EQ (properties.refs.count, 1);

    // A host that has no such feature gives no info.
    host.descriptionHost.feature = nullptr;
    // A null feature from the host must come back as a null info, not as a wrapper around nothing.
    AAX_VCollection collection (&host);
    EXPECT_EQ (collection.DescriptionHost()->AcquireFeatureProperties (AAXATTR_ClientFeature_StemFormat), nullptr);
}

} // namespace
