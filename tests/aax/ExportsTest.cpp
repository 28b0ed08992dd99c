/*
 * Tests the plug-in's exported entry points by compiling the export code into this binary and
 * driving it with fakehost objects. GetEffectDescriptions is defined here and calls gDescribe when
 * a test has set one, otherwise DescribeOneEffect, so each test decides how the registration's
 * description step behaves. Checks cover raw result codes, the out pointers the exports write, the
 * traces the started-up host services received, and whether every host reference taken was given
 * back. TearDown calls ACFShutdown and both SetUp and TearDown clear gDescribe, so no test
 * inherits the previous one's describer or start-up.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <functional>
#include <stdexcept>
#include <string>

// The exports are compiled into the test as the framework compiles them into the plug-in.
#include "AAX_Exports.cpp"

#include "AAX_CHostServices.h"
#include "AAX_Errors.h"
#include "AAX_Exception.h"
#include "AAX_ICollection.h"
#include "AAX_IComponentDescriptor.h"
#include "AAX_IDescriptionHost.h"
#include "AAX_IEffectDescriptor.h"
#include "AAX_IFeatureInfo.h"
#include "AAX_IPropertyMap.h"
#include "CACFUnknown.h"
#include "FakeAaxHost.h"

namespace
{
// The description routine the registration calls; each test puts in its own.
std::function<AAX_Result (AAX_ICollection*)> gDescribe;

// Empty native process routine; only its address is used, as the routine handed to
// AddProcessProc_Native.
void AAX_CALLBACK ProcessNothing (void* const[], const void*)
{
}

// Describes one effect with one component, as the framework does.
AAX_Result DescribeOneEffect (AAX_ICollection* collection)
{
    // A null descriptor ends the description with AAX_ERROR_NULL_OBJECT before any other host
    // call; the later calls' results are not checked, so a refusing host still receives the whole
    // sequence.
    AAX_IEffectDescriptor* const descriptor = collection->NewDescriptor();

    if (descriptor == nullptr)
        return AAX_ERROR_NULL_OBJECT;

    descriptor->AddName ("Effect");
    descriptor->AddCategory (64);

    // One audio input at field 0 and a map declaring mono input; that map is the one the native
    // routine is registered with, and the registration test matches it against the factory's first
    // created map.
    AAX_IComponentDescriptor* const component = descriptor->NewComponentDescriptor();
    component->AddAudioIn (0);
    AAX_IPropertyMap* const properties = component->NewPropertyMap();
    properties->AddProperty (AAX_eProperty_InputStemFormat, AAX_eStemFormat_Mono);
    component->AddProcessProc_Native (ProcessNothing, properties);
    descriptor->AddComponent (component);

    // The two package names are added in this order, which the registration test expects as
    // "Short" then "Long Name".
    collection->AddEffect ("org.example.effect", descriptor);
    collection->SetManufacturerName ("Maker");
    collection->AddPackageName ("Short");
    collection->AddPackageName ("Long Name");
    collection->SetPackageVersion (0x10000);
    return AAX_SUCCESS;
}
}

// Global so the compiled-in exports can call it by name; an empty gDescribe falls back to the
// one-effect description.
AAX_Result GetEffectDescriptions (AAX_ICollection* collection)
{
    return gDescribe ? gDescribe (collection) : DescribeOneEffect (collection);
}

namespace
{

class ExportsTest : public ::testing::Test
{
protected:
    void SetUp() override { gDescribe = nullptr; }
    void TearDown() override
    {
        // Runs after every test, whether or not it called ACFStartup.
        ACFShutdown (nullptr);
        gDescribe = nullptr;
    }

    // Host services from a well-behaved host, to see the registration's traces.
    fakehost::Host servicesHost;
    // Traces kept by servicesHost's services object, which is what ACFStartup receives in the
    // tests that start up; each registration uses a separate Host.
    const std::vector<fakehost::HostServices::TraceRecord>& Traces() const { return servicesHost.factory.hostServices.traces; }
};

TEST_F (ExportsTest, SdkVersionIsInterface24WithItsRevision)
{
    acfUInt64 version = 0;
    EXPECT_EQ (ACFGetSDKVersion (&version), 0);
    EXPECT_EQ (version, 0x00000204013449EAull);
}

TEST_F (ExportsTest, NoClassFactoryAndNoFurtherComponents)
{
    // Out pointers start as non-null sentinels so the test shows the exports clear them rather
    // than leave them.
    void* factory = reinterpret_cast<void*> (0x1);
    EXPECT_EQ (ACFGetClassFactory (nullptr, IID_IACFUnknown, IID_IACFUnknown, &factory), -20009);
    EXPECT_EQ (factory, nullptr);

    fakehost::Host host;
    IACFComponentDefinition* definition = reinterpret_cast<IACFComponentDefinition*> (0x1);
    // Even for component index 3 the export answers 0 and nulls the definition.
    EXPECT_EQ (ACFRegisterComponent (&host, 3, &definition), 0);
    EXPECT_EQ (definition, nullptr);
}

// Each live CACFUnknown adds one to what ACFCanUnloadNow returns; leaving the block destroys both
// and the count returns to 0.
TEST_F (ExportsTest, CanUnloadNowCountsLiveObjects)
{
    // Must start at 0, or the later counts would include objects still alive from earlier.
    ASSERT_EQ (ACFCanUnloadNow (nullptr), 0);

    {
        CACFUnknown effect;
        EXPECT_EQ (ACFCanUnloadNow (nullptr), 1);
        CACFUnknown gui;
        EXPECT_EQ (ACFCanUnloadNow (nullptr), 2);
    }

    EXPECT_EQ (ACFCanUnloadNow (nullptr), 0);
}

// Runs the default description against a present factory and follows each object the factory made
// through the collection, effect descriptor and component.
TEST_F (ExportsTest, RegistrationDescribesTheEffectAndHandsBackThePluginDefinition)
{
    fakehost::Host host;
    IACFPluginDefinition* definition = nullptr;

    ASSERT_EQ (ACFRegisterPlugin (&host, &definition), 0);
    ASSERT_EQ (definition, &host.factory.collection.definition);

    const auto& collection = host.factory.collection;
    ASSERT_EQ (collection.effectIDs, (std::vector<std::string> { "org.example.effect" }));
    EXPECT_EQ (collection.effectDescriptors[0], static_cast<AAX_IACFEffectDescriptor*> (&host.factory.effectDescriptor));
    EXPECT_EQ (collection.packageNames, (std::vector<std::string> { "Short", "Long Name" }));
    EXPECT_EQ (host.factory.effectDescriptor.components[0],
               static_cast<AAX_IACFComponentDescriptor*> (&host.factory.componentDescriptor));

    // The native routine went to the host with the component's map.
    ASSERT_EQ (host.factory.componentDescriptor.nativeProcs.size(), 1u);
    ASSERT_EQ (host.factory.propertyMaps.size(), 1u);
    // The map passed to the host is the factory's first created map, seen through its V3
    // interface.
    EXPECT_EQ (host.factory.componentDescriptor.nativeProcs[0].map,
               static_cast<AAX_IACFPropertyMap_V3*> (host.factory.propertyMaps[0]));
    // The mono input format added by DescribeOneEffect reached the host's map.
    EXPECT_EQ (host.factory.propertyMaps[0]->values.at (AAX_eProperty_InputStemFormat), AAX_eStemFormat_Mono);

    // Everything made for the description is gone; only the definition's reference is the host's.
    EXPECT_EQ (definition->Release(), 1u);
    EXPECT_TRUE (host.AllReferencesReturned());
}

// A describer returning AAX_ERROR_NULL_OBJECT yields two traces, the checked-result throw with
// priority 0x4000000 and then the handler's catch with 0x8000000, and the out pointer keeps its
// sentinel.
TEST_F (ExportsTest, FailedDescriptionTracesTwiceAndLeavesTheOutPointer)
{
    ASSERT_EQ (ACFStartup (&servicesHost), 0);
    gDescribe = [] (AAX_ICollection*) { return AAX_Result (AAX_ERROR_NULL_OBJECT); };

    fakehost::Host host;
    auto* const untouched = reinterpret_cast<IACFPluginDefinition*> (0x1234);
    IACFPluginDefinition* definition = untouched;

    EXPECT_EQ (ACFRegisterPlugin (&host, &definition), -20004);
    EXPECT_EQ (definition, untouched);

    ASSERT_EQ (Traces().size(), 2u);
    EXPECT_EQ (Traces()[0].priority, 0x4000000);
    EXPECT_EQ (Traces()[0].text, "AAX_CheckedResult - throwing AAX_ERROR_NULL_OBJECT (-20004)");
    EXPECT_EQ (Traces()[1].priority, 0x8000000);
    EXPECT_EQ (Traces()[1].text, "AAXRegisterPlugin exception caught: AAX_ERROR_NULL_OBJECT (-20004)");
    EXPECT_TRUE (host.AllReferencesReturned());
}

// With the factory refused at the root, collection calls return -20004 instead of kHostAnswer,
// which shows no host object answers them.
TEST_F (ExportsTest, HostRefusingTheFactoryGetsNoEffectAndMinus20004)
{
    ASSERT_EQ (ACFStartup (&servicesHost), 0);

    AAX_Result addEffect = 0, manufacturer = 0;
    // Captures the two collection results before running the standard description through the same
    // collection.
    gDescribe = [&] (AAX_ICollection* collection) {
        AAX_IEffectDescriptor* const descriptor = collection->NewDescriptor();
        addEffect = collection->AddEffect ("org.example.effect", descriptor);
        manufacturer = collection->SetManufacturerName ("Maker");
        // The full description runs through proxies without host interfaces.
        return DescribeOneEffect (collection);
    };

    fakehost::Host host (fakehost::FactoryMode::refused);
    IACFPluginDefinition* definition = nullptr;

    EXPECT_EQ (ACFRegisterPlugin (&host, &definition), -20004);
    EXPECT_EQ (addEffect, -20004);
    EXPECT_EQ (manufacturer, -20004);
    ASSERT_FALSE (Traces().empty());
    EXPECT_EQ (Traces().back().text, "AAXRegisterPlugin exception caught: AAX_ERROR_NULL_OBJECT (-20004)");
    EXPECT_TRUE (host.AllReferencesReturned());
}

TEST_F (ExportsTest, FactoryAnsweringWithoutAnObjectEndsTheRegistrationWithMinus20042)
{
    ASSERT_EQ (ACFStartup (&servicesHost), 0);

    // The root answers OK for the factory but leaves out null; only the handler's trace appears,
    // with "unknown" as its text.
    fakehost::Host host (fakehost::FactoryMode::answersWithoutObject);
    IACFPluginDefinition* definition = nullptr;

    EXPECT_EQ (ACFRegisterPlugin (&host, &definition), -20042);
    ASSERT_EQ (Traces().size(), 1u);
    EXPECT_EQ (Traces()[0].priority, 0x8000000);
    EXPECT_EQ (Traces()[0].text, "AAXRegisterPlugin exception caught: unknown");
    EXPECT_TRUE (host.AllReferencesReturned());
}

TEST_F (ExportsTest, FactoryWithoutObjectForADescriptorAlsoEndsWithMinus20042)
{
    fakehost::Host host;
    IACFPluginDefinition* definition = nullptr;

    // The host's factory works for the collection but answers without an object afterwards.
    gDescribe = [&] (AAX_ICollection* collection) {
        // From here on the root answers the factory query with OK and no object, so the
        // NewDescriptor call below finds no factory object.
        host.factoryMode = fakehost::FactoryMode::answersWithoutObject;
        // The result is not checked; the registration's -20042 alone shows the failure.
        collection->NewDescriptor();
        return AAX_Result (AAX_SUCCESS);
    };

    EXPECT_EQ (ACFRegisterPlugin (&host, &definition), -20042);
    EXPECT_EQ (definition, nullptr);
    EXPECT_TRUE (host.AllReferencesReturned());
}

// A null host fails registration with -20004 and leaves the out pointer null; ACFStartup with null
// still answers 0 and stores no host services.
TEST_F (ExportsTest, NullHostRegistersNothing)
{
    IACFPluginDefinition* definition = nullptr;
    EXPECT_EQ (ACFRegisterPlugin (nullptr, &definition), -20004);
    EXPECT_EQ (definition, nullptr);
    EXPECT_EQ (ACFStartup (nullptr), 0);
    EXPECT_EQ (sHostServices.load(), nullptr);
}

TEST_F (ExportsTest, CollectionRefusingThePluginDefinitionGivesMinus20004)
{
    fakehost::Host host;
    // The collection refuses the plug-in definition query, so registration fails and nulls the
    // sentinel out pointer.
    host.factory.collection.giveDefinition = false;
    auto* definition = reinterpret_cast<IACFPluginDefinition*> (0x1234);

    EXPECT_EQ (ACFRegisterPlugin (&host, &definition), -20004);
    EXPECT_EQ (definition, nullptr);
    EXPECT_TRUE (host.AllReferencesReturned());
}

// One parameterised case: what the describer throws, the result registration must return and the
// single trace text expected.
struct ThrowCase
{
    const char* name;
    std::function<void()> raise;
    AAX_Result result;
    const char* trace;
};

// Lets gtest print a case by its name rather than its raw bytes.
void PrintTo (const ThrowCase& c, std::ostream* os)
{
    *os << c.name;
}

// Keeps ExportsTest's setup and tear-down and takes a ThrowCase as its parameter.
class RegistrationHandlerTest : public ExportsTest, public ::testing::WithParamInterface<ThrowCase>
{
};

TEST_P (RegistrationHandlerTest, EachExceptionKindHasItsResultAndTrace)
{
    ASSERT_EQ (ACFStartup (&servicesHost), 0);
    // A capture-less lambda can still call GetParam because it is a static member of
    // WithParamInterface.
    gDescribe = [] (AAX_ICollection*) -> AAX_Result {
        GetParam().raise();
        return AAX_SUCCESS;
    };

    fakehost::Host host;
    IACFPluginDefinition* definition = nullptr;
    EXPECT_EQ (ACFRegisterPlugin (&host, &definition), GetParam().result);
    // Exactly one trace: these exceptions are thrown directly, so none passes through the
    // checked-result trace seen in the failing-result test.
    ASSERT_EQ (Traces().size(), 1u);
    EXPECT_EQ (Traces()[0].priority, 0x8000000);
    EXPECT_EQ (Traces()[0].text, GetParam().trace);
    EXPECT_TRUE (host.AllReferencesReturned());
}

// Only ResultError keeps its own code, -20035; every other kind gives -20042, with the Any
// exception's message, function and line, the standard exception's text, or "unknown".
INSTANTIATE_TEST_SUITE_P (
    Kinds, RegistrationHandlerTest,
    ::testing::Values (
        ThrowCase { "ResultError", [] { throw AAX::Exception::ResultError (-20035); }, -20035,
                    "AAXRegisterPlugin exception caught: AAX_ERROR_DUPLICATE_EFFECT_ID (-20035)" },
        ThrowCase { "AnyLayerException", [] { throw AAX::Exception::Any ("odd", "Describe", "9"); }, -20042,
                    "AAXRegisterPlugin exception caught: odd func:Describe line:9" },
        ThrowCase { "StandardException", [] { throw std::runtime_error ("boom"); }, -20042, "AAXRegisterPlugin exception caught: boom" },
        ThrowCase { "AnythingElse", [] { throw 7; }, -20042, "AAXRegisterPlugin exception caught: unknown" }),
    [] (const ::testing::TestParamInfo<ThrowCase>& info) { return std::string (info.param.name); });

} // namespace
