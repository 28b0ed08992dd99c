/*
 * Provides host-side doubles for driving an effect's parameter and packet code inside one process.
 * FakeHost answers queries for its FakeController and FakeAutomationDelegate, and once
 * automation.effect is set it also forwards effect-parameter queries to that effect. A set-value
 * request posted to the delegate goes straight back into the effect's
 * UpdateParameterNormalizedValue, so a value change travels out to the host and back before the
 * call returns. FakeController keeps every posted packet with its field and a copy of its bytes.
 * ChunkBlock builds a chunk whose allocation ends exactly where its data ends.
 */
#pragma once

// A minimal host for the effect and GUI objects: a host object that hands out a
// controller recording posted packets, an automation delegate that answers set-value
// requests the way a host does, and a view container; plus an effect that registers
// parameters the way the framework does.

#include "AAX_CEffectGUI.h"
#include "AAX_CEffectParameters.h"
#include "AAX_CLinearTaperDelegate.h"
#include "AAX_CNumberDisplayDelegate.h"
#include "AAX_CParameter.h"
#include "AAX_IACFAutomationDelegate.h"
#include "AAX_IACFController.h"
#include "AAX_IACFViewContainer.h"
#include "AAX_UIDs.h"
#include "ParameterIds.h"

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace effect_tests
{
// The processor's own parameter IDs, in its order.
inline constexpr const auto& kParameterIDs = ParameterIds::inIndexOrder;
// Derived from the ID table's own length, so EffectInit adds exactly one parameter per listed ID;
// the master bypass is not counted here.
constexpr int kNumProcessorParameters = static_cast<int> (std::size (kParameterIDs));
// Field index given to RegisterPacket for the master bypass, so packets the dispatcher posts for
// that parameter reach FakeController with this field.
constexpr AAX_CFieldIndex kBypassField = 3;

// Host-side objects live in the test fixture; their reference counts are not needed.
class FakeController : public AAX_IACFController
{
public:
    // One PostPacket call: the destination field and a private copy of the payload bytes, taken
    // during the call so later changes to the sender's buffer do not alter the record.
    struct Post
    {
        AAX_CFieldIndex field;
        std::vector<unsigned char> payload;
    };

    // Answers no interface and nulls the out pointer; in this fixture interfaces are handed out by
    // FakeHost, not by the controller.
    ACFRESULT QueryInterface (const acfIID&, void** out) override { *out = nullptr; return ACF_E_NOINTERFACE; }
    acfUInt32 AddRef() override { return 1; }
    acfUInt32 Release() override { return 1; }

    // Getters other than sample rate and stem formats succeed without writing their out
    // parameters; the effect sees a fixed 48000 Hz and stereo in and out.
    AAX_Result GetEffectID (AAX_IString*) override { return AAX_SUCCESS; }
    AAX_Result GetSampleRate (AAX_CSampleRate* rate) override { *rate = 48000.0f; return AAX_SUCCESS; }
    AAX_Result GetInputStemFormat (AAX_EStemFormat* format) override { *format = AAX_eStemFormat_Stereo; return AAX_SUCCESS; }
    AAX_Result GetOutputStemFormat (AAX_EStemFormat* format) override { *format = AAX_eStemFormat_Stereo; return AAX_SUCCESS; }
    AAX_Result GetSignalLatency (int32_t*) override { return AAX_SUCCESS; }
    AAX_Result GetCycleCount (AAX_EProperty, AAX_CPropertyValue*) override { return AAX_SUCCESS; }
    AAX_Result GetTODLocation (AAX_CTimeOfDay*) override { return AAX_SUCCESS; }
    AAX_Result SetSignalLatency (int32_t) override { return AAX_SUCCESS; }
    AAX_Result SetCycleCount (AAX_EProperty*, AAX_CPropertyValue*, int32_t) override { return AAX_SUCCESS; }

    // Appends a Post in call order; with size 0 the copied range is empty and the payload is never
    // read. The packet is recorded even when postResult is an error, so a test sees both the
    // attempt and the result the sender got.
    AAX_Result PostPacket (AAX_CFieldIndex field, const void* payload, uint32_t size) override
    {
        const auto* bytes = static_cast<const unsigned char*> (payload);
        posts.push_back ({ field, std::vector<unsigned char> (bytes, bytes + size) });
        return postResult;
    }

    AAX_Result GetCurrentMeterValue (AAX_CTypeID, float*) override { return AAX_SUCCESS; }
    AAX_Result GetMeterPeakValue (AAX_CTypeID, float*) override { return AAX_SUCCESS; }
    AAX_Result ClearMeterPeakValue (AAX_CTypeID) override { return AAX_SUCCESS; }
    AAX_Result GetMeterClipped (AAX_CTypeID, AAX_CBoolean*) override { return AAX_SUCCESS; }
    AAX_Result ClearMeterClipped (AAX_CTypeID) override { return AAX_SUCCESS; }
    AAX_Result GetMeterCount (uint32_t*) override { return AAX_SUCCESS; }
    AAX_Result GetNextMIDIPacket (AAX_CFieldIndex*, void*) override { return AAX_SUCCESS; }

    // Every packet posted so far, oldest first; nothing here clears it.
    std::vector<Post> posts;
    // Value PostPacket returns; setting an error exercises the sender's failure path.
    AAX_Result postResult = AAX_SUCCESS;
};

// Records each automation call as the call kind, a colon and the parameter ID, and for set-value
// requests applies the value to effect.
class FakeAutomationDelegate : public AAX_IACFAutomationDelegate
{
public:
    ACFRESULT QueryInterface (const acfIID&, void** out) override { *out = nullptr; return ACF_E_NOINTERFACE; }
    acfUInt32 AddRef() override { return 1; }
    acfUInt32 Release() override { return 1; }

    AAX_Result RegisterParameter (AAX_CParamID id) override { return record ("register", id); }
    AAX_Result UnregisterParameter (AAX_CParamID id) override { return record ("unregister", id); }

    // A host confirms a requested value by updating the effect.
    AAX_Result PostSetValueRequest (AAX_CParamID id, double value) override
    {
        // Logged before the update, so events lists the request ahead of any call the update makes
        // back into this delegate.
        record ("set", id);
        // With no effect wired in, the request is only logged and succeeds; otherwise the effect's
        // own result is returned, with the update source given as unspecified.
        return effect != nullptr ? effect->UpdateParameterNormalizedValue (id, value, AAX_eUpdateSource_Unspecified)
                                 : AAX_SUCCESS;
    }

    AAX_Result PostCurrentValue (AAX_CParamID id, double) override { return record ("current", id); }
    AAX_Result PostTouchRequest (AAX_CParamID id) override { return record ("touch", id); }
    AAX_Result PostReleaseRequest (AAX_CParamID id) override { return record ("release", id); }
    AAX_Result GetTouchState (AAX_CParamID, AAX_CBoolean*) override { return AAX_SUCCESS; }

    // Not owned; EffectFixtureBase's constructor sets it and the fixture holds the effect's
    // reference.
    AAX_IACFEffectParameters* effect = nullptr;
    // Entries such as "set:" followed by the parameter ID, in call order.
    std::vector<std::string> events;

private:
    AAX_Result record (const char* what, AAX_CParamID id)
    {
        events.push_back (std::string (what) + ":" + id);
        return AAX_SUCCESS;
    }
};

class FakeViewContainer : public AAX_IACFViewContainer
{
public:
    // Answers only the V1 view-container ID, with itself; any other ID yields null and
    // no-interface.
    ACFRESULT QueryInterface (const acfIID& iid, void** out) override
    {
        *out = iid == IID_IAAXViewContainerV1 ? static_cast<AAX_IACFViewContainer*> (this) : nullptr;
        return *out != nullptr ? ACF_OK : ACF_E_NOINTERFACE;
    }

    acfUInt32 AddRef() override { return 1; }
    acfUInt32 Release() override { return 1; }

    int32_t GetType() override { return AAX_eViewContainer_Type_HWND; }
    // Returns the address of window, so the pointer is non-null and differs for each container.
    void* GetPtr() override { return &window; }
    AAX_Result GetModifiers (uint32_t*) override { return AAX_SUCCESS; }
    AAX_Result SetViewSize (AAX_Point&) override { return AAX_SUCCESS; }
    AAX_Result HandleParameterMouseDown (AAX_CParamID, uint32_t) override { return AAX_SUCCESS; }
    AAX_Result HandleParameterMouseDrag (AAX_CParamID, uint32_t) override { return AAX_SUCCESS; }
    AAX_Result HandleParameterMouseUp (AAX_CParamID, uint32_t) override { return AAX_SUCCESS; }

    int window = 0;
};

// The host object handed to Initialize: controller, automation delegate and, for the
// GUI, the effect's interface.
class FakeHost : public IACFUnknown
{
public:
    // Effect-parameter queries reach the effect only after automation.effect is set, and the
    // effect's own result is returned directly, skipping the check below.
    ACFRESULT QueryInterface (const acfIID& iid, void** out) override
    {
        *out = nullptr;

        if (iid == IID_IAAXControllerV1)
            *out = static_cast<AAX_IACFController*> (&controller);
        else if (iid == IID_IAAXAutomationDelegateV1)
            *out = static_cast<AAX_IACFAutomationDelegate*> (&automation);
        else if (iid == IID_IAAXEffectParametersV1 && automation.effect != nullptr)
            return automation.effect->QueryInterface (iid, out);

        // A null out after every branch means the ID is not one this host answers.
        return *out != nullptr ? ACF_OK : ACF_E_NOINTERFACE;
    }

    acfUInt32 AddRef() override { return 1; }
    acfUInt32 Release() override { return 1; }

    FakeController controller;
    FakeAutomationDelegate automation;
};

// Registers parameters as the framework does: ten float parameters on a linear 0..1
// taper with three decimals, then its own master bypass with a packet to field 3.
class TestEffect : public AAX_CEffectParameters
{
public:
    // Counts every call, failing ones included, before checking effectInitResult; a non-success
    // setting returns before any parameter is added.
    AAX_Result EffectInit() override
    {
        ++effectInitCalls;

        if (effectInitResult != AAX_SUCCESS)
            return effectInitResult;

        // Defaults step by 0.1 per index (parameter 0 gets 0.0, parameter 3 about 0.3 as a float
        // product); the c_str pointer stays valid through makeParameter because the temporary
        // string lives until the whole statement ends.
        for (int i = 0; i < kNumProcessorParameters; ++i)
            mParameterManager.AddParameter (makeParameter (kParameterIDs[i], ("Parameter " + std::to_string (i)).c_str(),
                                                           0.1f * static_cast<float> (i)));

        // With withBypass false, neither the bypass parameter nor its packet exists, so an effect
        // without master bypass can be tested.
        if (withBypass)
        {
            mParameterManager.AddParameter (makeParameter (cDefaultMasterBypassID, "Master Bypass", 0.0f));
            // Binds the bypass parameter to kBypassField, so its packet is posted through the
            // controller on that field.
            mPacketDispatcher.RegisterPacket (cDefaultMasterBypassID, kBypassField);
        }

        return AAX_SUCCESS;
    }

    // Builds a heap-allocated float parameter on a linear taper with a three-decimal display; the
    // caller passes the pointer to the parameter manager and nothing here deletes it.
    static AAX_CParameter<float>* makeParameter (const char* id, const char* name, float defaultValue)
    {
        return new AAX_CParameter<float> (id, AAX_CString (name), defaultValue, AAX_CLinearTaperDelegate<float, 0>(),
                                          AAX_CNumberDisplayDelegate<float, 3>(), true);
    }

    // Exposes the base class's protected manager, dispatcher and change counter so tests can
    // inspect them directly.
    AAX_CParameterManager& registry() { return mParameterManager; }
    AAX_CPacketDispatcher& dispatcher() { return mPacketDispatcher; }
    int32_t changeCount() const { return mNumPlugInChanges; }

    // Read only inside EffectInit, so they must be set before the effect is initialised.
    bool withBypass = true;
    AAX_Result effectInitResult = AAX_SUCCESS;
    int effectInitCalls = 0;
};

// Host object plus an initialised effect that the host holds one reference to.
class EffectFixtureBase
{
protected:
    // Takes the fixture's one reference right after creation and wires the effect into the
    // automation delegate, so set-value requests and effect-parameter queries through the host
    // reach it.
    EffectFixtureBase()
    {
        effect = new TestEffect();
        effect->AddRef();
        host.automation.effect = effect;
    }

    // Drops the fixture's reference; the host member is still alive at this point because members
    // are destroyed after the destructor body.
    ~EffectFixtureBase() { effect->Release(); }

    // Starts at -1.0, outside the normalized 0..1 range, so a lookup that does not write value
    // returns -1.0; the call's result is not checked.
    double valueOf (const char* id) const
    {
        double value = -1.0;
        effect->GetParameterNormalizedValue (id, &value);
        return value;
    }

    FakeHost host;
    TestEffect* effect;
};

// A chunk block with room for a given number of data bytes and nothing more, so that
// AddressSanitizer sees any read past them.
class ChunkBlock
{
public:
    // Sizes storage to the header up to fData plus exactly dataBytes; for example, 4 data bytes
    // give offsetof(fData) + 4 bytes. The vector zero-fills, so fChunkID stays 0 unless the second
    // constructor sets it, and fSize is narrowed to int32_t.
    explicit ChunkBlock (size_t dataBytes)
        : storage (offsetof (AAX_SPlugInChunk, fData) + dataBytes)
    {
        chunk()->fSize = static_cast<int32_t> (dataBytes);
    }

    ChunkBlock (AAX_CTypeID chunkID, const std::vector<unsigned char>& data) : ChunkBlock (data.size())
    {
        chunk()->fChunkID = chunkID;
        // The copy is skipped for empty data, where data.data() may be null.
        if (! data.empty())
            std::memcpy (bytes(), data.data(), data.size());
    }

    // Both views point into storage and stay valid as long as this ChunkBlock lives.
    AAX_SPlugInChunk* chunk() { return reinterpret_cast<AAX_SPlugInChunk*> (storage.data()); }
    unsigned char* bytes() { return reinterpret_cast<unsigned char*> (chunk()->fData); }
    // Copies as many bytes as fSize currently says, not the allocated size.
    std::vector<unsigned char> data() { return std::vector<unsigned char> (bytes(), bytes() + chunk()->fSize); }

private:
    std::vector<unsigned char> storage;
};
} // namespace effect_tests
