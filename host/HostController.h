/*
 * Declares the per-instance controller the plug-in asks for its effect ID, sample rate, input and
 * output stem formats, latency and host details, and through which it posts packets. The effect
 * ID, rate, formats and packet sink are fixed by the constructor. PacketSink has PostPacket's
 * exact signature, so a posted packet can be passed to it unchanged. Metering, cycle counts, MIDI
 * input and notifications are answered inline. The only values that move afterwards are the
 * latency and the sample position set through setSamplePosition.
 */
#pragma once

#include "AAX_Errors.h"
#include "AAX_IACFController.h"
#include "HostObject.h"

#include <cstdint>
#include <functional>
#include <string>

// The controller of one effect instance: the session's rate and stem formats, and the
// packets the effect posts for its algorithm's data-in ports.
class HostController final : public HostObject<AAX_IACFController_V3>
{
public:
    using PacketSink = std::function<AAX_Result (AAX_CFieldIndex, const void*, uint32_t)>;

    HostController (std::string effectId, AAX_CSampleRate sampleRate, AAX_EStemFormat inputFormat,
                    AAX_EStemFormat outputFormat, PacketSink packets);

    ACFRESULT QueryInterface (const acfIID& iid, void** out) override;

    AAX_Result GetEffectID (AAX_IString* effectId) override;
    AAX_Result GetSampleRate (AAX_CSampleRate* rate) override;
    AAX_Result GetInputStemFormat (AAX_EStemFormat* format) override;
    AAX_Result GetOutputStemFormat (AAX_EStemFormat* format) override;
    AAX_Result GetSignalLatency (int32_t* samples) override;
    // Cycle-count queries are refused, while SetCycleCount below accepts the values and drops
    // them.
    AAX_Result GetCycleCount (AAX_EProperty, AAX_CPropertyValue*) override { return AAX_ERROR_UNIMPLEMENTED; }
    AAX_Result GetTODLocation (AAX_CTimeOfDay* location) override;
    AAX_Result SetSignalLatency (int32_t samples) override;
    AAX_Result SetCycleCount (AAX_EProperty*, AAX_CPropertyValue*, int32_t) override { return AAX_SUCCESS; }
    AAX_Result PostPacket (AAX_CFieldIndex field, const void* payload, uint32_t size) override;
    // This host offers no meters, so every meter call reports an invalid meter index whatever ID
    // it gets.
    AAX_Result GetCurrentMeterValue (AAX_CTypeID, float*) override { return AAX_ERROR_INVALID_METER_INDEX; }
    AAX_Result GetMeterPeakValue (AAX_CTypeID, float*) override { return AAX_ERROR_INVALID_METER_INDEX; }
    AAX_Result ClearMeterPeakValue (AAX_CTypeID) override { return AAX_ERROR_INVALID_METER_INDEX; }
    AAX_Result GetMeterClipped (AAX_CTypeID, AAX_CBoolean*) override { return AAX_ERROR_INVALID_METER_INDEX; }
    AAX_Result ClearMeterClipped (AAX_CTypeID) override { return AAX_ERROR_INVALID_METER_INDEX; }
    AAX_Result GetMeterCount (uint32_t* count) override;
    AAX_Result GetNextMIDIPacket (AAX_CFieldIndex*, void*) override { return AAX_ERROR_UNIMPLEMENTED; }
    // Notifications are accepted and dropped, so the plug-in sees success whatever it sends.
    AAX_Result SendNotification (AAX_CTypeID, const void*, uint32_t) override { return AAX_SUCCESS; }
    AAX_Result GetHybridSignalLatency (int32_t* samples) override;
    AAX_Result GetCurrentAutomationTimestamp (AAX_CTransportCounter* timestamp) override;
    AAX_Result GetHostName (AAX_IString* name) override;
    AAX_Result GetPlugInTargetPlatform (AAX_CTargetPlatform* platform) override;
    AAX_Result GetIsAudioSuite (AAX_CBoolean* isAudioSuite) override;

    // Sets the position this controller keeps; it starts at 0 until the first call.
    void setSamplePosition (int64_t position) noexcept { samplePosition = position; }

private:
    // ID, rate and both formats come from the constructor, and no member of this class sets them
    // afterwards.
    std::string effectId;
    AAX_CSampleRate sampleRate;
    AAX_EStemFormat inputFormat, outputFormat;
    // Receives the field index, payload pointer and byte size in the same order PostPacket takes
    // them.
    PacketSink packets;
    int32_t signalLatency = 0;
    int64_t samplePosition = 0;
};
