/*
 * Tests the effect-parameters base through TestEffect and the fake host from EffectTestDoubles. It
 * covers parameter lookup by index and identifier, the answers for known and unknown identifiers,
 * value setting through the host's automation service, the change count, the bypass packet posted
 * by GenerateCoefficients, notifications, names fitted to a length, fixed answers and the
 * interfaces the effect answers. Most tests use a fixture whose effect is already initialized, so
 * its registry holds the ten kParameterIDs followed by the master bypass. The lifetime tests build
 * their own effect and host to observe Initialize, Uninitialize and Release.
 */
#include "EffectTestDoubles.h"

#include "AAX_IACFPageTable.h"

#include <gtest/gtest.h>

#include <functional>

using namespace effect_tests;

namespace
{
class EffectParameters : public EffectFixtureBase, public testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ (AAX_SUCCESS, effect->Initialize (&host)); }

    // Checks that a posted payload holds exactly one float and copies its bytes out with memcpy,
    // which avoids alignment and aliasing problems with the byte buffer.
    float floatAt (const std::vector<unsigned char>& payload)
    {
        float value = -1.0f;
        EXPECT_EQ (sizeof (float), payload.size());
        std::memcpy (&value, payload.data(), sizeof (value));
        return value;
    }
};

// A page table that answers only its own interface ID. Every operation succeeds without writing
// its outputs, and the fixed counts suit an object on the stack.
class FakePageTable : public AAX_IACFPageTable
{
public:
    // Both paths set the output, so a refused query leaves it null.
    ACFRESULT QueryInterface (const acfIID& iid, void** out) override
    {
        *out = iid == IID_IAAXPageTableV1 ? static_cast<AAX_IACFPageTable*> (this) : nullptr;
        return *out != nullptr ? ACF_OK : ACF_E_NOINTERFACE;
    }

    acfUInt32 AddRef() override { return 1; }
    acfUInt32 Release() override { return 1; }
    AAX_Result Clear() override { return AAX_SUCCESS; }
    AAX_Result Empty (AAX_CBoolean*) const override { return AAX_SUCCESS; }
    AAX_Result GetNumPages (int32_t*) const override { return AAX_SUCCESS; }
    AAX_Result InsertPage (int32_t) override { return AAX_SUCCESS; }
    AAX_Result RemovePage (int32_t) override { return AAX_SUCCESS; }
    AAX_Result GetNumMappedParameterIDs (int32_t, int32_t*) const override { return AAX_SUCCESS; }
    AAX_Result ClearMappedParameter (int32_t, int32_t) override { return AAX_SUCCESS; }
    AAX_Result GetMappedParameterID (int32_t, int32_t, AAX_IString*) const override { return AAX_SUCCESS; }
    AAX_Result MapParameterID (AAX_CParamID, int32_t, int32_t) override { return AAX_SUCCESS; }
};
} // namespace

TEST_F (EffectParameters, RegistryOrderIsTheOrderOfRegistration)
{
    int32_t count = 0;
    EXPECT_EQ (AAX_SUCCESS, effect->GetNumberOfParameters (&count));
    // Ten test parameters plus the master bypass.
    EXPECT_EQ (11, count);

    for (int32_t i = 0; i < 11; ++i)
    {
        AAX_CString id;
        EXPECT_EQ (AAX_SUCCESS, effect->GetParameterIDFromIndex (i, &id));
        // Indices 0 to 9 are the test identifiers in the order registered and 10 is the bypass;
        // GetParameterIndex must map each identifier back to the same index.
        EXPECT_STREQ (i < 10 ? kParameterIDs[i] : "MasterBypassID", id.Get());

        int32_t index = -5;
        EXPECT_EQ (AAX_SUCCESS, effect->GetParameterIndex (id.Get(), &index));
        EXPECT_EQ (i, index);
    }

    // One past the end, a negative index and a far one are all refused, and the output is cleared
    // rather than left stale.
    for (int32_t outside : { 11, -1, 1000 })
    {
        AAX_CString id ("stale");
        EXPECT_EQ (AAX_ERROR_INVALID_PARAMETER_ID, effect->GetParameterIDFromIndex (outside, &id));
        EXPECT_STREQ ("", id.Get());
    }

    AAX_CString bypass;
    EXPECT_EQ (AAX_SUCCESS, effect->GetMasterBypassParameter (&bypass));
    EXPECT_STREQ ("MasterBypassID", bypass.Get());

    // Registration went to the host's automation service, in order.
    ASSERT_GE (host.automation.events.size(), 11u);
    // Registration events come first in the log, so the first and eleventh entries are the first
    // parameter and the bypass.
    EXPECT_EQ ("register:ZBQX_000000", host.automation.events.front());
    EXPECT_EQ ("register:MasterBypassID", host.automation.events[10]);
}

