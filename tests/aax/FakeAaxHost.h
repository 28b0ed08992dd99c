/*
 * Models the host side of the component model with objects whose QueryInterface answers come from
 * a per-object Refs table, so a test can drop one interface version with Refuse and see how the
 * layer copes. Host is the root: it answers the component factory as FactoryMode says, a
 * description host if offered, and a host definition. Factory serves host services, collection,
 * both descriptors and the page table from single members it owns, and makes a new PropertyMap per
 * request. The objects Host builds share its Log, and AllReferencesReturned compares every count
 * with its starting value.
 */
#pragma once

// A configurable stand-in for the host side of the component model, for the proxy, start-up
// and registration tests. Every host operation records its name in a shared log and answers
// kHostAnswer (or the neutral value of its type); every host object counts its references so a
// test can see that the proxies give back every reference they took. Which interface versions
// exist, and how the component factory answers, is chosen per test.

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "AAX_Errors.h"
#include "AAX_IACFAutomationDelegate.h"
#include "AAX_IACFCollection.h"
#include "AAX_IACFComponentDescriptor.h"
#include "AAX_IACFController.h"
#include "AAX_IACFDescriptionHost.h"
#include "AAX_IACFEffectDescriptor.h"
#include "AAX_IACFFeatureInfo.h"
#include "AAX_IACFHostServices.h"
#include "AAX_IACFPageTable.h"
#include "AAX_IACFPageTableController.h"
#include "AAX_IACFPropertyMap.h"
#include "AAX_IACFTransport.h"
#include "AAX_IACFViewContainer.h"
#include "AAX_UIDs.h"
#include "IACFComponentFactory.h"
#include "IACFDefinition.h"
#include "IACFPluginDefinition.h"

namespace fakehost
{

// What a host operation answers when it is reached: no result of the layer has this value.
constexpr AAX_Result kHostAnswer = 4242;

// Ordered list of logged operation names; Contains is a linear search, and a name logged twice is
// stored twice.
struct Log
{
    std::vector<std::string> calls;

    void Add (std::string call) { calls.push_back (std::move (call)); }
    bool Contains (const std::string& call) const
    {
        for (const auto& c : calls)
            if (c == call)
                return true;
        return false;
    }
    void Clear() { calls.clear(); }
};

// Reference count and the interface IDs an object answers. The host owns its objects; a count
// above 1 after a test means a reference the layer never gave back.
class Refs
{
public:
    // Starts at 1 for the host's own reference; queries raise the owner's count, AddRef and
    // Release change it directly, and nothing is freed at zero.
    int count = 1;

    // One entry of the answer table: the interface ID, the pointer handed out for it, and the Refs
    // charged with the reference.
    struct Answer_
    {
        acfIID iid;
        void* itf;
        Refs* owner;  // whose count the handed-out reference raises
    };
    std::vector<Answer_> answers;

    template <typename Interface>
    void Answer (const acfIID& iid, Interface* itf, Refs* owner = nullptr)
    {
        // The caller passes a pointer already cast to the matching base, so each version answers
        // with its own subobject address; owner defaults to this table's object.
        answers.push_back ({ iid, static_cast<void*> (itf), owner != nullptr ? owner : this });
    }

    // Stops answering iid: the version is missing.
    void Refuse (const acfIID& iid)
    {
        // Removes every entry with this ID, not only the first; erase returns the next iterator,
        // so no entry is skipped.
        for (auto it = answers.begin(); it != answers.end();)
            it = IsEqualInterfaceID (it->iid, iid) ? answers.erase (it) : it + 1;
    }

    // Out is nulled first, so a miss always leaves null; the first matching entry wins, and its
    // owner, which need not be this object, gets the added reference.
    ACFRESULT Query (const acfIID& iid, void** out)
    {
        *out = nullptr;

        for (const auto& answer : answers)
        {
            if (IsEqualInterfaceID (answer.iid, iid))
            {
                *out = answer.itf;
                ++answer.owner->count;
                return ACF_OK;
            }
        }

        return ACF_E_NOINTERFACE;
    }
};

// Adds a Refs member and the three IACFUnknown methods backed by it; Collection, Controller and
// Host declare their own instead.
#define FAKEHOST_UNKNOWN                                                                                  \
    Refs refs;                                                                                            \
    ACFRESULT QueryInterface (const acfIID& iid, void** out) override { return refs.Query (iid, out); }   \
    acfUInt32 AddRef() override { return static_cast<acfUInt32> (++refs.count); }                         \
    acfUInt32 Release() override { return static_cast<acfUInt32> (--refs.count); }

// Defines an override that logs only the method name, ignores its arguments and returns
// kHostAnswer, so a result of 4242 proves the host was reached; FAKEHOST_COP does the same for
// const methods.
#define FAKEHOST_OP(name, params)  AAX_Result name params override { log.Add (#name); return kHostAnswer; }
#define FAKEHOST_COP(name, params) AAX_Result name params const override { log.Add (#name); return kHostAnswer; }

// Holds the log by reference, so the Log must outlive every object built on it.
class Base
{
public:
    explicit Base (Log& l) : log (l) {}
    Log& log;
};

// One object answers all three host-services versions; traces and assertion failures are kept with
// their arguments.
class HostServices : public AAX_IACFHostServices_V3, public Base
{
public:
    explicit HostServices (Log& l) : Base (l)
    {
        refs.Answer (IID_IAAXHostServicesV1, static_cast<AAX_IACFHostServices*> (this));
        refs.Answer (IID_IAAXHostServicesV2, static_cast<AAX_IACFHostServices_V2*> (this));
        refs.Answer (IID_IAAXHostServicesV3, static_cast<AAX_IACFHostServices_V3*> (this));
    }
    FAKEHOST_UNKNOWN

