/*
 * Tests AAX_CParameter<float> built with a 0..1 linear taper and a three-decimal number display,
 * covering values, text, steps, names, tapers, display changes and host automation. MakeParameter
 * builds the common parameter. RecordingDelegate logs each automation call as an operation, an
 * identifier and a value, so tests compare the exact sequence the parameter sends to the host.
 * ParameterAssertTest starts ACF on a fakehost::Host, so assertions raised by the parameter are
 * captured in that host's services records, and shuts ACF down after each test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AAX_CLinearTaperDelegate.h"
#include "AAX_CNumberDisplayDelegate.h"
#include "AAX_CParameter.h"
#include "AAX_Exports.h"
#include "FakeAaxHost.h"

namespace
{

using Parameter = AAX_CParameter<float>;
using LinearTaper = AAX_CLinearTaperDelegate<float, 0>;
using NumberDisplay = AAX_CNumberDisplayDelegate<float, 3, 0>;

// Records what a parameter posts to the host's automation service.
class RecordingDelegate : public AAX_IAutomationDelegate
{
public:
    // Equality compares all three fields, so vector comparisons check both order and values.
    struct Call
    {
        std::string op;
        std::string id;
        double value;
        bool operator== (const Call& o) const { return op == o.op && id == o.id && value == o.value; }
    };
    // mutable because two of the post methods are const overrides that must still record.
    mutable std::vector<Call> calls;

    AAX_Result RegisterParameter (AAX_CParamID id) override { return Add ("Register", id); }
    AAX_Result UnregisterParameter (AAX_CParamID id) override { return Add ("Unregister", id); }
    AAX_Result PostSetValueRequest (AAX_CParamID id, double v) const override { return Add ("SetValueRequest", id, v); }
    AAX_Result PostCurrentValue (AAX_CParamID id, double v) const override { return Add ("CurrentValue", id, v); }
    AAX_Result PostTouchRequest (AAX_CParamID id) override { return Add ("Touch", id); }
    AAX_Result PostReleaseRequest (AAX_CParamID id) override { return Add ("Release", id); }
    // Always reports 0 and never writes the out flag.
    AAX_Result GetTouchState (AAX_CParamID, AAX_CBoolean*) override { return 0; }

private:
    // -1.0 marks calls that carry no value; every call returns 0.
    AAX_Result Add (const char* op, AAX_CParamID id, double v = -1.0) const
    {
        calls.push_back ({ op, id, v });
        return 0;
    }
};

std::unique_ptr<Parameter> MakeParameter (const char* id = "ZBQX_000000", float defaultValue = 0.5f,
                                          const char* name = "Master Bypass")
{
    // The trailing true is what makes Automatable() report true below.
    return std::make_unique<Parameter> (id, AAX_CString (name), defaultValue, LinearTaper (0.0f, 1.0f), NumberDisplay(), true);
}

TEST (ParameterTest, NewParameterHoldsItsDefault)
{
    auto p = MakeParameter();
    EXPECT_DOUBLE_EQ (p->GetNormalizedValue(), 0.5);
    EXPECT_DOUBLE_EQ (p->GetNormalizedDefaultValue(), 0.5);

    AAX_CString text;
    EXPECT_TRUE (p->GetValueString (&text));
    // Three decimals turn the default 0.5 into "0.500".
    EXPECT_STREQ (text.Get(), "0.500");

    float f = 0;
    EXPECT_TRUE (p->GetValueAsFloat (&f));
    EXPECT_EQ (f, 0.5f);

    double d = 9;
    int32_t i = 9;
    bool b = true;
    // Only float reads succeed on a float parameter. The others return false and leave their
    // outputs at 9, 9 and true.
    EXPECT_FALSE (p->GetValueAsDouble (&d));
    EXPECT_FALSE (p->GetValueAsInt32 (&i));
    EXPECT_FALSE (p->GetValueAsBool (&b));
    EXPECT_EQ (d, 9);
    EXPECT_EQ (i, 9);
    EXPECT_TRUE (b);

    // A new parameter reports 128 steps, continuous type and orientation 0.
    EXPECT_EQ (p->GetNumberOfSteps(), 128u);
    EXPECT_EQ (p->GetType(), AAX_eParameterType_Continuous);
    EXPECT_EQ (p->GetOrientation(), 0);
    EXPECT_TRUE (p->Automatable());
    EXPECT_STREQ (p->Identifier(), "ZBQX_000000");
    EXPECT_STREQ (p->Name().Get(), "Master Bypass");
}

class ParameterAssertTest : public ::testing::Test
{
protected:
    // ACFStartup routes the parameter's assertions to host.factory.hostServices. TearDown shuts
    // ACF down so the next test starts fresh.
    void SetUp() override { ASSERT_EQ (ACFStartup (&host), 0); }
    void TearDown() override { ACFShutdown (nullptr); }

    const std::vector<fakehost::HostServices::AssertRecord>& Asserts() const { return host.factory.hostServices.asserts; }
    fakehost::Host host;
};

TEST_F (ParameterAssertTest, IdentifierOf31CharactersIsKeptAndLongerOnesAreCut)
{
    // A 31-character identifier is kept whole with no assertion.
    const std::string id31 (31, 'a');
    auto p31 = MakeParameter (id31.c_str());
    EXPECT_EQ (std::string (p31->Identifier()), id31);
    EXPECT_TRUE (Asserts().empty());

    const std::string id32 = id31 + "b";
    auto p32 = MakeParameter (id32.c_str());
    // One more character is cut back to the first 31 and raises exactly one assertion.
    EXPECT_EQ (std::string (p32->Identifier()), id31);

    ASSERT_EQ (Asserts().size(), 1u);
    // The assertion's recorded line, note, flags and file are all pinned.
    EXPECT_EQ (Asserts()[0].line, 194);
    EXPECT_EQ (Asserts()[0].note, "len < eParemeterDefaultMaxIdentifierSize");
    EXPECT_EQ (Asserts()[0].flags, 1);
    EXPECT_NE (Asserts()[0].file.find ("AAX_CParameter"), std::string::npos);

    // The cloned value carries the shortened identifier too.
    std::unique_ptr<AAX_IParameterValue> value (p32->CloneValue());
    EXPECT_EQ (std::string (value->Identifier()), id31);
}

TEST_F (ParameterAssertTest, ZeroStepsAreRefused)
{
    auto p = MakeParameter();
    p->SetNumberOfSteps (7);
    // Zero raises one assertion and leaves the earlier 7 steps in place.
    p->SetNumberOfSteps (0);
    EXPECT_EQ (p->GetNumberOfSteps(), 7u);

    ASSERT_EQ (Asserts().size(), 1u);
    EXPECT_EQ (Asserts()[0].line, 834);
    EXPECT_EQ (Asserts()[0].note, "0 < numSteps");
}

TEST (ParameterTest, ShortenedNamePicksTheLongestThatFits)
{
    auto p = MakeParameter();
    // With only "MByp" (4 characters) added: counts of 13 or more, and -1, give the full
    // 13-character name. Lower counts give "MByp", even 3 and 0 where nothing fits.
    p->AddShortenedName (AAX_CString ("MByp"));

    struct Case { int32_t count; const char* name; };
    const Case cases[] = { { 13, "Master Bypass" }, { 40, "Master Bypass" }, { -1, "Master Bypass" },
                           { 12, "MByp" }, { 4, "MByp" }, { 3, "MByp" }, { 0, "MByp" } };

    for (const auto& c : cases)
        EXPECT_STREQ (p->ShortenedName (c.count).Get(), c.name) << c.count;

    // "Bypass" (6 characters) now wins for counts 6 to 12, while 5 still gives "MByp".
    p->AddShortenedName (AAX_CString ("Bypass"));
    EXPECT_STREQ (p->ShortenedName (5).Get(), "MByp");
    EXPECT_STREQ (p->ShortenedName (6).Get(), "Bypass");
    EXPECT_STREQ (p->ShortenedName (12).Get(), "Bypass");

    p->AddShortenedName (AAX_CString ("Bpss"));  // same length: replaces "MByp"
    EXPECT_STREQ (p->ShortenedName (4).Get(), "Bpss");

    // After clearing, only the full name is left, even when it is longer than asked.
    p->ClearShortenedNames();
    EXPECT_STREQ (p->ShortenedName (4).Get(), "Master Bypass");

    p->SetName (AAX_CString ("Bypass"));
    EXPECT_STREQ (p->Name().Get(), "Bypass");
}

TEST (ParameterTest, NumberDisplayCutsTheTextToTheLimit)
{
    const NumberDisplay display;
    struct Case { float value; int32_t limit; const char* text; };
    // Text is cut from the right to the limit. A cut that would end on the decimal point drops the
    // point too: limit 2 gives "0", and 12.25 at limit 3 gives "12". Limits of zero or below give
    // an empty string. The "old" text is overwritten every time.
    const Case cases[] = { { 0.5f, 6, "0.500" }, { 0.5f, 5, "0.500" }, { 0.5f, 4, "0.50" }, { 0.5f, 3, "0.5" },
                           { 0.5f, 2, "0" }, { 0.5f, 1, "0" }, { 0.5f, 0, "" }, { 0.5f, -3, "" }, { 1.0f, 2, "1" },
                           { 12.25f, 3, "12" } };

    for (const auto& c : cases)
    {
        AAX_CString text ("old");
        EXPECT_TRUE (display.ValueToString (c.value, c.limit, &text));
        EXPECT_STREQ (text.Get(), c.text) << c.value << " / " << c.limit;
    }

    float value = 7;
    // "0.25" parses. A failed parse of "x" returns false and also sets the value to 0, replacing
    // the previous 0.25.
    EXPECT_TRUE (display.StringToValue (AAX_CString ("0.25"), &value));
    EXPECT_EQ (value, 0.25f);
    EXPECT_FALSE (display.StringToValue (AAX_CString ("x"), &value));
    EXPECT_EQ (value, 0.0f);
}

TEST (ParameterTest, ValueStringIgnoresTheCharacterCount)
{
    auto p = MakeParameter();
    AAX_CString text;
    // The count of 2 does not shorten the text.
    EXPECT_TRUE (p->GetValueString (2, &text));
    EXPECT_STREQ (text.Get(), "0.500");

    AAX_CString viaInterface;
    EXPECT_TRUE (p->GetValueAsString (&viaInterface));
    EXPECT_STREQ (viaInterface.Get(), "0.500");
    // A null output pointer returns false.
    EXPECT_FALSE (p->GetValueAsString (nullptr));
}

TEST (ParameterTest, StepsMapToNormalizedValues)
{
    auto p = MakeParameter();
    // 128 steps span indexes 0 to 127. 0.5 × 127 = 63.5 rounds to 64, and step 64 maps back to
    // 64/127. Steps past the end clamp to 1.0, and normalized values outside 0..1 clamp to step 0
    // or 127.
    EXPECT_EQ (p->GetStepValueFromNormalizedValue (0.5), 64u);
    EXPECT_DOUBLE_EQ (p->GetNormalizedValueFromStep (64), 64.0 / 127.0);
    EXPECT_DOUBLE_EQ (p->GetNormalizedValueFromStep (500), 1.0);
    EXPECT_EQ (p->GetStepValueFromNormalizedValue (2.0), 127u);
    EXPECT_EQ (p->GetStepValueFromNormalizedValue (-1.0), 0u);
    EXPECT_EQ (p->GetStepValue(), 64u);

    p->SetStepValue (127);
    EXPECT_DOUBLE_EQ (p->GetNormalizedValue(), 1.0);

    // With 2 steps the boundary is 0.5: 0.49 is step 0 and 0.5 rounds up to step 1.
    p->SetNumberOfSteps (2);
    EXPECT_EQ (p->GetStepValueFromNormalizedValue (0.49), 0u);
    EXPECT_EQ (p->GetStepValueFromNormalizedValue (0.5), 1u);

    // With 1 step every value falls on step 0, and step 1 maps to 0.0.
    p->SetNumberOfSteps (1);
    EXPECT_EQ (p->GetStepValueFromNormalizedValue (0.9), 0u);
    EXPECT_DOUBLE_EQ (p->GetNormalizedValueFromStep (1), 0.0);
    p->SetStepValue (0);
    EXPECT_DOUBLE_EQ (p->GetNormalizedValue(), 1.0);
}

TEST (ParameterTest, LinearTaperConvertsAndClamps)
{
    const LinearTaper unit (0.0f, 1.0f);
    // Normalized inputs outside 0..1 clamp to the range ends.
    EXPECT_EQ (unit.NormalizedToReal (1.5), 1.0f);
    EXPECT_EQ (unit.NormalizedToReal (-0.5), 0.0f);
    EXPECT_DOUBLE_EQ (unit.RealToNormalized (0.25f), 0.25);

    // A zero-width range maps any real to 0.5 and constrains everything to 2.
    const LinearTaper flat (2.0f, 2.0f);
    EXPECT_DOUBLE_EQ (flat.RealToNormalized (7.0f), 0.5);
    EXPECT_EQ (flat.ConstrainRealValue (-3.0f), 2.0f);

    const LinearTaper range (-10.0f, 10.0f);
    // 0.75 of -10..10 is -10 + 0.75 × 20 = 5; a real value of 20 clamps to 1.
    EXPECT_EQ (range.NormalizedToReal (0.75), 5.0f);
    EXPECT_DOUBLE_EQ (range.RealToNormalized (20.0f), 1.0);

    // Reversed bounds still clamp, 2 to 1 and -1 to 0. 0.25 maps to 1 + 0.25 × (0 − 1) = 0.75.
    const LinearTaper reversed (1.0f, 0.0f);
    EXPECT_EQ (reversed.ConstrainRealValue (2.0f), 1.0f);
    EXPECT_EQ (reversed.ConstrainRealValue (-1.0f), 0.0f);
    EXPECT_EQ (reversed.NormalizedToReal (0.25), 0.75f);

    // The clone keeps both bounds.
    std::unique_ptr<AAX_ITaperDelegate<float>> clone (range.Clone());
    EXPECT_EQ (clone->GetMinimumValue(), -10.0f);
    EXPECT_EQ (clone->GetMaximumValue(), 10.0f);
}

TEST (ParameterTest, TypedWritesAndConversionsOtherThanFloatAreRefused)
{
    auto p = MakeParameter();

    EXPECT_FALSE (p->SetValueWithBool (true));
    EXPECT_FALSE (p->SetValueWithInt32 (1));
    EXPECT_FALSE (p->SetValueWithDouble (1.0));
    EXPECT_DOUBLE_EQ (p->GetNormalizedValue(), 0.5);

    // SetValueWithFloat takes a real value and clamps it, so 2.0 becomes normalized 1.0.
    EXPECT_TRUE (p->SetValueWithFloat (2.0f));
    EXPECT_DOUBLE_EQ (p->GetNormalizedValue(), 1.0);

    double n = 9;
    // Only the float conversion writes n; the refused ones leave it at 9.
    EXPECT_FALSE (p->GetNormalizedValueFromBool (true, &n));
    EXPECT_FALSE (p->GetNormalizedValueFromInt32 (1, &n));
    EXPECT_FALSE (p->GetNormalizedValueFromDouble (1.0, &n));
    EXPECT_EQ (n, 9);
    EXPECT_TRUE (p->GetNormalizedValueFromFloat (0.25f, &n));
    EXPECT_DOUBLE_EQ (n, 0.25);

    bool b = true;
    int32_t i = 9;
    double d = 9;
    float f = 9;
    EXPECT_FALSE (p->GetBoolFromNormalizedValue (0.5, &b));
    EXPECT_FALSE (p->GetInt32FromNormalizedValue (0.5, &i));
    EXPECT_FALSE (p->GetDoubleFromNormalizedValue (0.5, &d));
    EXPECT_TRUE (p->GetFloatFromNormalizedValue (0.75, &f));
    EXPECT_EQ (f, 0.75f);
    EXPECT_TRUE (b);
    EXPECT_EQ (i, 9);
    EXPECT_EQ (d, 9);
}

TEST (ParameterTest, TextConversions)
{
    auto p = MakeParameter();

    double n = 9;
    EXPECT_TRUE (p->GetNormalizedValueFromString (AAX_CString ("0.25"), &n));
    EXPECT_DOUBLE_EQ (n, 0.25);
    // A failed parse leaves n at its previous 0.25.
    EXPECT_FALSE (p->GetNormalizedValueFromString (AAX_CString ("high"), &n));
    EXPECT_DOUBLE_EQ (n, 0.25);

    EXPECT_TRUE (p->SetValueFromString (AAX_CString ("0.75")));
    EXPECT_DOUBLE_EQ (p->GetNormalizedValue(), 0.75);
    // Both string setters refuse "x" without changing the value.
    EXPECT_FALSE (p->SetValueFromString (AAX_CString ("x")));
    EXPECT_FALSE (p->SetValueWithString (AAX_CString ("x")));
    EXPECT_DOUBLE_EQ (p->GetNormalizedValue(), 0.75);
    EXPECT_TRUE (p->SetValueWithString (AAX_CString ("0.125")));
    EXPECT_DOUBLE_EQ (p->GetNormalizedValue(), 0.125);

    AAX_CString text;
    // A limit of 3 cuts "0.500" to "0.5"; without a limit the full three-decimal text comes back.
    EXPECT_TRUE (p->GetStringFromNormalizedValue (0.5, 3, text));
    EXPECT_STREQ (text.Get(), "0.5");
    EXPECT_TRUE (p->GetStringFromNormalizedValue (0.25, text));
    EXPECT_STREQ (text.Get(), "0.250");
}

TEST (ParameterTest, TextOfAValueOutsideAReversedTaperIsWrittenButReportedFalse)
{
    Parameter p ("rev", AAX_CString ("Rev"), 0.5f, LinearTaper (1.0f, 0.0f), NumberDisplay());
    AAX_CString text;
    // The call returns false, yet it still fills the text with "0.500".
    EXPECT_FALSE (p.GetStringFromNormalizedValue (0.5, text));
    EXPECT_STREQ (text.Get(), "0.500");
}

TEST (ParameterTest, DelegateRegistrationFollowsTheParameter)
{
    // Each delegate gets Register when attached. The first gets Unregister when replaced; the
    // second gets it when the parameter is destroyed at the closing brace.
    RecordingDelegate first, second;
    {
        auto p = MakeParameter ("ZBQX_000100");
        p->SetAutomationDelegate (&first);
        p->SetAutomationDelegate (&second);
    }

    using Call = RecordingDelegate::Call;
    EXPECT_EQ (first.calls, (std::vector<Call> { { "Register", "ZBQX_000100", -1 }, { "Unregister", "ZBQX_000100", -1 } }));
    EXPECT_EQ (second.calls, (std::vector<Call> { { "Register", "ZBQX_000100", -1 }, { "Unregister", "ZBQX_000100", -1 } }));
}

TEST (ParameterTest, WithADelegateTheHostDecidesTheValue)
{
    RecordingDelegate host;
    auto p = MakeParameter ("ZBQX_000200");
    p->SetAutomationDelegate (&host);
    // Clearing drops the Register call so only the set's calls remain.
    host.calls.clear();

    // With a delegate attached, SetNormalizedValue sends only touch, request and release. The
    // stored value stays 0.5 until the host answers.
    p->SetNormalizedValue (0.25);
    EXPECT_DOUBLE_EQ (p->GetNormalizedValue(), 0.5);

    using Call = RecordingDelegate::Call;
    EXPECT_EQ (host.calls, (std::vector<Call> { { "Touch", "ZBQX_000200", -1 },
                                                { "SetValueRequest", "ZBQX_000200", 0.25 },
                                                { "Release", "ZBQX_000200", -1 } }));

    // The host's answer sets the value and is echoed as the current value.
    host.calls.clear();
    p->UpdateNormalizedValue (0.25);
    EXPECT_DOUBLE_EQ (p->GetNormalizedValue(), 0.25);
    EXPECT_EQ (host.calls, (std::vector<Call> { { "CurrentValue", "ZBQX_000200", 0.25 } }));

    // The same value again posts nothing; after a taper change it does.
    host.calls.clear();
    p->UpdateNormalizedValue (0.25);
    EXPECT_TRUE (host.calls.empty());

    // Touch and Release each forward one call to the delegate.
    p->Touch();
    p->Release();
    EXPECT_EQ (host.calls, (std::vector<Call> { { "Touch", "ZBQX_000200", -1 }, { "Release", "ZBQX_000200", -1 } }));
}

TEST (ParameterTest, TaperChangeKeepsEitherTheRealOrTheNormalizedValue)
{
    LinearTaper wider (0.0f, 2.0f);

    auto keepReal = MakeParameter();
    // Keeping the real value: real 0.5 in 0..2 is normalized 0.25. Keeping the position:
    // normalized 0.5 in 0..2 is real 1.0.
    keepReal->SetTaperDelegate (wider, true);
    EXPECT_DOUBLE_EQ (keepReal->GetNormalizedValue(), 0.25);
    float real = 0;
    keepReal->GetValueAsFloat (&real);
    EXPECT_EQ (real, 0.5f);

    auto keepPosition = MakeParameter();
    keepPosition->SetTaperDelegate (wider, false);
    EXPECT_DOUBLE_EQ (keepPosition->GetNormalizedValue(), 0.5);
    keepPosition->GetValueAsFloat (&real);
    EXPECT_EQ (real, 1.0f);
}

TEST (ParameterTest, ParameterKeepsItsOwnCopyOfTheTaper)
{
    auto p = MakeParameter();
    {
        LinearTaper wider (0.0f, 2.0f);
        // The taper passed in is destroyed at the end of this block.
        p->SetTaperDelegate (wider, false);
    }
    // The caller's taper is gone; the parameter's copy still converts.
    p->SetNormalizedValue (0.25);
    float real = 0;
    p->GetValueAsFloat (&real);
    // Normalized 0.25 of 0..2 gives real 0.5.
    EXPECT_EQ (real, 0.5f);
}

TEST (ParameterTest, TaperChangeForcesTheNextUpdateThrough)
{
    RecordingDelegate host;
    auto p = MakeParameter();
    p->SetAutomationDelegate (&host);
    p->UpdateNormalizedValue (0.5);
    host.calls.clear();

    // The same value again posts nothing.
    p->UpdateNormalizedValue (0.5);
    EXPECT_TRUE (host.calls.empty());

    LinearTaper same (0.0f, 1.0f);
    // Even a taper identical to the current one posts the current value again.
    p->SetTaperDelegate (same, false);
    using Call = RecordingDelegate::Call;
    EXPECT_EQ (host.calls, (std::vector<Call> { { "CurrentValue", "ZBQX_000000", 0.5 } }));
}

TEST (ParameterTest, DisplayChangeAsksTheHostToRedraw)
{
    RecordingDelegate host;
    auto p = MakeParameter();
    p->SetAutomationDelegate (&host);
    host.calls.clear();

    // The display change posts the current value, and the text is now rendered with one decimal.
    AAX_CNumberDisplayDelegate<float, 1> oneDecimal;
    p->SetDisplayDelegate (oneDecimal);

    using Call = RecordingDelegate::Call;
    EXPECT_EQ (host.calls, (std::vector<Call> { { "CurrentValue", "ZBQX_000000", 0.5 } }));
    AAX_CString text;
    p->GetValueString (&text);
    EXPECT_STREQ (text.Get(), "0.5");
}

TEST (ParameterTest, DefaultValueChangesLeaveTheCurrentValue)
{
    auto p = MakeParameter();
    // A default of 1.5 clamps to 1.0. The current value stays at 0.5 until SetToDefaultValue.
    p->SetNormalizedDefaultValue (1.5);
    EXPECT_DOUBLE_EQ (p->GetNormalizedDefaultValue(), 1.0);
    EXPECT_DOUBLE_EQ (p->GetNormalizedValue(), 0.5);

    p->SetToDefaultValue();
    EXPECT_DOUBLE_EQ (p->GetNormalizedValue(), 1.0);
}

TEST (ParameterTest, TypeAndOrientationAreStored)
{
    auto p = MakeParameter();
    p->SetType (AAX_eParameterType_Discrete);
    p->SetOrientation (19);
    EXPECT_EQ (p->GetType(), AAX_eParameterType_Discrete);
    EXPECT_EQ (p->GetOrientation(), 19);
    // The four orientation flags combine to 19, the value stored above.
    EXPECT_EQ (AAX_eParameterOrientation_RightMinLeftMax | AAX_eParameterOrientation_TopMinBottomMax
                   | AAX_eParameterOrientation_RotarySingleDotMode | AAX_eParameterOrientation_RotaryRightMinLeftMax,
               19);
}

TEST (ParameterTest, ValueObjectAnswersOnlyTheFloatRead)
{
    // On a standalone value object the float read works. The string read returns false and leaves
    // the text as it was.
    AAX_CParameterValue<float> value ("id", 0.75f);
    std::unique_ptr<AAX_IParameterValue> clone (value.Clone());

    float f = 0;
    EXPECT_TRUE (clone->GetValueAsFloat (&f));
    EXPECT_EQ (f, 0.75f);
    EXPECT_STREQ (clone->Identifier(), "id");

    AAX_CString text ("kept");
    EXPECT_FALSE (clone->GetValueAsString (&text));
    EXPECT_STREQ (text.Get(), "kept");
}

} // namespace