TEST_F (EffectParameters, IndexLookupIsExactAndCaseSensitive)
{
    // Near misses of a registered identifier, differing by case, by one missing digit or by one
    // extra digit, plus an empty and a null identifier; each must fail and set the index to -1.
    for (AAX_CParamID id : { "zbqx_000300", "ZBQX_00030", "ZBQX_0003000", "", static_cast<const char*> (nullptr) })
    {
        int32_t index = 7;
        EXPECT_EQ (AAX_ERROR_INVALID_PARAMETER_ID, effect->GetParameterIndex (id, &index));
        EXPECT_EQ (-1, index);
    }
}

TEST_F (EffectParameters, RegistryIgnoresNullAndDuplicateParameters)
{
    // Same identifier as a registered parameter, but with a different name and default.
    auto* duplicate = TestEffect::makeParameter ("ZBQX_000300", "Other", 0.9f);
    effect->registry().AddParameter (duplicate);
    effect->registry().AddParameter (nullptr);

    // Neither the duplicate nor null changed the count, and the lookup still returns the parameter
    // registered first under that identifier.
    EXPECT_EQ (11, effect->registry().NumParameters());
    EXPECT_NE (duplicate, effect->registry().GetParameterByID ("ZBQX_000300"));
    EXPECT_EQ (nullptr, effect->registry().GetParameterByID (nullptr));
    delete duplicate; // refused, so still the caller's
}

TEST (EffectParametersWithoutBypass, MasterBypassIsEmpty)
{
    FakeHost host;
    auto* effect = new TestEffect();
    effect->AddRef();
    // Must be set before Initialize, because that is when parameters are registered.
    effect->withBypass = false;
    ASSERT_EQ (AAX_SUCCESS, effect->Initialize (&host));

    AAX_CString bypass ("x");
    EXPECT_EQ (AAX_SUCCESS, effect->GetMasterBypassParameter (&bypass));
    // The output is overwritten with an empty string, and the call still succeeds.
    EXPECT_STREQ ("", bypass.Get());
    // Drops the only reference, which frees the effect.
    effect->Release();
}

