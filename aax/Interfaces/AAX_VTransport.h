// Proxy of the host's transport (versions 1 to 3).
#pragma once

#include "AAX_ITransport.h"

class IACFUnknown;
class AAX_IACFTransport;
class AAX_IACFTransport_V2;
class AAX_IACFTransport_V3;

// Each query writes its answer through pointer arguments and returns only a status; the host's
// version 1, 2 and 3 transport interfaces are held side by side.
class AAX_VTransport : public AAX_ITransport
{
public:
    explicit AAX_VTransport (IACFUnknown* pUnknown);
    ~AAX_VTransport() override;

    AAX_Result GetCurrentTempo (double* TempoBPM) const override;
    AAX_Result GetCurrentMeter (int32_t* MeterNumerator, int32_t* MeterDenominator) const override;
    AAX_Result IsTransportPlaying (bool* isPlaying) const override;
    AAX_Result GetCurrentTickPosition (int64_t* TickPosition) const override;
    // Writes three outputs at once: whether looping is on, and the loop's start and end ticks.
    AAX_Result GetCurrentLoopPosition (bool* bLooping, int64_t* LoopStartTick, int64_t* LoopEndTick) const override;
    AAX_Result GetCurrentNativeSampleLocation (int64_t* SampleLocation) const override;
    // The sample location to convert comes after the output, unlike the current-position queries,
    // which take no input.
    AAX_Result GetCustomTickPosition (int64_t* oTickPosition, int64_t iSampleLocation) const override;
    // Bars, beats and display ticks are written for the SampleLocation that is passed in, the last
    // argument.
    AAX_Result GetBarBeatPosition (int32_t* Bars, int32_t* Beats, int64_t* DisplayTicks, int64_t SampleLocation) const override;
    AAX_Result GetTicksPerQuarter (uint32_t* ticks) const override;
    AAX_Result GetCurrentTicksPerBeat (uint32_t* ticks) const override;
    AAX_Result GetTimelineSelectionStartPosition (int64_t* oSampleLocation) const override;
    // The frame rate and a 32-bit offset, while GetHDTimeCodeInfo gives its offset in 64 bits.
    AAX_Result GetTimeCodeInfo (AAX_EFrameRate* oFrameRate, int32_t* oOffset) const override;
    AAX_Result GetFeetFramesInfo (AAX_EFeetFramesRate* oFeetFramesRate, int64_t* oOffset) const override;
    // The answer is an int32_t flag, not a bool.
    AAX_Result IsMetronomeEnabled (int32_t* isEnabled) const override;
    AAX_Result GetHDTimeCodeInfo (AAX_EFrameRate* oHDFrameRate, int64_t* oHDOffset) const override;

private:
    // One pointer per host interface version, each null until it is obtained.
    AAX_IACFTransport* mITransport = nullptr;
    AAX_IACFTransport_V2* mITransportV2 = nullptr;
    AAX_IACFTransport_V3* mITransportV3 = nullptr;

    // Copying is deleted, so each proxy alone holds its host pointers.
    AAX_VTransport (const AAX_VTransport&) = delete;
    AAX_VTransport& operator= (const AAX_VTransport&) = delete;
};