    struct TraceRecord { int32_t priority; std::string text; };
    struct AssertRecord { std::string file; int32_t line; std::string note; int32_t flags; };
    std::vector<TraceRecord> traces;
    std::vector<AssertRecord> asserts;

    // Logged only; unlike HandleAssertFailure, its arguments are not kept.
    AAX_Result Assert (const char*, int32_t, const char*) override { log.Add ("Assert"); return kHostAnswer; }
    AAX_Result Trace (int32_t priority, const char* message) override
    {
        log.Add ("Trace");
        // The message is copied, so the record outlives the caller's buffer.
        traces.push_back ({ priority, message });
        return kHostAnswer;
    }
    FAKEHOST_OP (StackTrace, (int32_t, int32_t, const char*))
    AAX_Result HandleAssertFailure (const char* file, int32_t line, const char* note, int32_t flags) override
    {
        log.Add ("HandleAssertFailure");
        asserts.push_back ({ file, line, note, flags });
        return kHostAnswer;
    }
};

// Has an empty answer table, so any query on it yields no interface; Collection raises its count
// when handing it out.
class PluginDefinition : public IACFPluginDefinition
{
public:
    FAKEHOST_UNKNOWN
};

class Collection : public AAX_IACFCollection, public Base
{
public:
    explicit Collection (Log& l) : Base (l)
    {
        refs.Answer (IID_IAAXCollectionV1, static_cast<AAX_IACFCollection*> (this));
        // This entry is charged to the collection, but Collection's own QueryInterface answers
        // that ID before the table is consulted.
        refs.Answer (IID_IACFPluginDefinition, static_cast<IACFPluginDefinition*> (&definition));
    }
    // The plug-in definition is answered on the collection's behalf by a separate object.
    ACFRESULT QueryInterface (const acfIID& iid, void** out) override
    {
        // Handled first so the reference lands on the definition's count, which the registration
        // test checks through Release, leaving the collection's count untouched.
        if (IsEqualInterfaceID (iid, IID_IACFPluginDefinition))
        {
            // With giveDefinition false the query fails with a null out, which registration
            // reports as -20004.
            if (! giveDefinition)
            {
                *out = nullptr;
                return ACF_E_NOINTERFACE;
            }
            *out = static_cast<IACFPluginDefinition*> (&definition);
            ++definition.refs.count;
            return ACF_OK;
        }
        return refs.Query (iid, out);
    }
    acfUInt32 AddRef() override { return static_cast<acfUInt32> (++refs.count); }
    acfUInt32 Release() override { return static_cast<acfUInt32> (--refs.count); }

    Refs refs;
    PluginDefinition definition;
    bool giveDefinition = true;
    // Arguments of AddEffect and AddPackageName in call order; descriptor pointers are kept as
    // given, without taking a reference.
    std::vector<std::string> effectIDs;
    std::vector<IACFUnknown*> effectDescriptors;
    std::vector<std::string> packageNames;