TEST_F (EffectParameters, UnknownIdentifiersAreRefusedAndOutputsLeftAlone)
{
    const char* unknown = "NOPE";
    AAX_CString text ("untouched");
    double number = 42.0;
    int32_t integer = 42;
    AAX_EParameterType type = AAX_eParameterType_Discrete;
    // Every output starts at a sentinel, so any write by a refused call shows.
    AAX_EParameterOrientation orientation = 42;

    // Each entry pairs a label for the failure message with a call on the unknown identifier.
    const std::vector<std::pair<const char*, std::function<AAX_Result()>>> operations {
        { "NumberOfSteps", [&] { return effect->GetParameterNumberOfSteps (unknown, &integer); } },
        { "GetDefault", [&] { return effect->GetParameterDefaultNormalizedValue (unknown, &number); } },
        { "SetDefault", [&] { return effect->SetParameterDefaultNormalizedValue (unknown, 0.5); } },
        { "Type", [&] { return effect->GetParameterType (unknown, &type); } },
        { "Orientation", [&] { return effect->GetParameterOrientation (unknown, &orientation); } },
        { "ValueFromString", [&] { return effect->GetParameterValueFromString (unknown, &number, AAX_CString ("0.5")); } },
        { "StringFromValue", [&] { return effect->GetParameterStringFromValue (unknown, 0.5, &text, 10); } },
        { "ValueString", [&] { return effect->GetParameterValueString (unknown, &text, 10); } },
        { "GetNormalized", [&] { return effect->GetParameterNormalizedValue (unknown, &number); } },
        { "SetNormalized", [&] { return effect->SetParameterNormalizedValue (unknown, 0.5); } },
        { "SetRelative", [&] { return effect->SetParameterNormalizedRelative (unknown, 0.1); } },
        { "Touch", [&] { return effect->TouchParameter (unknown); } },
        { "Release", [&] { return effect->ReleaseParameter (unknown); } },
        { "Update", [&] { return effect->UpdateParameterNormalizedValue (unknown, 0.5, AAX_eUpdateSource_Unspecified); } },
        { "UpdateRelative", [&] { return effect->UpdateParameterNormalizedRelative (unknown, 0.1); } },
    };

    const auto eventsBefore = host.automation.events.size();

    for (const auto& operation : operations)
    {
        // All sentinels are checked after every call, so a write is caught at the call that made
        // it.
        EXPECT_EQ (AAX_ERROR_INVALID_PARAMETER_ID, operation.second()) << operation.first;
        EXPECT_STREQ ("untouched", text.Get()) << operation.first;
        EXPECT_EQ (42.0, number) << operation.first;
        EXPECT_EQ (42, integer) << operation.first;
        EXPECT_EQ (AAX_eParameterType_Discrete, type) << operation.first;
        EXPECT_EQ (42, orientation) << operation.first;
    }

    // The refused calls also sent nothing to the host and counted no change.
    EXPECT_EQ (eventsBefore, host.automation.events.size());
    EXPECT_EQ (0, effect->changeCount());

    AAX_CBoolean automatable = true;
    EXPECT_EQ (AAX_ERROR_INVALID_PARAMETER_ID, effect->GetParameterIsAutomatable (unknown, &automatable));
    // Unlike the calls above, these two write their output on refusal: false for automatable and
    // null for the parameter.
    EXPECT_FALSE (automatable);

    // Starts from a real parameter so that the cleared pointer is visible.
    AAX_IParameter* parameter = effect->registry().GetParameter (0);
    EXPECT_EQ (AAX_ERROR_INVALID_PARAMETER_ID, effect->GetParameter (unknown, &parameter));
    EXPECT_EQ (nullptr, parameter);

    // Names of unknown parameters are empty, not errors.
    EXPECT_EQ (AAX_SUCCESS, effect->GetParameterName (unknown, &text));
    EXPECT_STREQ ("", text.Get());
    text = "untouched";
    EXPECT_EQ (AAX_SUCCESS, effect->GetParameterNameOfLength (unknown, &text, 8));
    EXPECT_STREQ ("", text.Get());
}

TEST_F (EffectParameters, KnownIdentifiersReachTheirParameter)
{
    const char* id = kParameterIDs[3]; // default 0.3

    AAX_CBoolean automatable = false;
    EXPECT_EQ (AAX_SUCCESS, effect->GetParameterIsAutomatable (id, &automatable));
    EXPECT_TRUE (automatable);

    int32_t steps = 0;
    EXPECT_EQ (AAX_SUCCESS, effect->GetParameterNumberOfSteps (id, &steps));
    EXPECT_EQ (128, steps); // a continuous parameter's default

    AAX_EParameterType type = AAX_eParameterType_Discrete;
    EXPECT_EQ (AAX_SUCCESS, effect->GetParameterType (id, &type));
    EXPECT_EQ (AAX_eParameterType_Continuous, type);

    AAX_EParameterOrientation orientation = 42;
    EXPECT_EQ (AAX_SUCCESS, effect->GetParameterOrientation (id, &orientation));
    // Orientation 0 overwrites the sentinel 42.
    EXPECT_EQ (0, orientation);

    AAX_CString name;
    EXPECT_EQ (AAX_SUCCESS, effect->GetParameterName (id, &name));
    EXPECT_STREQ ("Parameter 3", name.Get());

    double value = 0.0;
    EXPECT_EQ (AAX_SUCCESS, effect->GetParameterDefaultNormalizedValue (id, &value));
    // The default was given as a float, so it is compared as a float after the double round trip.
    EXPECT_FLOAT_EQ (0.3f, static_cast<float> (value));
    EXPECT_EQ (AAX_SUCCESS, effect->SetParameterDefaultNormalizedValue (id, 0.75));
    EXPECT_EQ (AAX_SUCCESS, effect->GetParameterDefaultNormalizedValue (id, &value));
    EXPECT_DOUBLE_EQ (0.75, value);
    EXPECT_FLOAT_EQ (0.3f, static_cast<float> (valueOf (id))); // the current value stays

    AAX_CString text;
    EXPECT_EQ (AAX_SUCCESS, effect->GetParameterValueString (id, &text, 2)); // the length is not applied
    EXPECT_STREQ ("0.300", text.Get());
    EXPECT_EQ (AAX_SUCCESS, effect->GetParameterStringFromValue (id, 0.25, &text, 10));
    EXPECT_STREQ ("0.250", text.Get());
    // With a limit of four characters the text comes back as 0.50 instead of 0.500.
    EXPECT_EQ (AAX_SUCCESS, effect->GetParameterStringFromValue (id, 0.5, &text, 4));
    EXPECT_STREQ ("0.50", text.Get());

    EXPECT_EQ (AAX_SUCCESS, effect->GetParameterValueFromString (id, &value, AAX_CString ("0.6")));
    EXPECT_FLOAT_EQ (0.6f, static_cast<float> (value));
    value = 42.0;
    // Text that is not a number is refused, and the output keeps its value.
    EXPECT_EQ (AAX_ERROR_INVALID_STRING_CONVERSION, effect->GetParameterValueFromString (id, &value, AAX_CString ("abc")));
    EXPECT_EQ (42.0, value);

    AAX_IParameter* parameter = nullptr;
    EXPECT_EQ (AAX_SUCCESS, effect->GetParameter (id, &parameter));
    ASSERT_NE (nullptr, parameter);
    EXPECT_STREQ (id, parameter->Identifier());

    int32_t selectorValue = 42;
    // Unimplemented, yet the output is still set to zero.
    EXPECT_EQ (AAX_ERROR_UNIMPLEMENTED, effect->GetParameterValueInfo (id, 0, &selectorValue));
    EXPECT_EQ (0, selectorValue);
}

