/*
 * Answers a plug-in's questions about the instance it runs in. The effect id, sample rate and stem
 * formats are fixed at construction, while the reported latency and samplePosition can change.
 * Every getter refuses a null output pointer with AAX_ERROR_NULL_ARGUMENT and otherwise writes its
 * value and succeeds. Packets the effect posts go straight to the sink given at construction.
 */
#include "HostController.h"

#include "AAX_IString.h"
#include "AAX_UIDs.h"

HostController::HostController (std::string id, AAX_CSampleRate rate, AAX_EStemFormat in, AAX_EStemFormat out,
                                PacketSink sink)
    : effectId (std::move (id)), sampleRate (rate), inputFormat (in), outputFormat (out), packets (std::move (sink))
{
}

ACFRESULT HostController::QueryInterface (const acfIID& iid, void** out)
{
    if (out == nullptr)
        return ACF_E_POINTER;

    // The V1, V2 and V3 ids all receive the V3 interface pointer.
    if (iid == IID_IACFUnknown || iid == IID_IAAXControllerV1 || iid == IID_IAAXControllerV2
        || iid == IID_IAAXControllerV3)
        return answer (static_cast<AAX_IACFController_V3*> (this), out);

    return refuse (out);
}

AAX_Result HostController::GetEffectID (AAX_IString* id)
{
    if (id == nullptr)
        return AAX_ERROR_NULL_ARGUMENT;

    id->Set (effectId.c_str());
    return AAX_SUCCESS;
}

AAX_Result HostController::GetSampleRate (AAX_CSampleRate* rate)
{
    if (rate == nullptr)
        return AAX_ERROR_NULL_ARGUMENT;

    *rate = sampleRate;
    return AAX_SUCCESS;
}

AAX_Result HostController::GetInputStemFormat (AAX_EStemFormat* format)
{
    if (format == nullptr)
        return AAX_ERROR_NULL_ARGUMENT;

    *format = inputFormat;
    return AAX_SUCCESS;
}

AAX_Result HostController::GetOutputStemFormat (AAX_EStemFormat* format)
{
    if (format == nullptr)
        return AAX_ERROR_NULL_ARGUMENT;

    *format = outputFormat;
    return AAX_SUCCESS;
}

AAX_Result HostController::GetSignalLatency (int32_t* samples)
{
    if (samples == nullptr)
        return AAX_ERROR_NULL_ARGUMENT;

    *samples = signalLatency;
    return AAX_SUCCESS;
}

// Time of day and the automation timestamp both report the same samplePosition.
AAX_Result HostController::GetTODLocation (AAX_CTimeOfDay* location)
{
    if (location == nullptr)
        return AAX_ERROR_NULL_ARGUMENT;

    *location = samplePosition;
    return AAX_SUCCESS;
}

AAX_Result HostController::SetSignalLatency (int32_t samples)
{
    // Stored without any range check, so a negative latency is kept as given.
    signalLatency = samples;
    return AAX_SUCCESS;
}

AAX_Result HostController::PostPacket (AAX_CFieldIndex field, const void* payload, uint32_t size)
{
    // A null payload is allowed only with a size of 0; otherwise the sink's result is returned
    // unchanged.
    if (payload == nullptr && size > 0)
        return AAX_ERROR_NULL_ARGUMENT;

    return packets (field, payload, size);
}

AAX_Result HostController::GetMeterCount (uint32_t* count)
{
    if (count == nullptr)
        return AAX_ERROR_NULL_ARGUMENT;

    *count = 0;
    return AAX_SUCCESS;
}

AAX_Result HostController::GetHybridSignalLatency (int32_t* samples)
{
    if (samples == nullptr)
        return AAX_ERROR_NULL_ARGUMENT;

    *samples = 0;
    return AAX_SUCCESS;
}

AAX_Result HostController::GetCurrentAutomationTimestamp (AAX_CTransportCounter* timestamp)
{
    if (timestamp == nullptr)
        return AAX_ERROR_NULL_ARGUMENT;

    *timestamp = samplePosition;
    return AAX_SUCCESS;
}

AAX_Result HostController::GetHostName (AAX_IString* name)
{
    if (name == nullptr)
        return AAX_ERROR_NULL_ARGUMENT;

    name->Set ("zbqx-host");
    return AAX_SUCCESS;
}

AAX_Result HostController::GetPlugInTargetPlatform (AAX_CTargetPlatform* platform)
{
    if (platform == nullptr)
        return AAX_ERROR_NULL_ARGUMENT;

    *platform = 1; // native code on the host's processor
    return AAX_SUCCESS;
}

AAX_Result HostController::GetIsAudioSuite (AAX_CBoolean* isAudioSuite)
{
    if (isAudioSuite == nullptr)
        return AAX_ERROR_NULL_ARGUMENT;

    *isAudioSuite = 0;
    return AAX_SUCCESS;
}
