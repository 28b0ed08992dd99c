/*
 * Checks how result codes become names, how the exception classes build their What text, and how
 * AAX_CheckedResult reacts to success and failure. The parameterised suite passes each NameCase
 * through AAX::ResultName, and a loop then sweeps the whole named range. The failure test starts a
 * fakehost::Host through ACFStartup before assigning a failing code, so the trace the checked
 * result emits can be read back from the host's services. It must call ACFShutdown afterwards so
 * the host can confirm every reference came back.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <utility>

#include "AAX_Errors.h"
#include "AAX_Exception.h"
#include "AAX_Exports.h"
#include "FakeAaxHost.h"

namespace
{

// One expected mapping: a result code and the exact text ResultName must give for it.
struct NameCase
{
    AAX_Result code;
    const char* name;
};

// Lets gtest report a failing case by its code rather than by the raw bytes of the struct.
void PrintTo (const NameCase& c, std::ostream* os)
{
    *os << c.code;
}

class ResultNameTest : public ::testing::TestWithParam<NameCase>
{
};

TEST_P (ResultNameTest, GivesTheNameOfTheCode)
{
    EXPECT_EQ (AAX::ResultName (GetParam().code), GetParam().name);
}

INSTANTIATE_TEST_SUITE_P (
    Codes, ResultNameTest,
    ::testing::Values (NameCase { 0, "AAX_SUCCESS" }, NameCase { -20001, "AAX_ERROR_INVALID_PARAMETER_ID" },
                       NameCase { -20004, "AAX_ERROR_NULL_OBJECT" }, NameCase { -20009, "AAX_ERROR_UNIMPLEMENTED" },
                       NameCase { -20022, "AAX_RESULT_PACKET_STREAM_NOT_EMPTY" },
                       NameCase { -20028, "AAX_RESULT_NEW_PACKET_POSTED" },
                       NameCase { -20030, "AAX_ERROR_PLUGIN_NULL_PARAMETER" },
                       NameCase { -20046, "AAX_ERROR_ARGUMENT_BUFFER_OVERFLOW" },
                       // the plug-in range, both ends included
                       NameCase { -20600, "plug-in defined error" }, NameCase { -21000, "plug-in defined error" },
                       NameCase { -20800, "plug-in defined error" },
                       // just outside the range, the gap at -20029 and unnamed values
                       NameCase { -20599, "<unknown error code>" }, NameCase { -21001, "<unknown error code>" },
                       NameCase { -20029, "<unknown error code>" }, NameCase { -20047, "<unknown error code>" },
                       NameCase { -20051, "<unknown error code>" }, NameCase { 1, "<unknown error code>" }),
    [] (const ::testing::TestParamInfo<NameCase>& info) {
        // Test names cannot contain a minus sign, so negative codes get a Minus prefix: -20004
        // becomes Minus20004, while 1 stays 1.
        const AAX_Result code = info.param.code;
        return code < 0 ? "Minus" + std::to_string (-code) : std::to_string (code);
    });

// Walks every code from -20046 up to -20001 and requires an AAX_ERROR_ or AAX_RESULT_ prefix,
// except -20029, which has no name; rfind from position 0 only matches at the start of the text.
TEST (ResultNameTest, NamesEveryCodeFromTheTableExceptTheGap)
{
    for (AAX_Result code = -20046; code <= -20001; ++code)
    {
        const std::string name = AAX::ResultName (code);

        if (code == -20029)
            EXPECT_EQ (name, "<unknown error code>");
        else
            EXPECT_TRUE (name.rfind ("AAX_ERROR_", 0) == 0 || name.rfind ("AAX_RESULT_", 0) == 0) << code << " " << name;
    }
}

TEST (ExceptionTest, ResultErrorDescribesItsResult)
{
    // With no function or line given, What is just the name followed by the code in brackets.
    const AAX::Exception::ResultError error (-20009);
    EXPECT_EQ (error.What(), "AAX_ERROR_UNIMPLEMENTED (-20009)");
    EXPECT_EQ (error.Result(), -20009);
    EXPECT_TRUE (error.Function().empty());
    EXPECT_TRUE (error.Line().empty());
}

TEST (ExceptionTest, WhatTextAddsFunctionAndLineWhenGiven)
{
    // Function and line parts are appended only when non-empty, each after a space, with the
    // function first.
    EXPECT_EQ (AAX::Exception::Any ("x", "f", "").What(), "x func:f");
    EXPECT_EQ (AAX::Exception::Any ("x", "", "12").What(), "x line:12");
    EXPECT_EQ (AAX::Exception::Any ("x", "f", "12").What(), "x func:f line:12");
    EXPECT_EQ (AAX::Exception::Any ("x").What(), "x");
}

TEST (ExceptionTest, MovingTakesOverTheTextsAndLeavesTheSourceEmpty)
{
    AAX::Exception::ResultError source (-20004);
    // After the move the source's texts are empty, so only the moved-to object still carries the
    // description.
    AAX::Exception::ResultError moved (std::move (source));

    EXPECT_EQ (moved.What(), "AAX_ERROR_NULL_OBJECT (-20004)");
    EXPECT_EQ (moved.Result(), -20004);
    EXPECT_TRUE (source.What().empty());
    EXPECT_TRUE (source.Description().empty());
}

TEST (CheckedResultTest, SuccessPassesSilently)
{
    AAX_CheckedResult result;
    // Assigning or constructing from zero must not throw, and both Result and LastError stay zero.
    EXPECT_NO_THROW (result = AAX_SUCCESS);
    EXPECT_NO_THROW (AAX_CheckedResult { 0 });
    EXPECT_EQ (result.Result(), 0);
    EXPECT_EQ (result.LastError(), 0);
}

TEST (CheckedResultTest, FailureTracesThenThrowsAndKeepsTheError)
{
    fakehost::Host host;
    // A host must be running for the trace to reach it; ACFStartup returns zero here on success.
    ASSERT_EQ (ACFStartup (&host), 0);

    AAX_CheckedResult result;
    bool thrown = false;

    try
    {
        // The throw happens before the stored value changes, so Result below stays zero while
        // LastError keeps -20004.
        result = AAX_ERROR_NULL_OBJECT;
    }
    catch (const AAX::Exception::ResultError& error)
    {
        thrown = true;
        EXPECT_EQ (error.Result(), -20004);
    }

    EXPECT_TRUE (thrown);
    EXPECT_EQ (result.Result(), 0);
    EXPECT_EQ (result.LastError(), -20004);

    // Exactly one trace is expected, and it names the code in the same form as What.
    const auto& traces = host.factory.hostServices.traces;
    ASSERT_EQ (traces.size(), 1u);
    EXPECT_EQ (traces[0].priority, 0x4000000);
    EXPECT_EQ (traces[0].text, "AAX_CheckedResult - throwing AAX_ERROR_NULL_OBJECT (-20004)");

    // Shutdown hands back every reference taken from the host, which AllReferencesReturned then
    // checks.
    EXPECT_EQ (ACFShutdown (nullptr), 0);
    EXPECT_TRUE (host.AllReferencesReturned());
}

TEST (CheckedResultTest, ConstructionFromAFailureThrowsAsWell)
{
    // No host is started here, yet constructing from a failing code still throws at once.
    EXPECT_THROW (AAX_CheckedResult { -20009 }, AAX::Exception::ResultError);
}

} // namespace