TEST_F (EffectParameters, StepCountsThatOverflowInt32AreRefused)
{
    // 2^31 is one more than the largest int32_t, so it cannot be returned as a step count.
    effect->registry().GetParameterByID (kParameterIDs[0])->SetNumberOfSteps (0x80000000u);

    int32_t steps = 7;
    EXPECT_EQ (AAX_ERROR_SIGNED_INT_OVERFLOW, effect->GetParameterNumberOfSteps (kParameterIDs[0], &steps));
    // Refused without touching the output.
    EXPECT_EQ (7, steps);
}

TEST_F (EffectParameters, SettingAValueAsksTheHostWhichConfirmsIt)
{
    host.automation.events.clear();
    EXPECT_EQ (AAX_SUCCESS, effect->SetParameterNormalizedValue (kParameterIDs[3], 0.8));

    // The set is wrapped in a touch and a release, with the host's current-value report between
    // them.
    const std::vector<std::string> expected { "touch:ZBQX_000200", "set:ZBQX_000200", "current:ZBQX_000200", "release:ZBQX_000200" };
    EXPECT_EQ (expected, host.automation.events);
    EXPECT_FLOAT_EQ (0.8f, static_cast<float> (valueOf (kParameterIDs[3])));
    // The change is counted once.
    EXPECT_EQ (1, effect->changeCount());

    host.automation.events.clear();
    EXPECT_EQ (AAX_SUCCESS, effect->TouchParameter (kParameterIDs[3]));
    EXPECT_EQ (AAX_SUCCESS, effect->ReleaseParameter (kParameterIDs[3]));
    // Touch and release on their own each reach the host as one event.
    EXPECT_EQ ((std::vector<std::string> { "touch:ZBQX_000200", "release:ZBQX_000200" }), host.automation.events);
}