    FAKEHOST_OP (Reserved1, ())
    FAKEHOST_OP (Reserved2, ())
    FAKEHOST_OP (Reserved3, ())
    FAKEHOST_OP (Reserved4, ())
    AAX_Result AddEffect (const char* id, IACFUnknown* descriptor) override
    {
        log.Add ("AddEffect");
        effectIDs.push_back (id);
        effectDescriptors.push_back (descriptor);
        return kHostAnswer;
    }
    FAKEHOST_OP (SetManufacturerName, (const char*))
    AAX_Result AddPackageName (const char* name) override
    {
        log.Add ("AddPackageName");
        packageNames.push_back (name);
        return kHostAnswer;
    }
    FAKEHOST_OP (SetPackageVersion, (uint32_t))
    FAKEHOST_OP (SetProperties, (IACFUnknown*))
};

// Keeps the components and maps it receives, in call order and without references; SetProperties
// and AddMeterDescription both append to maps.
class EffectDescriptor : public AAX_IACFEffectDescriptor_V2, public Base
{
public:
    explicit EffectDescriptor (Log& l) : Base (l)
    {
        refs.Answer (IID_IAAXEffectDescriptorV1, static_cast<AAX_IACFEffectDescriptor*> (this));
        refs.Answer (IID_IAAXEffectDescriptorV2, static_cast<AAX_IACFEffectDescriptor_V2*> (this));
    }
    FAKEHOST_UNKNOWN
    std::vector<IACFUnknown*> components;
    std::vector<IACFUnknown*> maps;

    AAX_Result AddComponent (IACFUnknown* component) override
    {
        log.Add ("AddComponent");
        components.push_back (component);
        return kHostAnswer;
    }
    FAKEHOST_OP (AddName, (const char*))
    FAKEHOST_OP (AddCategory, (uint32_t))
    FAKEHOST_OP (AddCategoryBypassParameter, (uint32_t, AAX_CParamID))
    FAKEHOST_OP (AddProcPtr, (void*, AAX_CSelector))
    AAX_Result SetProperties (IACFUnknown* map) override
    {
        log.Add ("SetProperties");
        maps.push_back (map);
        return kHostAnswer;
    }
    FAKEHOST_OP (AddResourceInfo, (AAX_EResourceType, const char*))
    AAX_Result AddMeterDescription (AAX_CTypeID, const char*, IACFUnknown* map) override
    {
        log.Add ("AddMeterDescription");
        maps.push_back (map);
        return kHostAnswer;
    }
    FAKEHOST_OP (AddControlMIDINode, (AAX_CTypeID, AAX_EMIDINodeType, const char*, uint32_t))
};

// Keeps native and TI process routines with their maps and gives each registration that asks for
// an ID the next number.
class ComponentDescriptor : public AAX_IACFComponentDescriptor_V3, public Base
{
public:
    explicit ComponentDescriptor (Log& l) : Base (l)
    {
        refs.Answer (IID_IAAXComponentDescriptorV1, static_cast<AAX_IACFComponentDescriptor*> (this));
        refs.Answer (IID_IAAXComponentDescriptorV2, static_cast<AAX_IACFComponentDescriptor_V2*> (this));
        refs.Answer (IID_IAAXComponentDescriptorV3, static_cast<AAX_IACFComponentDescriptor_V3*> (this));
    }
    FAKEHOST_UNKNOWN
    struct NativeProc { AAX_CProcessProc proc; IACFUnknown* map; AAX_CInstanceInitProc init; AAX_CBackgroundProc background; };
    struct TIProc { std::string dll, proc; IACFUnknown* map; };
    std::vector<NativeProc> nativeProcs;
    std::vector<TIProc> tiProcs;
    // The first registration with an ID pointer gets 100 and the next 101; a call with a null
    // pointer uses no number.
    AAX_CSelector nextProcID = 100;
    // Only the native registration returns this settable answer; the TI one always returns
    // success.
    AAX_Result nativeAnswer = AAX_SUCCESS;

