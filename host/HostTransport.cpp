/*
 * Implements the transport. Tempo, meter and ticks per quarter are constants. Play, loop,
 * metronome and selection start report off or zero. The only moving values are the sample position
 * and rate that setSamplePosition stores. Tick positions are derived from a sample location
 * through the rate and the fixed tempo.
 */
#include "HostTransport.h"

#include "AAX_UIDs.h"

ACFRESULT HostTransport::QueryInterface (const acfIID& iid, void** out)
{
    if (out == nullptr)
        return ACF_E_POINTER;

    if (iid == IID_IACFUnknown || iid == IID_IAAXTransportV1 || iid == IID_IAAXTransportV2 || iid == IID_IAAXTransportV3)
        return answer (static_cast<AAX_IACFTransport_V3*> (this), out);

    return refuse (out);
}

AAX_Result HostTransport::GetCurrentTempo (double* bpm)
{
    if (bpm == nullptr)
        return AAX_ERROR_NULL_ARGUMENT;

    *bpm = tempo;
    return AAX_SUCCESS;
}

AAX_Result HostTransport::GetCurrentMeter (int32_t* numerator, int32_t* denominator)
{
    if (numerator == nullptr || denominator == nullptr)
        return AAX_ERROR_NULL_ARGUMENT;

    *numerator = 4;
    *denominator = 4;
    return AAX_SUCCESS;
}

AAX_Result HostTransport::IsTransportPlaying (bool* isPlaying)
{
    if (isPlaying == nullptr)
        return AAX_ERROR_NULL_ARGUMENT;

    *isPlaying = false;
    return AAX_SUCCESS;
}

AAX_Result HostTransport::GetCurrentTickPosition (int64_t* ticks)
{
    // Loads the position once, so the conversion works on one value.
    return GetCustomTickPosition (ticks, samplePosition.load());
}

AAX_Result HostTransport::GetCurrentLoopPosition (bool* looping, int64_t* startTick, int64_t* endTick)
{
    if (looping == nullptr || startTick == nullptr || endTick == nullptr)
        return AAX_ERROR_NULL_ARGUMENT;

    *looping = false;
    *startTick = 0;
    *endTick = 0;
    return AAX_SUCCESS;
}

AAX_Result HostTransport::GetCurrentNativeSampleLocation (int64_t* location)
{
    if (location == nullptr)
        return AAX_ERROR_NULL_ARGUMENT;

    *location = samplePosition.load();
    return AAX_SUCCESS;
}

AAX_Result HostTransport::GetCustomTickPosition (int64_t* ticks, int64_t location)
{
    if (ticks == nullptr)
        return AAX_ERROR_NULL_ARGUMENT;

    // Samples to seconds to quarters. For example, location 44100 at rate 44100 is 1 second, and
    // at 120 bpm that is 2 quarters, or 1920000 ticks. The rate is never zero or negative because
    // setSamplePosition replaces such rates. A negative location gives negative ticks.
    const double quarters = static_cast<double> (location) / rate.load() * tempo / 60.0;
    *ticks = static_cast<int64_t> (quarters * static_cast<double> (ticksPerQuarter));
    return AAX_SUCCESS;
}

AAX_Result HostTransport::GetTicksPerQuarter (uint32_t* ticks)
{
    if (ticks == nullptr)
        return AAX_ERROR_NULL_ARGUMENT;

    *ticks = static_cast<uint32_t> (ticksPerQuarter);
    return AAX_SUCCESS;
}

AAX_Result HostTransport::GetCurrentTicksPerBeat (uint32_t* ticks)
{
    // With a fixed 4/4 meter the beat is the quarter, so ticks per beat equal ticks per quarter.
    return GetTicksPerQuarter (ticks);
}

AAX_Result HostTransport::GetTimelineSelectionStartPosition (int64_t* location)
{
    if (location == nullptr)
        return AAX_ERROR_NULL_ARGUMENT;

    *location = 0;
    return AAX_SUCCESS;
}

AAX_Result HostTransport::IsMetronomeEnabled (int32_t* enabled)
{
    if (enabled == nullptr)
        return AAX_ERROR_NULL_ARGUMENT;

    *enabled = 0;
    return AAX_SUCCESS;
}

void HostTransport::setSamplePosition (int64_t position, double sampleRate) noexcept
{
    samplePosition = position;
    // A zero, negative or NaN rate fails the test and falls back to 44100, which keeps the
    // division in GetCustomTickPosition finite.
    rate = sampleRate > 0.0 ? sampleRate : 44100.0;
}