TEST_F (EffectParameters, RelativeChangesAreClampedToTheUnitRange)
{
    struct Case
    {
        double current, delta, expected;
    };

    // Each case is a starting value, a delta and the expected result: 0.9 + 0.3 is 1.2, clamped to
    // 1.0; 0.1 - 0.3 is -0.2, clamped to 0.0; the other two stay in range.
    const Case cases[] = { { 0.9, 0.3, 1.0 }, { 0.1, -0.3, 0.0 }, { 0.5, 0.25, 0.75 }, { 0.0, 0.0, 0.0 } };

    for (const auto& c : cases)
    {
        // Sets the starting value directly, then applies the delta through
        // SetParameterNormalizedRelative.
        effect->UpdateParameterNormalizedValue (kParameterIDs[1], c.current, AAX_eUpdateSource_Unspecified);
        EXPECT_EQ (AAX_SUCCESS, effect->SetParameterNormalizedRelative (kParameterIDs[1], c.delta));
        EXPECT_NEAR (c.expected, valueOf (kParameterIDs[1]), 1e-6) << c.current << " + " << c.delta;

        // The same cases run through UpdateParameterNormalizedRelative on a separate parameter, so
        // the two paths cannot affect each other.
        effect->UpdateParameterNormalizedValue (kParameterIDs[4], c.current, AAX_eUpdateSource_Unspecified);
        EXPECT_EQ (AAX_SUCCESS, effect->UpdateParameterNormalizedRelative (kParameterIDs[4], c.delta));
        EXPECT_NEAR (c.expected, valueOf (kParameterIDs[4]), 1e-6) << c.current << " + " << c.delta;
    }
}

TEST_F (EffectParameters, ChangeCountGrowsOnlyWhenAValueChanges)
{
    int32_t changes = -1;
    EXPECT_EQ (AAX_SUCCESS, effect->GetNumberOfChanges (&changes));
    // Initialize leaves the count at zero.
    EXPECT_EQ (0, changes);

    const double current = valueOf (kParameterIDs[5]);
    // Writing the current value again does not count as a change.
    EXPECT_EQ (AAX_SUCCESS, effect->UpdateParameterNormalizedValue (kParameterIDs[5], current, AAX_eUpdateSource_Unspecified));
    EXPECT_EQ (AAX_SUCCESS, effect->GetNumberOfChanges (&changes));
    EXPECT_EQ (0, changes);

    EXPECT_EQ (AAX_SUCCESS, effect->UpdateParameterNormalizedValue (kParameterIDs[5], 0.123, AAX_eUpdateSource_Unspecified));
    EXPECT_EQ (AAX_SUCCESS, effect->UpdateParameterNormalizedValue (kParameterIDs[6], 0.9, AAX_eUpdateSource_Unspecified));
    EXPECT_EQ (AAX_SUCCESS, effect->GetNumberOfChanges (&changes));
    // Two parameters changed once each.
    EXPECT_EQ (2, changes);
}

TEST_F (EffectParameters, BypassPacketIsPostedOnceWhenDirty)
{
    // A new packet is dirty: the first pass sends the bypass value, 0 as a float.
    EXPECT_EQ (AAX_SUCCESS, effect->GenerateCoefficients());
    ASSERT_EQ (1u, host.controller.posts.size());
    EXPECT_EQ (kBypassField, host.controller.posts[0].field);
    EXPECT_EQ (0.0f, floatAt (host.controller.posts[0].payload));

    // The packet is no longer dirty, so a second pass posts nothing.
    EXPECT_EQ (AAX_SUCCESS, effect->GenerateCoefficients());
    EXPECT_EQ (1u, host.controller.posts.size());

    // Another parameter's update sends nothing; the bypass's own update does, even unchanged.
    effect->UpdateParameterNormalizedValue (kParameterIDs[0], 0.7, AAX_eUpdateSource_Unspecified);
    EXPECT_EQ (AAX_SUCCESS, effect->GenerateCoefficients());
    EXPECT_EQ (1u, host.controller.posts.size());

    // The bypass update marks the packet dirty, and the next pass posts its new value, 1.0.
    effect->UpdateParameterNormalizedValue ("MasterBypassID", 1.0, AAX_eUpdateSource_Unspecified);
    EXPECT_EQ (AAX_SUCCESS, effect->GenerateCoefficients());
    ASSERT_EQ (2u, host.controller.posts.size());
    EXPECT_EQ (kBypassField, host.controller.posts[1].field);
    EXPECT_EQ (1.0f, floatAt (host.controller.posts[1].payload));

    effect->UpdateParameterNormalizedValue ("MasterBypassID", 1.0, AAX_eUpdateSource_Unspecified);
    EXPECT_EQ (AAX_SUCCESS, effect->GenerateCoefficients());
    EXPECT_EQ (3u, host.controller.posts.size());
}