    FAKEHOST_OP (Clear, ())
    FAKEHOST_OP (AddReservedField, (AAX_CFieldIndex, uint32_t))
    FAKEHOST_OP (AddAudioIn, (AAX_CFieldIndex))
    FAKEHOST_OP (AddAudioOut, (AAX_CFieldIndex))
    FAKEHOST_OP (AddAudioBufferLength, (AAX_CFieldIndex))
    FAKEHOST_OP (AddSampleRate, (AAX_CFieldIndex))
    FAKEHOST_OP (AddClock, (AAX_CFieldIndex))
    FAKEHOST_OP (AddSideChainIn, (AAX_CFieldIndex))
    FAKEHOST_OP (AddDataInPort, (AAX_CFieldIndex, uint32_t, AAX_EDataInPortType))
    FAKEHOST_OP (AddAuxOutputStem, (AAX_CFieldIndex, int32_t, const char*))
    FAKEHOST_OP (AddPrivateData, (AAX_CFieldIndex, int32_t, uint32_t))
    FAKEHOST_OP (AddDmaInstance, (AAX_CFieldIndex, int32_t))
    FAKEHOST_OP (AddMIDINode, (AAX_CFieldIndex, AAX_EMIDINodeType, const char*, uint32_t))
    AAX_Result AddProcessProc_Native (AAX_CProcessProc proc, IACFUnknown* map, AAX_CInstanceInitProc init,
                                      AAX_CBackgroundProc background, AAX_CSelector* outID) override
    {
        log.Add ("AddProcessProc_Native");
        nativeProcs.push_back ({ proc, map, init, background });
        if (outID != nullptr)
            *outID = nextProcID++;
        return nativeAnswer;
    }
    AAX_Result AddProcessProc_TI (const char* dll, const char* proc, IACFUnknown* map, const char*, const char*,
                                  AAX_CSelector* outID) override
    {
        log.Add ("AddProcessProc_TI");
        // Null DLL or routine names are stored as empty strings so the record can always be built.
        tiProcs.push_back ({ dll != nullptr ? dll : "", proc != nullptr ? proc : "", map });
        if (outID != nullptr)
            *outID = nextProcID++;
        return AAX_SUCCESS;
    }
    FAKEHOST_OP (AddMeters, (AAX_CFieldIndex, const AAX_CTypeID*, uint32_t))
    FAKEHOST_OP (AddTemporaryData, (AAX_CFieldIndex, uint32_t))
    FAKEHOST_OP (AddProcessProc, (IACFUnknown*, AAX_CSelector*, int32_t))
};

// Values and pointer properties live in separate maps keyed by property ID; a missing key makes a
// getter return false and leaves out untouched.
class PropertyMap final : public AAX_IACFPropertyMap_V3, public Base
{
public:
    explicit PropertyMap (Log& l) : Base (l)
    {
        refs.Answer (IID_IAAXPropertyMapV1, static_cast<AAX_IACFPropertyMap*> (this));
        refs.Answer (IID_IAAXPropertyMapV2, static_cast<AAX_IACFPropertyMap_V2*> (this));
        refs.Answer (IID_IAAXPropertyMapV3, static_cast<AAX_IACFPropertyMap_V3*> (this));
    }
    FAKEHOST_UNKNOWN
    std::map<int32_t, AAX_CPropertyValue> values;
    std::map<int32_t, const void*> pointers;

    AAX_CBoolean GetProperty (AAX_EProperty id, AAX_CPropertyValue* out) override
    {
        log.Add ("GetProperty");
        const auto found = values.find (id);
        if (found == values.end())
            return false;
        *out = found->second;
        return true;
    }
    AAX_Result AddProperty (AAX_EProperty id, AAX_CPropertyValue value) override
    {
        log.Add ("AddProperty");
        // Adding an ID that already exists overwrites its value.
        values[id] = value;
        return kHostAnswer;
    }
    AAX_Result RemoveProperty (AAX_EProperty id) override
    {
        log.Add ("RemoveProperty");
        values.erase (id);
        return kHostAnswer;
    }
    FAKEHOST_OP (AddPropertyWithIDArray, (AAX_EProperty, const AAX_SPlugInIdentifierTriad*, uint32_t))
    AAX_CBoolean GetPropertyWithIDArray (AAX_EProperty, const AAX_SPlugInIdentifierTriad**, uint32_t*) override
    {
        // Reports success without writing either out parameter, so callers see whatever they
        // preset.
        log.Add ("GetPropertyWithIDArray");
        return true;
    }
    AAX_CBoolean GetPointerProperty (AAX_EProperty id, const void** out) override
    {
        log.Add ("GetPointerProperty");
        const auto found = pointers.find (id);
        if (found == pointers.end())
            return false;
        *out = found->second;
        return true;
    }
    AAX_Result AddPointerProperty (AAX_EProperty id, const void* value) override
    {
        log.Add ("AddPointerProperty");
        pointers[id] = value;
        return kHostAnswer;
    }
};

class DescriptionHost : public AAX_IACFDescriptionHost, public Base
{
public:
    explicit DescriptionHost (Log& l) : Base (l)
    {
        refs.Answer (IID_IAAXDescriptionHostV1, static_cast<AAX_IACFDescriptionHost*> (this));
    }
    FAKEHOST_UNKNOWN
    IACFUnknown* feature = nullptr;  // lent to the caller, as this host's convention is

    // Hands out feature without raising any count and answers unimplemented while it is null; out
    // is written in both cases.
    AAX_Result AcquireFeatureProperties (const AAX_Feature_UID&, IACFUnknown** out, uint32_t) override
    {
        log.Add ("AcquireFeatureProperties");
        *out = feature;
        return feature != nullptr ? AAX_SUCCESS : AAX_ERROR_UNIMPLEMENTED;
    }
};

class FeatureInfo : public AAX_IACFFeatureInfo, public Base
{
public:
    explicit FeatureInfo (Log& l) : Base (l)
    {
        refs.Answer (IID_IAAXFeatureInfoV1, static_cast<AAX_IACFFeatureInfo*> (this));
    }
    FAKEHOST_UNKNOWN
    IACFUnknown* properties = nullptr;  // lent to the caller

