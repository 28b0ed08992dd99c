/*
 * Tests AAX_VPropertyMap and AAX_VComponentDescriptor against fakehost::Host. Its factory can
 * refuse chosen interface versions, and its log records each call that reaches a host object. Each
 * wrapper is created through the host and then written or queried. Tests check which calls reach
 * the host and which are answered locally with fixed results, and, once wrappers are destroyed,
 * that the host reports every reference returned. StemFormatTest runs one table of cases over
 * hosts with and without the description-host interface. ProcessProcFallbackTest refuses version 3
 * of the component descriptor, so AddProcessProc takes its older path, and starts ACF on a second
 * host whose services collect traces.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <cstdio>
#include <memory>
#include <string>

#include "AAX_CHostServices.h"
#include "AAX_Exports.h"
#include "AAX_VComponentDescriptor.h"
#include "AAX_VPropertyMap.h"
#include "FakeAaxHost.h"

namespace
{
using fakehost::kHostAnswer;

// forwarded says whether a host without the description-host interface still receives the call.
struct StemCase
{
    int32_t property;
    uint32_t value;
    bool forwarded;
};

// Lets gtest print a case with its value in hex.
void PrintTo (const StemCase& c, std::ostream* os)
{
    *os << "property " << c.property << ", value 0x" << std::hex << c.value;
}

class StemFormatTest : public ::testing::TestWithParam<StemCase>
{
};

// A host without the description-host interface is told only about stem formats 0 to 12 and
// the two special values; a host with it is trusted with every format.
TEST_P (StemFormatTest, OlderHostsAreToldOnlyOfTheFormatsTheyKnow)
{
    const StemCase c = GetParam();

    for (const bool descriptionHost : { false, true })
    {
        fakehost::Host host;
        host.offersDescriptionHost = descriptionHost;
        {
            std::unique_ptr<AAX_VPropertyMap> map (AAX_VPropertyMap::Create (&host));
            // The log is cleared after creation, so only the AddProperty call is judged.
            host.log.Clear();
            const AAX_Result result = map->AddProperty (static_cast<AAX_EProperty> (c.property), static_cast<AAX_CPropertyValue> (c.value));

            // A held-back call returns -20039 and makes no host call at all.
            if (c.forwarded || descriptionHost)
            {
                EXPECT_EQ (result, kHostAnswer) << std::hex << c.value;
                EXPECT_EQ (host.log.calls, std::vector<std::string> { "AddProperty" });
            }
            else
            {
                EXPECT_EQ (result, -20039) << std::hex << c.value;
                EXPECT_TRUE (host.log.calls.empty());
            }
        }
        // Destroying the map inside the block must give back every reference it took.
        EXPECT_TRUE (host.AllReferencesReturned());
    }
}

// Properties 51 and 52 mix forwarded and held-back values. Property 50 is forwarded even with
// 0x000D0002, which 51 and 52 hold back.
INSTANTIATE_TEST_SUITE_P (
    Values, StemFormatTest,
    ::testing::Values (StemCase { 51, 0x000D0002u, false }, StemCase { 52, 0x000D0002u, false },
                       StemCase { 51, 0x00110010u, false }, StemCase { 51, 0x000C0002u, true },
                       StemCase { 52, 0x00000001u, true }, StemCase { 51, 0xFFFF0000u, true },
                       StemCase { 51, 0xFF9C0000u, true }, StemCase { 51, 0xFFFE0000u, false },
                       StemCase { 50, 0x000D0002u, true }, StemCase { 13, 0x7FFF0000u, true }),
    [] (const ::testing::TestParamInfo<StemCase>& info) {
        // Each case is named from its property and eight-digit hex value, e.g.
        // Property51_Value000D0002.
        char name[32];
        std::snprintf (name, sizeof (name), "Property%d_Value%08X", info.param.property, info.param.value);
        return std::string (name);
    });

TEST (PropertyMapTest, DescriptionHostFoundOnTheMapObjectAlsoCounts)
{
    fakehost::Host host;
    // The host's root object does not answer, but the map object does.
    host.factory.refusedMapVersions.clear();
    {
        std::unique_ptr<AAX_VPropertyMap> map (AAX_VPropertyMap::Create (&host));
        // The last entry in propertyMaps is the host map made for this wrapper. It is taught to
        // answer only after the wrapper exists.
        fakehost::PropertyMap* const hostMap = host.factory.propertyMaps.back();
        hostMap->refs.Answer (IID_IAAXDescriptionHostV1, static_cast<AAX_IACFDescriptionHost*> (&host.descriptionHost),
                              &host.descriptionHost.refs);

        // Made before the map answered: still an older host.
        EXPECT_EQ (map->AddProperty (AAX_eProperty_InputStemFormat, 0x000D0002), -20039);

        std::unique_ptr<AAX_VPropertyMap> second (AAX_VPropertyMap::Create (&host));
        EXPECT_EQ (second->AddProperty (AAX_eProperty_InputStemFormat, 0x000D0002), -20039);
    }
    // Every reference, including those handed out through Answer, must be back.
    EXPECT_TRUE (host.AllReferencesReturned());
}

TEST (PropertyMapTest, IUnknownIsTheNewestVersionPresent)
{
    struct Case
    {
        std::vector<acfIID> refused;
        // newest 0 means no map was made, so GetIUnknown must return null.
        int newest;  // 0: none
    };
    const Case cases[] = {
        { {}, 3 },
        { { IID_IAAXPropertyMapV2 }, 3 },  // versions 1 and 3 only
        { { IID_IAAXPropertyMapV3 }, 2 },
        { { IID_IAAXPropertyMapV2, IID_IAAXPropertyMapV3 }, 1 },
        { { IID_IAAXPropertyMapV1 }, 0 },  // nothing made, so nothing to ask for later versions
    };

    for (const auto& c : cases)
    {
        fakehost::Host host;
        host.factory.refusedMapVersions = c.refused;
        {
            std::unique_ptr<AAX_VPropertyMap> map (AAX_VPropertyMap::Create (&host));
            // Each version is cast through its own interface, because the IACFUnknown pointer can
            // differ per base class.
            IACFUnknown* const expected =
                c.newest == 0 ? nullptr
                : c.newest == 1 ? static_cast<IACFUnknown*> (static_cast<AAX_IACFPropertyMap*> (host.factory.propertyMaps.back()))
                : c.newest == 2 ? static_cast<IACFUnknown*> (static_cast<AAX_IACFPropertyMap_V2*> (host.factory.propertyMaps.back()))
                                : static_cast<IACFUnknown*> (static_cast<AAX_IACFPropertyMap_V3*> (host.factory.propertyMaps.back()));
            EXPECT_EQ (map->GetIUnknown(), expected) << c.newest;
        }
        EXPECT_TRUE (host.AllReferencesReturned());
    }
}

TEST (PropertyMapTest, MissingVersionsAnswerTheirFixedResults)
{
    fakehost::Host host;
    host.factory.refusedMapVersions = { IID_IAAXPropertyMapV1, IID_IAAXPropertyMapV2, IID_IAAXPropertyMapV3 };
    {
        std::unique_ptr<AAX_VPropertyMap> map (AAX_VPropertyMap::Create (&host));
        AAX_CPropertyValue value = 0;
        const AAX_SPlugInIdentifierTriad* ids = nullptr;
        uint32_t count = 0;

        host.log.Clear();
        // With every version refused: reads return false, plain writes return -20004, the ID-array
        // add returns -20009, and nothing reaches the host log.
        EXPECT_FALSE (map->GetProperty (AAX_eProperty_ProductID, &value));
        EXPECT_EQ (map->AddProperty (AAX_eProperty_ProductID, 1), -20004);
        EXPECT_EQ (map->RemoveProperty (AAX_eProperty_ProductID), -20004);
        EXPECT_EQ (map->AddPropertyWithIDArray (AAX_eProperty_ProductID, nullptr, 0), -20009);
        EXPECT_FALSE (map->GetPropertyWithIDArray (AAX_eProperty_ProductID, &ids, &count));
        EXPECT_EQ (map->GetIUnknown(), nullptr);
        EXPECT_TRUE (host.log.calls.empty());
    }
    EXPECT_TRUE (host.AllReferencesReturned());
}

TEST (PropertyMapTest, WithoutVersion3PointersOfTheProcessRoutinesAreKeptLocally)
{
    fakehost::Host host;
    host.factory.refusedMapVersions = { IID_IAAXPropertyMapV3 };
    std::unique_ptr<AAX_VPropertyMap> map (AAX_VPropertyMap::Create (&host));

    // Without version 3, the native process and TI background routine pointers are kept in the
    // wrapper. Other properties are refused with -20009, and no AddPointerProperty reaches the
    // host.
    int routine = 0;
    EXPECT_EQ (map->AddPointerProperty (AAX_eProperty_NativeProcessProc, &routine), 0);
    EXPECT_EQ (map->AddPointerProperty (AAX_eProperty_TIBackgroundProc, "name"), 0);
    EXPECT_EQ (map->AddPointerProperty (AAX_eProperty_ProductID, &routine), -20009);
    EXPECT_EQ (map->AddPointerProperty (AAX_eProperty_InputStemFormat, &routine), -20009);

    const void* out = nullptr;
    EXPECT_TRUE (map->GetPointerProperty (AAX_eProperty_NativeProcessProc, &out));
    EXPECT_EQ (out, &routine);
    EXPECT_TRUE (map->GetPointerProperty (AAX_eProperty_TIBackgroundProc, &out));
    EXPECT_STREQ (static_cast<const char*> (out), "name");
    // An unset pointer property and a null output pointer both return false.
    EXPECT_FALSE (map->GetPointerProperty (AAX_eProperty_NativeInstanceInitProc, &out));
    EXPECT_FALSE (map->GetPointerProperty (AAX_eProperty_NativeProcessProc, nullptr));
    EXPECT_FALSE (host.log.Contains ("AddPointerProperty"));

    // With version 3 the host keeps them.
    fakehost::Host newer;
    std::unique_ptr<AAX_VPropertyMap> hostMap (AAX_VPropertyMap::Create (&newer));
    EXPECT_EQ (hostMap->AddPointerProperty (AAX_eProperty_ProductID, &routine), kHostAnswer);
    // A version-3 host stores the pointer in its own map's pointers table.
    EXPECT_EQ (newer.factory.propertyMaps.back()->pointers.at (AAX_eProperty_ProductID), &routine);
}

TEST (PropertyMapTest, WithoutAHostOrAFactoryTheMapHasNoInterfaces)
{
    // A null host still yields a map object, but its calls fail with -20004.
    std::unique_ptr<AAX_VPropertyMap> none (AAX_VPropertyMap::Create (nullptr));
    ASSERT_NE (none, nullptr);
    EXPECT_EQ (none->AddProperty (AAX_eProperty_ProductID, 1), -20004);
    EXPECT_EQ (none->GetIUnknown(), nullptr);

    // A factory that refuses, or answers without an object, behaves the same way, and still gets
    // every reference back.
    for (const auto mode : { fakehost::FactoryMode::refused, fakehost::FactoryMode::answersWithoutObject })
    {
        fakehost::Host host (mode);
        {
            std::unique_ptr<AAX_VPropertyMap> map (AAX_VPropertyMap::Create (&host));
            ASSERT_NE (map, nullptr);
            EXPECT_EQ (map->AddProperty (AAX_eProperty_ProductID, 1), -20004);
            EXPECT_EQ (map->GetIUnknown(), nullptr);
        }
        EXPECT_TRUE (host.AllReferencesReturned());
    }
}

TEST (PropertyMapTest, DuplicateCopiesValueAndPointerPropertiesInRange)
{
    fakehost::Host host;
    {
        AAX_VComponentDescriptor component (&host);
        AAX_IPropertyMap* const source = component.NewPropertyMap();
        int routine = 0;
        source->AddProperty (AAX_eProperty_ManufacturerID, 11);
        source->AddProperty (AAX_eProperty_OutputStemFormat, AAX_eStemFormat_Stereo);
        // MaxProp is still copied. 402 lies past it and is left out. Pointer properties are copied
        // too.
        source->AddProperty (AAX_eProperty_MaxProp, 5);
        source->AddProperty (static_cast<AAX_EProperty> (402), 6);  // beyond the copied range
        source->AddPointerProperty (AAX_eProperty_NativeProcessProc, &routine);

        AAX_IPropertyMap* const copy = component.DuplicatePropertyMap (source);
        ASSERT_NE (copy, nullptr);
        ASSERT_NE (copy, source);

        AAX_CPropertyValue value = 0;
        EXPECT_TRUE (copy->GetProperty (AAX_eProperty_ManufacturerID, &value));
        EXPECT_EQ (value, 11);
        EXPECT_TRUE (copy->GetProperty (AAX_eProperty_OutputStemFormat, &value));
        EXPECT_EQ (value, AAX_eStemFormat_Stereo);
        EXPECT_TRUE (copy->GetProperty (AAX_eProperty_MaxProp, &value));
        EXPECT_FALSE (copy->GetProperty (static_cast<AAX_EProperty> (402), &value));

        const void* pointer = nullptr;
        EXPECT_TRUE (copy->GetPointerProperty (AAX_eProperty_NativeProcessProc, &pointer));
        EXPECT_EQ (pointer, &routine);
    }
    EXPECT_TRUE (host.AllReferencesReturned());
}

// An empty routine whose address is registered and compared.
void AAX_CALLBACK Process (void* const[], const void*)
{
}

int32_t AAX_CALLBACK InitInstance (const void*, int32_t)
{
    return 0;
}

class ProcessProcFallbackTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Refusing version 3 sends AddProcessProc down its older registration path.
        host.factory.componentDescriptor.refs.Refuse (IID_IAAXComponentDescriptorV3);
        // ACF runs on servicesHost, so traces land there, apart from host, which serves the
        // components.
        ASSERT_EQ (ACFStartup (&servicesHost), 0);
    }
    void TearDown() override { ACFShutdown (nullptr); }

    fakehost::Host servicesHost;
    fakehost::Host host;
};

TEST_F (ProcessProcFallbackTest, NativeRoutineIsRegisteredFromTheMapWithoutTheBufferLength)
{
    {
        AAX_VComponentDescriptor component (&host);
        AAX_IPropertyMap* const map = component.NewPropertyMap();
        map->AddProperty (AAX_eProperty_PlugInID_Native, 1);
        map->AddProperty (AAX_eProperty_NativeAudioBufferLength, 10);
        map->AddPointerProperty (AAX_eProperty_NativeProcessProc, reinterpret_cast<const void*> (&Process));
        map->AddPointerProperty (AAX_eProperty_NativeInstanceInitProc, reinterpret_cast<const void*> (&InitInstance));

        // The preset 9s show which entries AddProcessProc writes. One native ID fills ids[0] with
        // 100, and ids[1] = 0 closes the list.
        AAX_CSelector ids[3] = { 9, 9, 9 };
        EXPECT_EQ (component.AddProcessProc (map, ids, 3), 0);

        const auto& natives = host.factory.componentDescriptor.nativeProcs;
        ASSERT_EQ (natives.size(), 1u);
        EXPECT_EQ (natives[0].proc, &Process);
        EXPECT_EQ (natives[0].init, &InitInstance);
        EXPECT_EQ (natives[0].background, nullptr);
        EXPECT_EQ (ids[0], 100u);
        EXPECT_EQ (ids[1], 0u);

        // The host got a copy of the map that lacks the buffer length.
        ASSERT_EQ (host.factory.propertyMaps.size(), 2u);
        // The native routine is registered with a second host map. That copy lacks the buffer
        // length, while the original map keeps it.
        EXPECT_EQ (natives[0].map, static_cast<AAX_IACFPropertyMap_V3*> (host.factory.propertyMaps[1]));
        EXPECT_EQ (host.factory.propertyMaps[1]->values.count (AAX_eProperty_NativeAudioBufferLength), 0u);
        EXPECT_EQ (host.factory.propertyMaps[1]->values.at (AAX_eProperty_PlugInID_Native), 1);
        EXPECT_EQ (host.factory.propertyMaps[0]->values.count (AAX_eProperty_NativeAudioBufferLength), 1u);
        EXPECT_TRUE (servicesHost.factory.hostServices.traces.empty());
    }
    EXPECT_TRUE (host.AllReferencesReturned());
}

TEST_F (ProcessProcFallbackTest, NativeAndTIRoutinesBothRegisterAndMissingValuesAreTraced)
{
    AAX_VComponentDescriptor component (&host);
    AAX_IPropertyMap* const map = component.NewPropertyMap();
    // An AudioSuite and a TI plug-in ID each lead to one registration, giving ids 100, 101 and the
    // closing 0. Each missing routine pointer is traced once, with priority 0x8000000.
    map->AddProperty (AAX_eProperty_PlugInID_AudioSuite, 2);
    map->AddProperty (AAX_eProperty_PlugInID_TI, 3);
    map->AddPointerProperty (AAX_eProperty_TIDLLFileName, "effect.dll");

    AAX_CSelector ids[3] = { 9, 9, 9 };
    EXPECT_EQ (component.AddProcessProc (map, ids, 3), 0);
    EXPECT_EQ (ids[0], 100u);
    EXPECT_EQ (ids[1], 101u);
    EXPECT_EQ (ids[2], 0u);

    ASSERT_EQ (host.factory.componentDescriptor.tiProcs.size(), 1u);
    EXPECT_EQ (host.factory.componentDescriptor.tiProcs[0].dll, "effect.dll");

    std::vector<std::string> texts;
    for (const auto& trace : servicesHost.factory.hostServices.traces)
    {
        EXPECT_EQ (trace.priority, 0x8000000);
        texts.push_back (trace.text);
    }
    EXPECT_EQ (texts, (std::vector<std::string> { "AAX_VComponentDescriptor::AddProcessProc - no value found for AAX_eProperty_NativeProcessProc",
                                                  "AAX_VComponentDescriptor::AddProcessProc - no value found for AAX_eProperty_TIProcessProc" }));
}

TEST_F (ProcessProcFallbackTest, TooSmallAnArrayOverflowsAndAFailedRegistrationStops)
{
    AAX_VComponentDescriptor component (&host);
    AAX_IPropertyMap* const map = component.NewPropertyMap();
    map->AddProperty (AAX_eProperty_PlugInID_Native, 1);
    map->AddProperty (AAX_eProperty_PlugInID_TI, 3);

    AAX_CSelector ids[2] = { 9, 9 };
    EXPECT_EQ (component.AddProcessProc (map, ids, 2), -20046);  // two IDs need room for the closing 0
    // The failure leaves the caller's array untouched.
    EXPECT_EQ (ids[0], 9u);
    EXPECT_EQ (component.AddProcessProc (map), 0);               // no array: nothing to fill

    // The native registration now answers -7. AddProcessProc returns that and never reaches the TI
    // registration.
    host.factory.componentDescriptor.nativeAnswer = -7;
    host.factory.componentDescriptor.tiProcs.clear();
    EXPECT_EQ (component.AddProcessProc (map, ids, 2), -7);
    EXPECT_TRUE (host.factory.componentDescriptor.tiProcs.empty());
}

TEST_F (ProcessProcFallbackTest, WithoutVersion1OrAMapNothingIsRegistered)
{
    AAX_VComponentDescriptor component (&host);
    // A null map registers nothing and returns -20004.
    EXPECT_EQ (component.AddProcessProc (nullptr), -20004);

    fakehost::Host older;
    // Refusing version 1 as well leaves no registration path: the call returns -20004 and nothing
    // is registered.
    older.factory.componentDescriptor.refs.Refuse (IID_IAAXComponentDescriptorV1);
    AAX_VComponentDescriptor none (&older);
    AAX_IPropertyMap* const map = none.NewPropertyMap();
    map->AddProperty (AAX_eProperty_PlugInID_Native, 1);
    EXPECT_EQ (none.AddProcessProc (map), -20004);
    EXPECT_TRUE (older.factory.componentDescriptor.nativeProcs.empty());
}

} // namespace