TEST_F (EffectParameters, AFailedPostIsReportedAndNotRetried)
{
    host.controller.postResult = AAX_ERROR_POST_PACKET_FAILED;
    // The post's failure is returned from GenerateCoefficients.
    EXPECT_EQ (AAX_ERROR_POST_PACKET_FAILED, effect->GenerateCoefficients());

    host.controller.postResult = AAX_SUCCESS;
    EXPECT_EQ (AAX_SUCCESS, effect->GenerateCoefficients());
    // Across both passes, the fake records exactly one post.
    EXPECT_EQ (1u, host.controller.posts.size());
}

TEST_F (EffectParameters, PreviewNotificationOnlyTouchesAPreviewParameter)
{
    const int32_t on = 1;
    const auto eventsBefore = host.automation.events.size();
    // No parameter answers to PreviewID yet, so nothing reaches the host.
    EXPECT_EQ (AAX_SUCCESS, effect->NotificationReceived (AAX_eNotificationEvent_ASPreviewState, &on, sizeof (on)));
    EXPECT_EQ (eventsBefore, host.automation.events.size());

    // A float parameter refuses the bool write.
    effect->registry().AddParameter (TestEffect::makeParameter ("PreviewID", "Preview", 0.0f));
    EXPECT_EQ (AAX_SUCCESS, effect->NotificationReceived (AAX_eNotificationEvent_ASPreviewState, &on, sizeof (on)));
    // The value stays at its starting 0.
    EXPECT_EQ (0.0, valueOf ("PreviewID"));

    // Missing or short data is ignored rather than read.
    EXPECT_EQ (AAX_SUCCESS, effect->NotificationReceived (AAX_eNotificationEvent_ASPreviewState, nullptr, 4));
    // Two bytes are fewer than the int32_t the event carries.
    EXPECT_EQ (AAX_SUCCESS, effect->NotificationReceived (AAX_eNotificationEvent_ASPreviewState, &on, 2));
    // Other notifications are accepted with no data.
    EXPECT_EQ (AAX_SUCCESS, effect->NotificationReceived (AAX_eNotificationEvent_TrackNameChanged, nullptr, 0));
}

TEST_F (EffectParameters, NameOfLengthPicksTheLongestLineThatFits)
{
    effect->registry().AddParameter (TestEffect::makeParameter ("NAMED", "Drive\nDrv", 0.0f));

    struct Case
    {
        int32_t length;
        const char* expected;
    };

    // The lines are Drive (5) and Drv (3). A limit of 5 or more gives Drive and 3 or 4 gives Drv.
    // Below 3, the result is the first length characters, and both lines start with Dr, so these
    // cases do not show which line is cut. A limit of 0 or below gives an empty name.
    const Case cases[] = { { 8, "Drive" }, { 5, "Drive" }, { 4, "Drv" }, { 3, "Drv" }, { 2, "Dr" }, { 1, "D" }, { 0, "" }, { -3, "" } };

    for (const auto& c : cases)
    {
        AAX_CString name ("stale");
        EXPECT_EQ (AAX_SUCCESS, effect->GetParameterNameOfLength ("NAMED", &name, c.length));
        EXPECT_STREQ (c.expected, name.Get()) << "length " << c.length;
    }

    // With equally long lines the first wins.
    effect->registry().AddParameter (TestEffect::makeParameter ("TWINS", "Abc\nXyz", 0.0f));
    AAX_CString name;
    EXPECT_EQ (AAX_SUCCESS, effect->GetParameterNameOfLength ("TWINS", &name, 3));
    EXPECT_STREQ ("Abc", name.Get());

    // An empty name leaves the text as it was.
    effect->registry().AddParameter (TestEffect::makeParameter ("EMPTY", "", 0.0f));
    name = "kept";
    EXPECT_EQ (AAX_SUCCESS, effect->GetParameterNameOfLength ("EMPTY", &name, 8));
    EXPECT_STREQ ("kept", name.Get());

    // A null output is refused with a conversion error.
    EXPECT_EQ (AAX_ERROR_INVALID_STRING_CONVERSION, effect->GetParameterNameOfLength ("NAMED", nullptr, 8));
}