    // Always reports support by property, and AcquireProperties below lends properties the same
    // way, returning success even when it is null.
    AAX_Result SupportLevel (AAX_ESupportLevel* level) override
    {
        log.Add ("SupportLevel");
        *level = AAX_eSupportLevel_ByProperty;
        return kHostAnswer;
    }
    AAX_Result AcquireProperties (IACFUnknown** out, uint32_t, uint32_t) override
    {
        log.Add ("AcquireProperties");
        *out = properties;
        return AAX_SUCCESS;
    }
};

// One object serves three controller versions and two page-table controller versions, so its table
// entries point at different base subobjects of the same object.
class Controller : public AAX_IACFController_V3, public AAX_IACFPageTableController_V2, public Base
{
public:
    explicit Controller (Log& l) : Base (l)
    {
        refs.Answer (IID_IAAXControllerV1, static_cast<AAX_IACFController*> (this));
        refs.Answer (IID_IAAXControllerV2, static_cast<AAX_IACFController_V2*> (this));
        refs.Answer (IID_IAAXControllerV3, static_cast<AAX_IACFController_V3*> (this));
        refs.Answer (IID_IAAXPageTableControllerV1, static_cast<AAX_IACFPageTableController*> (this));
        refs.Answer (IID_IAAXPageTableControllerV2, static_cast<AAX_IACFPageTableController_V2*> (this));
    }
    // Each of these single overrides serves the IACFUnknown method of both interface bases.
    Refs refs;
    ACFRESULT QueryInterface (const acfIID& iid, void** out) override { return refs.Query (iid, out); }
    acfUInt32 AddRef() override { return static_cast<acfUInt32> (++refs.count); }
    acfUInt32 Release() override { return static_cast<acfUInt32> (--refs.count); }

    // The object as the host hands it to an effect.
    IACFUnknown* Unknown() { return static_cast<AAX_IACFController*> (this); }

    // The data pointer is kept as given, not copied, so it is only meaningful while the sender's
    // buffer lives.
    struct Notification { AAX_CTypeID type; const void* data; uint32_t size; };
    std::vector<Notification> notifications;
    // Shared answer of all four table-copy operations.
    AAX_Result copyAnswer = AAX_SUCCESS;

