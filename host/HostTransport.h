/*
 * Declares the transport the effect asks for tempo, meter and position. Only setSamplePosition
 * changes it, and its fixed values are the constants below.
 */
#pragma once

#include "AAX_Errors.h"
#include "AAX_IACFTransport.h"
#include "HostObject.h"

#include <atomic>
#include <cstdint>

// A stopped transport at 120 beats per minute in 4/4 whose position follows the samples
// the host has processed.
class HostTransport final : public HostObject<AAX_IACFTransport_V3>
{
public:
    ACFRESULT QueryInterface (const acfIID& iid, void** out) override;

    AAX_Result GetCurrentTempo (double* bpm) override;
    AAX_Result GetCurrentMeter (int32_t* numerator, int32_t* denominator) override;
    AAX_Result IsTransportPlaying (bool* isPlaying) override;
    AAX_Result GetCurrentTickPosition (int64_t* ticks) override;
    AAX_Result GetCurrentLoopPosition (bool* looping, int64_t* startTick, int64_t* endTick) override;
    AAX_Result GetCurrentNativeSampleLocation (int64_t* location) override;
    AAX_Result GetCustomTickPosition (int64_t* ticks, int64_t location) override;
    // Bar/beat, time-code, feet-frames and HD time-code queries all report unimplemented.
    AAX_Result GetBarBeatPosition (int32_t*, int32_t*, int64_t*, int64_t) override { return AAX_ERROR_UNIMPLEMENTED; }
    AAX_Result GetTicksPerQuarter (uint32_t* ticks) override;
    AAX_Result GetCurrentTicksPerBeat (uint32_t* ticks) override;
    AAX_Result GetTimelineSelectionStartPosition (int64_t* location) override;
    AAX_Result GetTimeCodeInfo (AAX_EFrameRate*, int32_t*) override { return AAX_ERROR_UNIMPLEMENTED; }
    AAX_Result GetFeetFramesInfo (AAX_EFeetFramesRate*, int64_t*) override { return AAX_ERROR_UNIMPLEMENTED; }
    AAX_Result IsMetronomeEnabled (int32_t* enabled) override;
    AAX_Result GetHDTimeCodeInfo (AAX_EFrameRate*, int64_t*) override { return AAX_ERROR_UNIMPLEMENTED; }

    // Stores a new position and rate; a rate that is not positive is replaced by 44100.
    void setSamplePosition (int64_t position, double sampleRate) noexcept;

private:
    // The tick resolution used by every tick conversion, and the value reported as ticks per
    // quarter and per beat.
    static constexpr int64_t ticksPerQuarter = 960000;
    // In beats per minute, so a quarter lasts 0.5 seconds.
    static constexpr double tempo = 120.0;

    // Atomic so setSamplePosition and the getters can run on different threads without a data race
    // on either value.
    std::atomic<int64_t> samplePosition { 0 };
    // Starts at 44100, so tick conversions work before the first setSamplePosition.
    std::atomic<double> rate { 44100.0 };
};