TEST_F (EffectParameters, FieldDataAndCustomData)
{
    unsigned char block[16];
    std::memset (block, 0xAA, sizeof (block));
    // Only the eight bytes named are zeroed; the rest keep 0xAA.
    EXPECT_EQ (AAX_SUCCESS, effect->ResetFieldData (5, block, 8));

    for (size_t i = 0; i < sizeof (block); ++i)
        EXPECT_EQ (i < 8 ? 0 : 0xAA, block[i]) << i;

    uint32_t written = 99;
    EXPECT_EQ (AAX_SUCCESS, effect->GetCustomData (0, sizeof (block), block, &written));
    // There is no custom data, so written is set to zero.
    EXPECT_EQ (0u, written);
}

TEST_F (EffectParameters, FixedAnswersOfTheRemainingSlots)
{
    float values[2] = { 0.0f, 1.0f };
    uint32_t meterX = 0, meterY = 0;
    float range[4] = {};

    EXPECT_EQ (AAX_ERROR_UNIMPLEMENTED, effect->GetCurveData (0, values, 2, values));
    EXPECT_EQ (AAX_ERROR_UNIMPLEMENTED, effect->GetCurveDataMeterIds (0, &meterX, &meterY));
    EXPECT_EQ (AAX_ERROR_UNIMPLEMENTED, effect->GetCurveDataDisplayRange (0, &range[0], &range[1], &range[2], &range[3]));
    EXPECT_EQ (AAX_SUCCESS, effect->Reserved26());
    EXPECT_EQ (AAX_SUCCESS, effect->Reserved38());
    EXPECT_EQ (AAX_SUCCESS, effect->Reserved41());
    EXPECT_EQ (AAX_SUCCESS, effect->Reserved42());
    // Reserved43 answers UNIMPLEMENTED, while the other reserved slots answer success.
    EXPECT_EQ (AAX_ERROR_UNIMPLEMENTED, effect->Reserved43());
    EXPECT_EQ (AAX_SUCCESS, effect->Reserved44());
    EXPECT_EQ (AAX_SUCCESS, effect->Reserved45());
}

TEST_F (EffectParameters, PageTableHookIsReachedOnlyThroughAHostPageTable)
{
    FakePageTable pageTable;
    FakeHost noPageTable;

    // A null argument and a host without a page table interface both succeed without reaching the
    // hook; only a real page table gets the hook's UNIMPLEMENTED.
    EXPECT_EQ (AAX_SUCCESS, effect->UpdatePageTable (1, 4, &host, nullptr));
    EXPECT_EQ (AAX_SUCCESS, effect->UpdatePageTable (1, 4, &host, &noPageTable));
    EXPECT_EQ (AAX_ERROR_UNIMPLEMENTED, effect->UpdatePageTable (1, 4, &host, &pageTable));
}

TEST_F (EffectParameters, AnswersItsFourInterfaceIDs)
{
    for (const acfIID& iid : { IID_IAAXEffectParametersV1, IID_IAAXEffectParametersV2, IID_IAAXEffectParametersV3,
                               IID_IAAXEffectParametersV4 })
    {
        void* out = nullptr;
        EXPECT_EQ (ACF_OK, effect->QueryInterface (iid, &out));
        // All four versions give the same pointer.
        EXPECT_EQ (static_cast<AAX_IACFEffectParameters*> (effect), out);
        EXPECT_EQ (1u, effect->Release()); // the query's reference; the fixture keeps its own
    }

    // Nowhere to put the interface: refused, and no reference is taken.
    for (const acfIID& iid : { IID_IAAXEffectParametersV1, IID_IAAXEffectParametersV4, IID_IACFUnknown })
    {
        EXPECT_EQ (ACF_E_POINTER, effect->QueryInterface (iid, nullptr));
        effect->AddRef();
        // The AddRef and Release pair returning one shows that the refused query took no
        // reference.
        EXPECT_EQ (1u, effect->Release());
    }

    // Preset so that the clearing on refusal is visible.
    void* out = &out;
    EXPECT_EQ (ACF_E_NOINTERFACE, effect->QueryInterface (IID_IAAXEffectGUIV1, &out));
    EXPECT_EQ (nullptr, out);

    EXPECT_EQ (ACF_OK, effect->QueryInterface (IID_IACFUnknown, &out));
    ASSERT_NE (nullptr, out);
    // The IACFUnknown answer is a different address from the parameters interface.
    EXPECT_NE (static_cast<void*> (static_cast<AAX_IACFEffectParameters*> (effect)), out);
    // Its Release returns one, the same count the queries above leave.
    EXPECT_EQ (1u, static_cast<IACFUnknown*> (out)->Release());
}

