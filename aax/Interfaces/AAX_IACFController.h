// The host's controller of one effect instance, versions 1 to 3.
#pragma once

#include "AAX.h"
#include "AAX_Enums.h"
#include "IACFUnknown.h"

// Only a forward declaration is needed, since the interface passes strings by pointer.
class AAX_IString;

// These are pure virtual methods that the host implements. Declaration order fixes the virtual
// table layout that the numbered slots describe, so adding, removing or moving a method here
// shifts every later slot and breaks calls into the host's object.
class AAX_IACFController : public IACFUnknown
{
public:
    // 1
    virtual AAX_Result GetEffectID (AAX_IString* outEffectID) = 0;
    // 2
    virtual AAX_Result GetSampleRate (AAX_CSampleRate* outSampleRate) = 0;
    // 3
    virtual AAX_Result GetInputStemFormat (AAX_EStemFormat* outStemFormat) = 0;
    // 4
    virtual AAX_Result GetOutputStemFormat (AAX_EStemFormat* outStemFormat) = 0;
    // 5
    virtual AAX_Result GetSignalLatency (int32_t* outSamples) = 0;
    // 6
    virtual AAX_Result GetCycleCount (AAX_EProperty inWhichCycleCount, AAX_CPropertyValue* outValue) = 0;
    // 7
    virtual AAX_Result GetTODLocation (AAX_CTimeOfDay* outTODLocation) = 0;
    // 8
    virtual AAX_Result SetSignalLatency (int32_t inNumSamples) = 0;
    // 9
    virtual AAX_Result SetCycleCount (AAX_EProperty* inWhichCycleCounts, AAX_CPropertyValue* inValues, int32_t inNumValues) = 0;
    // 10
    virtual AAX_Result PostPacket (AAX_CFieldIndex inFieldIndex, const void* inPayload, uint32_t inPayloadSize) = 0;
    // 11
    virtual AAX_Result GetCurrentMeterValue (AAX_CTypeID inMeterID, float* outMeterValue) = 0;
    // 12
    virtual AAX_Result GetMeterPeakValue (AAX_CTypeID inMeterID, float* outMeterPeakValue) = 0;
    // 13
    virtual AAX_Result ClearMeterPeakValue (AAX_CTypeID inMeterID) = 0;
    // 14
    virtual AAX_Result GetMeterClipped (AAX_CTypeID inMeterID, AAX_CBoolean* outClipped) = 0;
    // 15
    virtual AAX_Result ClearMeterClipped (AAX_CTypeID inMeterID) = 0;
    // 16
    virtual AAX_Result GetMeterCount (uint32_t* outMeterCount) = 0;
    // 17
    virtual AAX_Result GetNextMIDIPacket (AAX_CFieldIndex* outPort, void* outPacket) = 0;

protected:
    // The protected, non-virtual destructor forbids delete through this interface, which leaves
    // the object's lifetime to the reference count inherited from IACFUnknown.
    ~AAX_IACFController() = default;
};

// Version 2 only appends slots 18 to 21 after version 1's 17, so a version 2 object still answers
// every version 1 call at the same slot.
class AAX_IACFController_V2 : public AAX_IACFController
{
public:
    // 18
    virtual AAX_Result SendNotification (AAX_CTypeID inNotificationType, const void* inNotificationData,
                                         uint32_t inNotificationDataSize) = 0;
    // 19
    virtual AAX_Result GetHybridSignalLatency (int32_t* outSamples) = 0;
    // 20
    virtual AAX_Result GetCurrentAutomationTimestamp (AAX_CTransportCounter* outTimestamp) = 0;
    // 21
    virtual AAX_Result GetHostName (AAX_IString* outHostName) = 0;

protected:
    ~AAX_IACFController_V2() = default;
};

// Version 3 appends slots 22 and 23 in the same way. Each new version must derive from the
// previous one and add methods only at the end.
class AAX_IACFController_V3 : public AAX_IACFController_V2
{
public:
    // 22
    virtual AAX_Result GetPlugInTargetPlatform (AAX_CTargetPlatform* outTargetPlatform) = 0;
    // 23
    virtual AAX_Result GetIsAudioSuite (AAX_CBoolean* outIsAudioSuite) = 0;

protected:
    ~AAX_IACFController_V3() = default;
};