    FAKEHOST_OP (GetEffectID, (AAX_IString*))
    FAKEHOST_OP (GetSampleRate, (AAX_CSampleRate*))
    FAKEHOST_OP (GetInputStemFormat, (AAX_EStemFormat*))
    FAKEHOST_OP (GetOutputStemFormat, (AAX_EStemFormat*))
    FAKEHOST_OP (GetSignalLatency, (int32_t*))
    FAKEHOST_OP (GetCycleCount, (AAX_EProperty, AAX_CPropertyValue*))
    FAKEHOST_OP (GetTODLocation, (AAX_CTimeOfDay*))
    FAKEHOST_OP (SetSignalLatency, (int32_t))
    FAKEHOST_OP (SetCycleCount, (AAX_EProperty*, AAX_CPropertyValue*, int32_t))
    FAKEHOST_OP (PostPacket, (AAX_CFieldIndex, const void*, uint32_t))
    FAKEHOST_OP (GetCurrentMeterValue, (AAX_CTypeID, float*))
    FAKEHOST_OP (GetMeterPeakValue, (AAX_CTypeID, float*))
    FAKEHOST_OP (ClearMeterPeakValue, (AAX_CTypeID))
    FAKEHOST_OP (GetMeterClipped, (AAX_CTypeID, AAX_CBoolean*))
    FAKEHOST_OP (ClearMeterClipped, (AAX_CTypeID))
    FAKEHOST_OP (GetMeterCount, (uint32_t*))
    FAKEHOST_OP (GetNextMIDIPacket, (AAX_CFieldIndex*, void*))
    AAX_Result SendNotification (AAX_CTypeID type, const void* data, uint32_t size) override
    {
        log.Add ("SendNotification");
        notifications.push_back ({ type, data, size });
        return kHostAnswer;
    }
    FAKEHOST_OP (GetHybridSignalLatency, (int32_t*))
    FAKEHOST_OP (GetCurrentAutomationTimestamp, (AAX_CTransportCounter*))
    FAKEHOST_OP (GetHostName, (AAX_IString*))
    FAKEHOST_OP (GetPlugInTargetPlatform, (AAX_CTargetPlatform*))
    FAKEHOST_OP (GetIsAudioSuite, (AAX_CBoolean*))
    AAX_Result CopyTableForEffect (AAX_CPropertyValue, AAX_CPropertyValue, AAX_CPropertyValue, uint32_t, int32_t,
                                   IACFUnknown*) override
    {
        log.Add ("CopyTableForEffect");
        return copyAnswer;
    }
    AAX_Result CopyTableOfLayoutForEffect (const char*, const char*, uint32_t, int32_t, IACFUnknown*) override
    {
        log.Add ("CopyTableOfLayoutForEffect");
        return copyAnswer;
    }
    AAX_Result CopyTableForEffectFromFile (const char*, AAX_ETextEncoding, AAX_CPropertyValue, AAX_CPropertyValue,
                                           AAX_CPropertyValue, uint32_t, int32_t, IACFUnknown*) override
    {
        log.Add ("CopyTableForEffectFromFile");
        return copyAnswer;
    }
    AAX_Result CopyTableOfLayoutFromFile (const char*, AAX_ETextEncoding, const char*, uint32_t, int32_t, IACFUnknown*) override
    {
        log.Add ("CopyTableOfLayoutFromFile");
        return copyAnswer;
    }
};

// Three transport versions on one object; every operation logs and returns kHostAnswer without
// writing its outputs.
class Transport : public AAX_IACFTransport_V3, public Base
{
public:
    explicit Transport (Log& l) : Base (l)
    {
        refs.Answer (IID_IAAXTransportV1, static_cast<AAX_IACFTransport*> (this));
        refs.Answer (IID_IAAXTransportV2, static_cast<AAX_IACFTransport_V2*> (this));
        refs.Answer (IID_IAAXTransportV3, static_cast<AAX_IACFTransport_V3*> (this));
    }
    FAKEHOST_UNKNOWN
    FAKEHOST_OP (GetCurrentTempo, (double*))
    FAKEHOST_OP (GetCurrentMeter, (int32_t*, int32_t*))
    FAKEHOST_OP (IsTransportPlaying, (bool*))
    FAKEHOST_OP (GetCurrentTickPosition, (int64_t*))
    FAKEHOST_OP (GetCurrentLoopPosition, (bool*, int64_t*, int64_t*))
    FAKEHOST_OP (GetCurrentNativeSampleLocation, (int64_t*))
    FAKEHOST_OP (GetCustomTickPosition, (int64_t*, int64_t))
    FAKEHOST_OP (GetBarBeatPosition, (int32_t*, int32_t*, int64_t*, int64_t))
    FAKEHOST_OP (GetTicksPerQuarter, (uint32_t*))
    FAKEHOST_OP (GetCurrentTicksPerBeat, (uint32_t*))
    FAKEHOST_OP (GetTimelineSelectionStartPosition, (int64_t*))
    FAKEHOST_OP (GetTimeCodeInfo, (AAX_EFrameRate*, int32_t*))
    FAKEHOST_OP (GetFeetFramesInfo, (AAX_EFeetFramesRate*, int64_t*))
    FAKEHOST_OP (IsMetronomeEnabled, (int32_t*))
    FAKEHOST_OP (GetHDTimeCodeInfo, (AAX_EFrameRate*, int64_t*))
};

// Unlike FakeAutomationDelegate in the effect doubles, this one only logs and passes nothing back
// to an effect.
class AutomationDelegate : public AAX_IACFAutomationDelegate, public Base
{
public:
    explicit AutomationDelegate (Log& l) : Base (l)
    {
        refs.Answer (IID_IAAXAutomationDelegateV1, static_cast<AAX_IACFAutomationDelegate*> (this));
    }
    FAKEHOST_UNKNOWN
    FAKEHOST_OP (RegisterParameter, (AAX_CParamID))
    FAKEHOST_OP (UnregisterParameter, (AAX_CParamID))
    FAKEHOST_OP (PostSetValueRequest, (AAX_CParamID, double))
    FAKEHOST_OP (PostCurrentValue, (AAX_CParamID, double))
    FAKEHOST_OP (PostTouchRequest, (AAX_CParamID))
    FAKEHOST_OP (PostReleaseRequest, (AAX_CParamID))
    FAKEHOST_OP (GetTouchState, (AAX_CParamID, AAX_CBoolean*))
};

// Const queries use FAKEHOST_COP; logging is still allowed there because log is a reference member
// and the Log it refers to is not const.
class PageTable : public AAX_IACFPageTable_V2, public Base
{
public:
    explicit PageTable (Log& l) : Base (l)
    {
        refs.Answer (IID_IAAXPageTableV1, static_cast<AAX_IACFPageTable*> (this));
        refs.Answer (IID_IAAXPageTableV2, static_cast<AAX_IACFPageTable_V2*> (this));
    }
    FAKEHOST_UNKNOWN
    FAKEHOST_OP (Clear, ())
    FAKEHOST_COP (Empty, (AAX_CBoolean*))
    FAKEHOST_COP (GetNumPages, (int32_t*))
    FAKEHOST_OP (InsertPage, (int32_t))
    FAKEHOST_OP (RemovePage, (int32_t))
    FAKEHOST_COP (GetNumMappedParameterIDs, (int32_t, int32_t*))
    FAKEHOST_OP (ClearMappedParameter, (int32_t, int32_t))
    FAKEHOST_COP (GetMappedParameterID, (int32_t, int32_t, AAX_IString*))
    FAKEHOST_OP (MapParameterID, (AAX_CParamID, int32_t, int32_t))
    FAKEHOST_COP (GetNumParametersWithNameVariations, (int32_t*))
    FAKEHOST_COP (GetNameVariationParameterIDAtIndex, (int32_t, AAX_IString*))
    FAKEHOST_COP (GetNumNameVariationsForParameter, (AAX_CPageTableParamID, int32_t*))
    FAKEHOST_COP (GetParameterNameVariationAtIndex, (AAX_CPageTableParamID, int32_t, AAX_IString*, int32_t*))
    FAKEHOST_COP (GetParameterNameVariationOfLength, (AAX_CPageTableParamID, int32_t, AAX_IString*))
    FAKEHOST_OP (ClearParameterNameVariations, ())
    FAKEHOST_OP (ClearNameVariationsForParameter, (AAX_CPageTableParamID))
    FAKEHOST_OP (SetParameterNameVariation, (AAX_CPageTableParamID, const AAX_IString&, int32_t))
};

class ViewContainer : public AAX_IACFViewContainer_V2, public Base
{
public:
    explicit ViewContainer (Log& l) : Base (l)
    {
        refs.Answer (IID_IAAXViewContainerV1, static_cast<AAX_IACFViewContainer*> (this));
        refs.Answer (IID_IAAXViewContainerV2, static_cast<AAX_IACFViewContainer_V2*> (this));
    }
    FAKEHOST_UNKNOWN
    int32_t GetType() override { log.Add ("GetType"); return AAX_eViewContainer_Type_HWND; }
    // Returns the container itself as the native pointer, so a test can compare it with this
    // object's address.
    void* GetPtr() override { log.Add ("GetPtr"); return this; }
    FAKEHOST_OP (GetModifiers, (uint32_t*))
    FAKEHOST_OP (SetViewSize, (AAX_Point&))
    FAKEHOST_OP (HandleParameterMouseDown, (AAX_CParamID, uint32_t))
    FAKEHOST_OP (HandleParameterMouseDrag, (AAX_CParamID, uint32_t))
    FAKEHOST_OP (HandleParameterMouseUp, (AAX_CParamID, uint32_t))
    FAKEHOST_OP (HandleMultipleParametersMouseDown, (const AAX_CParamID*, uint32_t, uint32_t))
    FAKEHOST_OP (HandleMultipleParametersMouseDrag, (const AAX_CParamID*, uint32_t, uint32_t))
    FAKEHOST_OP (HandleMultipleParametersMouseUp, (const AAX_CParamID*, uint32_t, uint32_t))
};

class HostDefinition : public IACFDefinition
{
public:
    // Answers only IID_IACFDefinition; Host hands it out while offersHostDefinition is true.
    HostDefinition() { refs.Answer (IID_IACFDefinition, static_cast<IACFDefinition*> (this)); }
    FAKEHOST_UNKNOWN
};

// The host's component factory: makes each kind of object once (the host owns it) and hands
// out a reference per creation. A version the test removed is not made.
class Factory : public IACFComponentFactory
{
public:
    // Property maps are not built here; they use mapLog, which Host's constructor body sets.
    explicit Factory (Log& l)
        : hostServices (l), collection (l), effectDescriptor (l), componentDescriptor (l), pageTable (l)
    {
        refs.Answer (IID_IACFComponentFactory, static_cast<IACFComponentFactory*> (this));
    }
    FAKEHOST_UNKNOWN