TEST (EffectParametersLifetime, LiveObjectCountFollowsTheEffect)
{
    // The counter is shared across tests, so the check is relative to its starting value.
    const int32_t before = sLiveObjectCount.load();
    auto* effect = new TestEffect();
    EXPECT_EQ (before + 1, sLiveObjectCount.load());

    effect->AddRef();
    // A new effect starts with no references: one AddRef followed by one Release destroys it.
    EXPECT_EQ (0u, effect->Release());
    EXPECT_EQ (before, sLiveObjectCount.load());
}

TEST (EffectParametersLifetime, FailingEffectInitIsReturnedAndLeavesTheBypassInTheChunk)
{
    FakeHost host;
    auto* effect = new TestEffect();
    effect->AddRef();
    // EffectInit will report this error.
    effect->effectInitResult = AAX_ERROR_NULL_OBJECT;

    EXPECT_EQ (AAX_ERROR_NULL_OBJECT, effect->Initialize (&host));
    EXPECT_EQ (1, effect->effectInitCalls);
    // The controller and transport are set before EffectInit runs, and they stay set after it
    // fails.
    EXPECT_NE (nullptr, effect->Controller());
    EXPECT_NE (nullptr, effect->Transport());

    // No bypass filtered: once registered, it is saved like any other parameter.
    effect->effectInitResult = AAX_SUCCESS;
    // A successful second EffectInit registers the parameters, the bypass among them.
    effect->EffectInit();
    uint32_t size = 0;
    EXPECT_EQ (AAX_SUCCESS, effect->GetChunkSize (0x656C636B, &size));
    EXPECT_EQ (244u + 28u, size); // "d_MasterBypassID\0" pads to 20, then 8 value bytes
    effect->Release();
}

TEST (EffectParametersLifetime, UninitializeUnregistersEveryParameterAndDropsTheProxies)
{
    FakeHost host;
    auto* effect = new TestEffect();
    effect->AddRef();
    ASSERT_EQ (AAX_SUCCESS, effect->Initialize (&host));
    host.automation.events.clear();

    EXPECT_EQ (AAX_SUCCESS, effect->Uninitialize());

    int32_t count = -1;
    effect->GetNumberOfParameters (&count);
    // Uninitialize empties the registry.
    EXPECT_EQ (0, count);
    // One unregister event per parameter, in registry order from the first to the bypass.
    ASSERT_EQ (11u, host.automation.events.size());
    EXPECT_EQ ("unregister:ZBQX_000000", host.automation.events.front());
    EXPECT_EQ ("unregister:MasterBypassID", host.automation.events.back());
    EXPECT_EQ (nullptr, effect->Controller());
    // The controller and transport proxies are gone.
    EXPECT_EQ (nullptr, effect->Transport());

    // The bypass packet is still dirty but its parameter is gone: nothing is posted.
    EXPECT_EQ (AAX_SUCCESS, effect->GenerateCoefficients());

    // With a parameter for it again, there is still no controller to post to.
    effect->registry().AddParameter (TestEffect::makeParameter ("MasterBypassID", "Master Bypass", 0.0f));
    effect->UpdateParameterNormalizedValue ("MasterBypassID", 1.0, AAX_eUpdateSource_Unspecified);
    // Posting needs the controller, so the dirty packet now fails with NULL_OBJECT and nothing
    // reaches the fake.
    EXPECT_EQ (AAX_ERROR_NULL_OBJECT, effect->GenerateCoefficients());
    EXPECT_TRUE (host.controller.posts.empty());
    effect->Release();
}

TEST (EffectParametersLifetime, ReleasingWithoutUninitializeStillUnregistersAndFreesEverything)
{
    FakeHost host;
    auto* effect = new TestEffect();
    effect->AddRef();
    ASSERT_EQ (AAX_SUCCESS, effect->Initialize (&host));
    host.automation.events.clear();

    // Release frees the initialized effect, and its teardown still unregisters all eleven
    // parameters in order.
    EXPECT_EQ (0u, effect->Release());
    ASSERT_EQ (11u, host.automation.events.size());
    EXPECT_EQ ("unregister:ZBQX_000000", host.automation.events.front());
    EXPECT_EQ ("unregister:MasterBypassID", host.automation.events.back());
}
