/*
 * Checks how trace and assert calls get from the plug-in to the host through the process-wide
 * proxy held in sHostServices, using a fake host that records calls and counts references.
 * ACFStartup with a host creates the proxy, and ACFShutdown, or ACFStartup with nullptr, deletes
 * it. The static AAX_CHostServices calls answer 0 while no proxy exists, and otherwise forward
 * through it. AAX_VHostServices is also driven directly, to show which host interface version
 * serves each operation and that every reference it takes is given back.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <string>

#include "AAX_CHostServices.h"
#include "AAX_Errors.h"
#include "AAX_Exports.h"
#include "AAX_VHostServices.h"
#include "FakeAaxHost.h"

namespace
{

// Every test leaves the process without host services, as it found it. A test that starts up
// with a host of its own shuts down again while that host still exists.
class HostServicesTest : public ::testing::Test
{
protected:
    // Runs before the fixture's members are destroyed, so the proxy is deleted while host is still
    // alive.
    void TearDown() override { ACFShutdown (nullptr); }
    fakehost::Host host;
};

TEST_F (HostServicesTest, TracesAndAssertsBeforeStartupSendNothing)
{
    // A non-null pointer here means an earlier test left a proxy behind, and the results below
    // would then say nothing.
    ASSERT_EQ (sHostServices.load(), nullptr);
    EXPECT_EQ (AAX_CHostServices::Trace (0x8000000, "dropped %d", 1), 0);
    EXPECT_EQ (AAX_CHostServices::Assert ("file.cpp", 7, "cond", 1), 0);
}

TEST_F (HostServicesTest, TraceReachesTheHostWithPriorityAndFormattedText)
{
    ASSERT_EQ (ACFStartup (&host), 0);
    ASSERT_NE (sHostServices.load(), nullptr);

    EXPECT_EQ (AAX_CHostServices::Trace (0x8000000, "value %d of %s", 3, "x"), fakehost::kHostAnswer);

    const auto& traces = host.factory.hostServices.traces;
    ASSERT_EQ (traces.size(), 1u);
    EXPECT_EQ (traces[0].priority, 0x8000000);
    EXPECT_EQ (traces[0].text, "value 3 of x");
}

TEST_F (HostServicesTest, LongTraceIsCutTo511Characters)
{
    ASSERT_EQ (ACFStartup (&host), 0);

    // 600 characters go in and only the first 511 reach the host, so the cut happens on the
    // plug-in side before forwarding.
    const std::string text (600, 'a');
    AAX_CHostServices::Trace (1, "%s", text.c_str());

    const auto& traces = host.factory.hostServices.traces;
    ASSERT_EQ (traces.size(), 1u);
    EXPECT_EQ (traces[0].text, std::string (511, 'a'));
}

TEST_F (HostServicesTest, AssertReachesTheHostWithItsArguments)
{
    ASSERT_EQ (ACFStartup (&host), 0);

    EXPECT_EQ (AAX_CHostServices::Assert ("src/a.cpp", 42, "x > 0", 1), fakehost::kHostAnswer);

    const auto& asserts = host.factory.hostServices.asserts;
    ASSERT_EQ (asserts.size(), 1u);
    EXPECT_EQ (asserts[0].file, "src/a.cpp");
    EXPECT_EQ (asserts[0].line, 42);
    EXPECT_EQ (asserts[0].note, "x > 0");
    EXPECT_EQ (asserts[0].flags, 1);
}

TEST_F (HostServicesTest, ProxyForwardsEachOperationToItsVersion)
{
    AAX_VHostServices services (&host);

    // Cleared after construction so that only the three operation calls below are compared, not
    // whatever the constructor logged.
    host.log.Clear();
    EXPECT_EQ (services.Trace (1, "t"), fakehost::kHostAnswer);
    EXPECT_EQ (services.StackTrace (1, 2, "s"), fakehost::kHostAnswer);
    EXPECT_EQ (services.HandleAssertFailure ("f", 1, "n", 1), fakehost::kHostAnswer);
    EXPECT_EQ (host.log.calls, (std::vector<std::string> { "Trace", "StackTrace", "HandleAssertFailure" }));
}

// One row per refused version: the result each of the three operations should give when only that
// version is missing.
struct MissingCase
{
    const char* refusedVersion;
    AAX_Result trace, stackTrace, assertFailure;
};

// gtest uses this to print a parameter in failure messages instead of raw bytes.
void PrintTo (const MissingCase& c, std::ostream* os)
{
    *os << "version " << c.refusedVersion << " missing";
}

class HostServicesMissingTest : public ::testing::TestWithParam<MissingCase>
{
};

TEST_P (HostServicesMissingTest, MissingVersionAnswersItsFixedResult)
{
    // Declared here rather than taken from a fixture, because the version must be refused before
    // the proxy queries the host.
    fakehost::Host host;
    const std::string refused = GetParam().refusedVersion;

    if (refused == "1")
        host.factory.hostServices.refs.Refuse (IID_IAAXHostServicesV1);
    if (refused == "2")
        host.factory.hostServices.refs.Refuse (IID_IAAXHostServicesV2);
    if (refused == "3")
        host.factory.hostServices.refs.Refuse (IID_IAAXHostServicesV3);

    {
        // The inner scope destroys the proxy before the reference check below runs.
        AAX_VHostServices services (&host);
        host.log.Clear();
        EXPECT_EQ (services.Trace (1, "t"), GetParam().trace);
        EXPECT_EQ (services.StackTrace (1, 2, "s"), GetParam().stackTrace);
        EXPECT_EQ (services.HandleAssertFailure ("f", 1, "n", 1), GetParam().assertFailure);
    }

    // Passes only if the proxy released every interface it obtained, including when a query was
    // refused.
    EXPECT_TRUE (host.AllReferencesReturned());
}

// Each row disables one operation and leaves the other two answering kHostAnswer, so each
// operation depends on a single version. The name generator gives WithoutVersion1 through
// WithoutVersion3.
INSTANTIATE_TEST_SUITE_P (
    Versions, HostServicesMissingTest,
    ::testing::Values (MissingCase { "1", -20004, fakehost::kHostAnswer, fakehost::kHostAnswer },
                       MissingCase { "2", fakehost::kHostAnswer, -20009, fakehost::kHostAnswer },
                       MissingCase { "3", fakehost::kHostAnswer, fakehost::kHostAnswer, -20004 }),
    [] (const ::testing::TestParamInfo<MissingCase>& info) { return std::string ("WithoutVersion") + info.param.refusedVersion; });

TEST_F (HostServicesTest, RefusingFactoryLeavesAProxyWithoutInterfaces)
{
    fakehost::Host refusing (fakehost::FactoryMode::refused);
    ASSERT_EQ (ACFStartup (&refusing), 0);
    ASSERT_NE (sHostServices.load(), nullptr);

    // Startup still succeeds and a proxy exists, but it holds no interfaces, so both calls answer
    // -20004 and the host logs nothing.
    EXPECT_EQ (AAX_CHostServices::Trace (1, "t"), -20004);
    EXPECT_EQ (AAX_CHostServices::Assert ("f", 1, "n", 1), -20004);
    EXPECT_TRUE (refusing.log.calls.empty());
    // Shut down explicitly while the local host is still in scope; TearDown's later shutdown then
    // finds nothing to delete.
    EXPECT_EQ (ACFShutdown (nullptr), 0);
    EXPECT_TRUE (refusing.AllReferencesReturned());
}

TEST_F (HostServicesTest, FactoryAnsweringWithoutAnObjectFailsTheStartup)
{
    fakehost::Host withoutObject (fakehost::FactoryMode::answersWithoutObject);
    // A factory that reports success but supplies no object makes startup fail and leaves no proxy
    // behind.
    EXPECT_EQ (ACFStartup (&withoutObject), static_cast<ACFRESULT> (0x8000FFFF));
    EXPECT_EQ (sHostServices.load(), nullptr);
    EXPECT_TRUE (withoutObject.AllReferencesReturned());
}

TEST_F (HostServicesTest, StartupCreatesOnceAndNullStartupOrShutdownDeletes)
{
    ASSERT_EQ (ACFStartup (&host), 0);
    AAX_VHostServices* const first = sHostServices.load();
    const int creations = host.factory.created;

    // A second startup keeps the existing proxy; factory.created staying equal shows that no
    // second object was made.
    EXPECT_EQ (ACFStartup (&host), 0);
    EXPECT_EQ (sHostServices.load(), first);
    EXPECT_EQ (host.factory.created, creations);

    // Startup with nullptr acts as teardown when a proxy exists, and returns all references.
    EXPECT_EQ (ACFStartup (nullptr), 0);
    EXPECT_EQ (sHostServices.load(), nullptr);
    EXPECT_TRUE (host.AllReferencesReturned());

    EXPECT_EQ (ACFShutdown (nullptr), 0);  // nothing left to delete
    EXPECT_EQ (ACFStartup (nullptr), 0);   // no host and no proxy: nothing happens
    EXPECT_EQ (sHostServices.load(), nullptr);

    // Shutdown also deletes the proxy when it is given the host pointer.
    ASSERT_EQ (ACFStartup (&host), 0);
    EXPECT_NE (sHostServices.load(), nullptr);
    EXPECT_EQ (ACFShutdown (&host), 0);
    EXPECT_EQ (sHostServices.load(), nullptr);
    EXPECT_TRUE (host.AllReferencesReturned());
}

TEST_F (HostServicesTest, TracesAfterShutdownAreDroppedAgain)
{
    ASSERT_EQ (ACFStartup (&host), 0);
    ASSERT_EQ (ACFShutdown (nullptr), 0);

    host.log.Clear();
    // Once shutdown has deleted the proxy, the static calls return to answering 0 without
    // contacting the host.
    EXPECT_EQ (AAX_CHostServices::Trace (1, "late"), 0);
    EXPECT_EQ (AAX_CHostServices::Assert ("f", 1, "n", 1), 0);
    EXPECT_TRUE (host.log.calls.empty());
}

} // namespace