    HostServices hostServices;
    Collection collection;
    EffectDescriptor effectDescriptor;
    ComponentDescriptor componentDescriptor;
    std::vector<PropertyMap*> propertyMaps;  // one per creation, so maps stay apart
    PageTable pageTable;
    Log* mapLog = nullptr;
    std::set<std::string> missing;  // names of classes the factory does not make
    // Counts every CreateInstance call, including those that produce nothing.
    int created = 0;

    // Maps are the only objects the factory allocates, and it deletes them here whatever their
    // counts.
    ~Factory()
    {
        for (PropertyMap* map : propertyMaps)
            delete map;
    }

    ACFRESULT CreateInstance (const acfCLSID& clsid, IACFUnknown*, const acfIID& iid, void** out) override
    {
        // A known class ID is served from its single member unless its name is in missing; that
        // member's table then answers iid, so a refused version yields no interface even for a
        // present class.
        ++created;
        *out = nullptr;

        if (IsEqualInterfaceID (clsid, AAXCompID_HostServices) && ! missing.count ("HostServices"))
            return hostServices.QueryInterface (iid, out);
        if (IsEqualInterfaceID (clsid, AAXCompID_AAXCollection) && ! missing.count ("Collection"))
            return collection.QueryInterface (iid, out);
        if (IsEqualInterfaceID (clsid, AAXCompID_AAXEffectDescriptor) && ! missing.count ("EffectDescriptor"))
            return effectDescriptor.QueryInterface (iid, out);
        if (IsEqualInterfaceID (clsid, AAXCompID_ComponentDescriptor) && ! missing.count ("ComponentDescriptor"))
            return componentDescriptor.QueryInterface (iid, out);
        if (IsEqualInterfaceID (clsid, AAXCompID_PageTable) && ! missing.count ("PageTable"))
            return pageTable.QueryInterface (iid, out);
        if (IsEqualInterfaceID (clsid, AAXCompID_PropertyMap) && ! missing.count ("PropertyMap"))
        {
            // A new map per request has the refused versions removed before its first query; its
            // count starts at 0, so the query's increment leaves exactly the caller's reference
            // (0, then 1, then 0 once the caller releases).
            auto* const map = new PropertyMap (*mapLog);
            for (const acfIID& refused : refusedMapVersions)
                map->refs.Refuse (refused);
            map->refs.count = 0;  // the creation's reference is the caller's
            propertyMaps.push_back (map);
            return map->QueryInterface (iid, out);
        }

        // An unknown class, or one named in missing, gives no interface with out already null.
        return ACF_E_NOINTERFACE;
    }

