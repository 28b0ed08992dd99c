// The host's transport, versions 1 to 3.
#pragma once

#include "AAX.h"
#include "AAX_Enums.h"
#include "IACFUnknown.h"

// Every answer comes back through out pointers, with status as an AAX_Result. The Current methods
// report the transport as it stands, while GetCustomTickPosition and GetBarBeatPosition convert a
// sample location that the caller supplies.
class AAX_IACFTransport : public IACFUnknown
{
public:
    // 1
    virtual AAX_Result GetCurrentTempo (double* TempoBPM) = 0;
    // 2
    virtual AAX_Result GetCurrentMeter (int32_t* MeterNumerator, int32_t* MeterDenominator) = 0;
    // 3
    virtual AAX_Result IsTransportPlaying (bool* isPlaying) = 0;
    // 4
    virtual AAX_Result GetCurrentTickPosition (int64_t* TickPosition) = 0;
    // 5
    virtual AAX_Result GetCurrentLoopPosition (bool* bLooping, int64_t* LoopStartTick, int64_t* LoopEndTick) = 0;
    // 6
    virtual AAX_Result GetCurrentNativeSampleLocation (int64_t* SampleLocation) = 0;
    // 7
    virtual AAX_Result GetCustomTickPosition (int64_t* oTickPosition, int64_t iSampleLocation) = 0;
    // 8
    virtual AAX_Result GetBarBeatPosition (int32_t* Bars, int32_t* Beats, int64_t* DisplayTicks, int64_t SampleLocation) = 0;
    // 9
    virtual AAX_Result GetTicksPerQuarter (uint32_t* ticks) = 0;
    // 10
    virtual AAX_Result GetCurrentTicksPerBeat (uint32_t* ticks) = 0;

protected:
    ~AAX_IACFTransport() = default;
};

// Version 2 adds the timeline selection start in samples, time code and feet-frames rates with
// their offsets, and the metronome state. The metronome state is reported as an int32_t rather
// than the bool that IsTransportPlaying uses.
class AAX_IACFTransport_V2 : public AAX_IACFTransport
{
public:
    // 11
    virtual AAX_Result GetTimelineSelectionStartPosition (int64_t* oSampleLocation) = 0;
    // 12
    virtual AAX_Result GetTimeCodeInfo (AAX_EFrameRate* oFrameRate, int32_t* oOffset) = 0;
    // 13
    virtual AAX_Result GetFeetFramesInfo (AAX_EFeetFramesRate* oFeetFramesRate, int64_t* oOffset) = 0;
    // 14
    virtual AAX_Result IsMetronomeEnabled (int32_t* isEnabled) = 0;

protected:
    ~AAX_IACFTransport_V2() = default;
};

// Version 3 adds HD time code, whose offset is 64-bit where the offset from GetTimeCodeInfo is
// 32-bit.
class AAX_IACFTransport_V3 : public AAX_IACFTransport_V2
{
public:
    // 15
    virtual AAX_Result GetHDTimeCodeInfo (AAX_EFrameRate* oHDFrameRate, int64_t* oHDOffset) = 0;

protected:
    ~AAX_IACFTransport_V3() = default;
};