    // Interface IDs removed from every map created after they are added.
    std::vector<acfIID> refusedMapVersions;
};

// How the host's root object answers the query for its component factory.
enum class FactoryMode
{
    // The root hands out the factory and raises its count.
    present,
    // The factory query fails with no interface.
    refused,
    // The factory query returns ACF_OK but out stays null.
    answersWithoutObject
};

// The host's root object as ACFStartup and ACFRegisterPlugin receive it.
class Host : public IACFUnknown
{
public:
    // factory and descriptionHost bind to log by reference during construction, so log must stay
    // declared ahead of them.
    explicit Host (FactoryMode mode = FactoryMode::present) : factory (log), descriptionHost (log), factoryMode (mode)
    {
        factory.mapLog = &log;
    }

    Log log;
    Refs refs;
    Factory factory;
    DescriptionHost descriptionHost;
    HostDefinition hostDefinition;
    FactoryMode factoryMode;
    // The description host is not offered unless a test turns this on; the host definition is
    // offered by default.
    bool offersDescriptionHost = false;
    bool offersHostDefinition = true;

    // The factory query is settled by factoryMode first; in answersWithoutObject mode the result
    // is ACF_OK with out null.
    ACFRESULT QueryInterface (const acfIID& iid, void** out) override
    {
        *out = nullptr;

        if (IsEqualInterfaceID (iid, IID_IACFComponentFactory))
        {
            if (factoryMode == FactoryMode::refused)
                return ACF_E_NOINTERFACE;
            if (factoryMode == FactoryMode::answersWithoutObject)
                return ACF_OK;
            return factory.QueryInterface (iid, out);
        }
        if (IsEqualInterfaceID (iid, IID_IAAXDescriptionHostV1) && offersDescriptionHost)
            return descriptionHost.QueryInterface (iid, out);
        if (IsEqualInterfaceID (iid, IID_IACFDefinition) && offersHostDefinition)
            return hostDefinition.QueryInterface (iid, out);

        return ACF_E_NOINTERFACE;
    }
    acfUInt32 AddRef() override { return static_cast<acfUInt32> (++refs.count); }
    acfUInt32 Release() override { return static_cast<acfUInt32> (--refs.count); }

    // Every host object holds only the host's own reference again.
    bool AllReferencesReturned() const
    {
        // Each singly owned host object must be back at its starting count of 1.
        bool ok = refs.count == 1 && factory.refs.count == 1 && factory.hostServices.refs.count == 1
                  && factory.collection.refs.count == 1 && factory.effectDescriptor.refs.count == 1
                  && factory.componentDescriptor.refs.count == 1 && factory.pageTable.refs.count == 1
                  && descriptionHost.refs.count == 1 && hostDefinition.refs.count == 1;

        // Maps start at 0 for the caller, so a returned map is back at 0; with no maps created the
        // loop changes nothing.
        for (const PropertyMap* map : factory.propertyMaps)
            ok = ok && map->refs.count == 0;

        return ok;
    }
};

} // namespace fakehost
