#include "MQXPreamp.h"

#include "FloatRange.h"
#include "TransitionLength.h"
#include "TubeModelData.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <thread>

namespace
{
    struct ParamInfo
    {
        const char* name;
        float defaultValue;
    };

    constexpr ParamInfo paramTable[MQXPreamp::numParams] = {
        { "OnBypass", 1.0f },    { "InputVolume", 0.5f }, { "ChannelType", 0.0f }, { "CleanLevel", 0.5f },
        { "DriveGain", 0.5f },   { "DriveLow", 0.5f },    { "DriveHigh", 0.5f },   { "DriveLevel", 0.5f },
        { "DryWet", 1.0f },      { "Oversampling", 0.0f }
    };

    struct AxisRecord
    {
        float inputMin, inputMax;
        float stateMin, stateMax;
    };

    constexpr AxisRecord tubeAxes[3] = {
        { -40.0f, 40.0f, 0.7f, 1.4f },
        { -150.0f, 150.0f, 0.5f, 1.1f },
        { -60.0f, 60.0f, 1.0f, 2.6f }
    };

    std::unique_ptr<float[]> copyOf (const float* source, int count)
    {
        std::unique_ptr<float[]> copy (new float[(size_t) count]);
        std::memcpy (copy.get(), source, sizeof (float) * (size_t) count);
        return copy;
    }

    // A NaN or an infinity from upstream would stay in the filter memories for good: such a
    // sample enters the model as 0. Cleans the block in place and writes it into copy as well,
    // in one pass that vectorises; the exponent is tested on the bits, which no floating-point
    // optimisation can assume away.
    void copyFinite (float* samples, float* copy, int numSamples)
    {
        constexpr uint32_t exponent = 0x7f800000u;
        for (int i = 0; i < numSamples; ++i)
        {
            uint32_t bits;
            std::memcpy (&bits, samples + i, sizeof bits);
            bits = (bits & exponent) == exponent ? 0u : bits;
            std::memcpy (samples + i, &bits, sizeof bits);
            std::memcpy (copy + i, &bits, sizeof bits);
        }
    }

    void resizeWorkBuffer (std::vector<float>& buffer, int numSamples, bool reallocate)
    {
        const size_t n = (size_t) std::max (numSamples, 0);
        // A buffer smaller than the size asked for is grown even without reallocate: zeroing
        // n samples of it would otherwise write past its end.
        if (reallocate || buffer.size() < n)
            std::vector<float> (n, 0.0f).swap (buffer);
        else
            std::fill (buffer.begin(), buffer.begin() + (std::ptrdiff_t) n, 0.0f);
    }
}

MQXPreamp::MQXPreamp()
{
    name = "MQXPreamp";
    numParameters = numParams;
    parameters = new float[numParams];
    for (int i = 0; i < numParams; ++i)
        setParameter (i, getDefaultParameter (i));

    copyTubeTables();
    tablesWired = true;
    wireTubeTables();

    chainReady.store (false);
    switching.store (false);
    MQXPreamp::clearState();
    MQXPreamp::initCoefficients();
}

MQXPreamp::~MQXPreamp()
{
    const bool ticking = isTimerRunning();
    stopTimer();

    // A tick already running on the message thread holds controlMutex: let it finish before
    // the chains it works on go away.
    {
        const std::lock_guard<std::mutex> lock (controlMutex);
    }

    // A tick the message thread has picked but not yet begun ends before any message posted
    // now runs: a host may destroy the plug-in on any thread, so wait for one to pass. A thread
    // that holds the message manager's lock (the VST3 client releases the processor so) has
    // the message thread parked outside any tick, and the message could not run before it
    // lets go.
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();

    if (ticking && messageManager != nullptr && ! messageManager->currentThreadHasLockedMessageManager())
    {
        auto passed = std::make_shared<juce::WaitableEvent>();

        if (juce::MessageManager::callAsync ([passed] { passed->signal(); }))
            passed->wait (2000);
    }

    delete[] parameters;
    parameters = nullptr;
}

void MQXPreamp::copyTubeTables()
{
    using namespace TubeModelLayout;
    for (int model = 0; model < 3; ++model)
    {
        const float* out = tubeModelData + outputSegment (model);
        const float* st = tubeModelData + stateSegment (model);
        TubeTable2D& t = tubeTables[model];
        t.inputMin = tubeAxes[model].inputMin;
        t.inputMax = tubeAxes[model].inputMax;
        t.inputPoints = inputPoints;
        t.stateMin = tubeAxes[model].stateMin;
        t.stateMax = tubeAxes[model].stateMax;
        t.statePoints = statePoints;
        t.outputPlanes = copyOf (out + pc1Offset, planesLength);
        t.outputWeights = copyOf (out + w1Offset, weightsLength);
        t.outputConstants = copyOf (out + meanOffset, constantsLength);
        t.statePlanes = copyOf (st + pc1Offset, planesLength);
        t.stateWeights = copyOf (st + w1Offset, weightsLength);
        t.stateConstants = copyOf (st + meanOffset, constantsLength);
    }

    tubeCurve.inputMin = -60.0f;
    tubeCurve.inputMax = 240.0f;
    tubeCurve.points = curvePoints;
    tubeCurve.values = copyOf (tubeModelData + curveOffset, curvePoints);
}

void MQXPreamp::wireTubeTables()
{
    const auto wire = [] (Tube2TableReaderPCA& reader, const TubeTable2D& t)
    {
        reader.setTableRange2D (t.inputMin, t.inputMax, t.inputPoints, t.stateMin, t.stateMax, t.statePoints);
        reader.setTablePointers2D (t.outputPlanes.get(), t.outputWeights.get(), t.outputConstants.get(),
                                   t.statePlanes.get(), t.stateWeights.get(), t.stateConstants.get());
    };

    wire (cleanChain.getTubeStageA(), tubeTables[0]);
    wire (driveChain.getTubeStageA(), tubeTables[0]);
    wire (driveChain.getTubeStageB(), tubeTables[1]);
    wire (driveChain.getTubeStageC(), tubeTables[2]);
    driveChain.getTubeCurve().setTableRange1D (tubeCurve.inputMin, tubeCurve.inputMax, tubeCurve.points);
    driveChain.getTubeCurve().setTablePointer1D (tubeCurve.values.get());
}

//==============================================================================
int MQXPreamp::onOffFadeLength (float rate) { return (int) (rate * 0.0045f); }
int MQXPreamp::silenceFadeLength (float rate) { return (int) ((double) rate * 0.25); }
int MQXPreamp::warmUpLength (float rate) { return (int) (rate * 0.35f); }
int MQXPreamp::crossfadeLength (float rate) { return transitionLength (rate); }
int MQXPreamp::channelFromValue (float value) { return (int) std::nearbyint ((double) value); }
int MQXPreamp::oversamplingFromValue (float value) { return (int) std::nearbyint (3.0 * (double) value); }

int MQXPreamp::getActiveOversamplingIndex (int channel) const
{
    if (channel == 0)
        return cleanChain.getActiveIndex();
    if (channel == 1)
        return driveChain.getActiveIndex();
    return -1;
}

//==============================================================================
void MQXPreamp::setSampleRate (float rate)
{
    DspBase::setSampleRate (rate);
    inputGain.setSampleRate (rate);
    cleanChain.setSampleRate (rate);
    driveChain.setSampleRate (rate);
    alignment.setSampleRate (rate);
}

void MQXPreamp::clearState()
{
    inputGain.clearState();
    cleanChain.clearState();
    driveChain.clearState();
    alignment.clearState();
}

void MQXPreamp::softReset()
{
    std::lock_guard<std::mutex> lock (controlMutex);
    const bool wasReady = takeChains();
    clearState();
    returnChains (wasReady);

    if (processingStarted.load (std::memory_order_acquire))
    {
        warmUpPending.store (true, std::memory_order_release);
        startTimerHz (10);
    }
}

void MQXPreamp::initCoefficients()
{
    channelTarget.store (-1);
    oversamplingCommitted.store (-1);
    inputGain.initCoefficients();
    cleanChain.initCoefficients();
    driveChain.initCoefficients();
    alignment.initCoefficients();
}

void MQXPreamp::update()
{
    std::lock_guard<std::mutex> lock (controlMutex);
    updateChannel();
    takeChains();
    applyOnState();
    inputGain.update();
    prepareChannel (channelTarget.load());
    returnChains (true);
}

//==============================================================================
float MQXPreamp::getDefaultParameter (int index)
{
    return (index >= 0 && index < numParams) ? paramTable[index].defaultValue : 0.0f;
}

const char* MQXPreamp::getParameterName (int index)
{
    return (index >= 0 && index < numParams) ? paramTable[index].name : "";
}

void MQXPreamp::setParameter (int index, float value)
{
    std::lock_guard<std::mutex> lock (controlMutex);
    storeParameter (index, value);
}

void MQXPreamp::storeParameter (int index, float value)
{
    if (index < 0 || index >= numParams)
        return;

    parameters[index] = value;

    switch (index)
    {
        case 0: onRequested.store (value > 0.5f, std::memory_order_release); break;
        case 1: inputGain.setTargetGain (2.0f * value); break;
        case 2: channelRequested.store (channelFromValue (value)); break;
        case 3: cleanChain.setCleanLevel (value); break;
        case 4: driveChain.setDriveGain (value); break;
        case 5: driveChain.setDriveLow (value); break;
        case 6: driveChain.setDriveHigh (value); break;
        case 7: driveChain.setDriveLevel (value); break;
        case 8: dryWet.store (value, std::memory_order_relaxed); break;
        case 9:
        {
            const int requested = oversamplingFromValue (value);
            oversamplingRequested.store (requested);
            cleanChain.setFactor (requested);
            driveChain.setFactor (requested);
            alignment.setRequestedFactor (requested);
            break;
        }
        default: break;
    }
}

void MQXPreamp::commitParameter (int index)
{
    if (index < 0 || index >= numParams || index == 1 || index == 8)
        return;

    std::lock_guard<std::mutex> lock (controlMutex);
    switch (index)
    {
        case 0:
            onCommitPending.store (true, std::memory_order_release);
            // The timer warms the chain up once the fade to Off has ended.
            if (! onRequested.load (std::memory_order_acquire))
                startTimerHz (10);
            break;
        case 2: updateChannel(); break;
        case 3: cleanChain.commitCleanLevel(); break;
        case 4: driveChain.commitDriveGain(); break;
        case 5:
        case 6:
        case 7: driveChain.commitTone(); break;
        case 9: updateOversampling(); break;
        default: break;
    }
}

void MQXPreamp::setBlockSize (int numSamples, bool reallocate)
{
    blockSize = numSamples;
    allocateBuffers (numSamples, reallocate);
}

void MQXPreamp::allocateBuffers (int numSamples, bool reallocate)
{
    resizeWorkBuffer (fadeLeft, numSamples, reallocate);
    resizeWorkBuffer (fadeRight, numSamples, reallocate);
    resizeWorkBuffer (crossfadeLeft, numSamples, reallocate);
    resizeWorkBuffer (crossfadeRight, numSamples, reallocate);
    resizeWorkBuffer (dryLeft, numSamples, reallocate);
    resizeWorkBuffer (dryRight, numSamples, reallocate);
}

void MQXPreamp::applyAllParameters()
{
    std::lock_guard<std::mutex> lock (controlMutex);
    takeChains();
    applyAllParametersUnderLease();
    returnChains (true);
}

void MQXPreamp::applyAllParametersUnderLease()
{
    if (! tablesWired)
        return;

    for (int i = 0; i < numParams; ++i)
        storeParameter (i, parameters[i]);

    const int channel = channelRequested.load();
    channelPlaying.store (channel, std::memory_order_release);
    channelTarget.store (channel);
    prepareChannel (channel);

    // Before the first block this push is where the effect starts (a bounce, a project being
    // reopened): the factor it has just prepared is in use, so the host echoing that value
    // back must not fade the start out and in again.
    if (! processingStarted.load (std::memory_order_acquire))
        oversamplingCommitted.store (oversamplingRequested.load());

    inputPeakLevel.store (0.0f, std::memory_order_relaxed);
    meterRelease = std::exp (-1000.0f / (sampleRate * 200.0f));

    onApplied = onRequested.load();
    wetGain = onApplied ? 1.0f : 0.0f;
    dryGain = onApplied ? 0.0f : 1.0f;
    fadeState.store (onApplied ? FadeState::On : FadeState::Off, std::memory_order_release);

    fadeLength = crossfadeLength (sampleRate);
    fadeStep = 1.0f / (float) fadeLength;
    silenceReached.store (false);
    crossfadeRunning = false;

    // Everything asked for so far is settled by this push.
    onCommitPending.store (false);
    oversamplingFadePending.store (false);
    crossfadeStartPending.store (noCrossfadeRequest);
    reprepPending.store (false);
    warmUpPending.store (false);
}

//==============================================================================
bool MQXPreamp::takeChains()
{
    const bool wasReady = chainReady.exchange (false, std::memory_order_seq_cst);
    while (inBlock.load (std::memory_order_seq_cst))
        std::this_thread::yield();
    return wasReady;
}

void MQXPreamp::returnChains (bool ready) { chainReady.store (ready, std::memory_order_seq_cst); }

void MQXPreamp::updateChannel()
{
    const int requested = channelRequested.load();
    if (requested == channelTarget.load())
        return;

    // From here on blocks play the playing chain alone and leave every other chain alone.
    switching.store (true, std::memory_order_seq_cst);
    while (inBlock.load (std::memory_order_seq_cst))
        std::this_thread::yield();

    channelTarget.store (requested);

    // Back to the chain that is heard: nothing to prepare, the crossfade just ends.
    if (requested == channelPlaying.load (std::memory_order_acquire))
    {
        crossfadeStartPending.store (cancelCrossfade, std::memory_order_release);
    }
    else
    {
        crossfadeStartPending.store (noCrossfadeRequest);
        const int factor = oversamplingRequested.load();
        if (requested == 0)
        {
            cleanChain.setFactor (factor);
            cleanChain.prepareForSwitch();
        }
        else if (requested == 1)
        {
            driveChain.setFactor (factor);
            driveChain.prepareForSwitch();
        }
        warmUpChain (requested);
        crossfadeStartPending.store (requested, std::memory_order_release);
    }

    switching.store (false, std::memory_order_seq_cst);
}

void MQXPreamp::updateOversampling()
{
    const int requested = oversamplingRequested.load();
    if (requested == oversamplingCommitted.load())
        return;

    oversamplingCommitted.store (requested);
    reprepPending.store (true, std::memory_order_release);
    oversamplingFadePending.store (true, std::memory_order_release);
    startTimerHz (10);
}

void MQXPreamp::prepareChannel (int channel)
{
    // Starting a ramp first ends the ramp's first-use jump, so the next volume change after a
    // preparation ramps instead of jumping.
    inputGain.update();
    inputGain.jumpToTarget();

    const int factor = oversamplingRequested.load();
    if (channel == 0)
    {
        cleanChain.setFactor (factor);
        cleanChain.onOversamplingChanged();
    }
    else if (channel == 1)
    {
        driveChain.setFactor (factor);
        driveChain.onOversamplingChanged();
    }

    alignment.setRequestedFactor (factor);
    alignment.clearState();
    alignment.update();

    warmUpChain (channel);

    fadeLength = silenceFadeLength (sampleRate);
    fadeStep = 1.0f / (float) fadeLength;
    onApplied = onRequested.load();
    wetGain = 0.0f;
    dryGain = 1.0f;
    fadeState.store (onApplied ? FadeState::FadeInFromSilence : FadeState::Off, std::memory_order_release);
    silenceReached.store (false);
    // A fade to silence asked for before this preparation is void now.
    oversamplingFadePending.store (false);
}

void MQXPreamp::warmUpChain (int channel)
{
    const int frames = warmUpLength (sampleRate);
    if (channel == 0)
        cleanChain.processWarmUp (frames);
    else if (channel == 1)
        driveChain.processWarmUp (frames);
}

bool MQXPreamp::performDueWork()
{
    const FadeState state = fadeState.load (std::memory_order_acquire);

    if (reprepPending.load (std::memory_order_acquire))
    {
        if (state == FadeState::Silent || state == FadeState::Off)
        {
            reprepPending.store (false);
            warmUpPending.store (false);
            takeChains();
            prepareChannel (channelTarget.load());
            returnChains (true);
            stopTimer();
        }
        else if (state == FadeState::On || state == FadeState::FadeInFromDry || state == FadeState::FadeInFromSilence)
        {
            // Switched on again before the new factor was applied: fade to silence first.
            oversamplingFadePending.store (true, std::memory_order_release);
        }
        return true;
    }

    if (warmUpPending.load (std::memory_order_acquire))
    {
        warmUpPending.store (false);
        const bool wasReady = takeChains();
        warmUpChain (channelTarget.load());
        returnChains (wasReady);
        stopTimer();
        return true;
    }

    return false;
}

void MQXPreamp::timerCallback()
{
    std::lock_guard<std::mutex> lock (controlMutex);

    // Offline the block starts do this work, at a place in the audio that does not depend on
    // when this tick comes.
    if (offline.load (std::memory_order_acquire))
        return;

    if (performDueWork())
        return;

    // Keep ticking while a switch-off is still on its way to Off.
    const FadeState state = fadeState.load (std::memory_order_acquire);
    const bool offPending = onCommitPending.load (std::memory_order_acquire)
                            || state == FadeState::FadeOutToDry
                            || (! onRequested.load (std::memory_order_acquire) && state != FadeState::Off);
    if (! offPending)
        stopTimer();
}

void MQXPreamp::setOffline (bool isOffline)
{
    offline.store (isOffline, std::memory_order_release);
}

void MQXPreamp::performDueWorkOffline()
{
    // Only the audio thread runs blocks, and no block is running now, so taking the chains
    // below does not wait; controlMutex keeps the control threads out meanwhile.
    std::lock_guard<std::mutex> lock (controlMutex);
    performDueWork();
}

//==============================================================================
void MQXPreamp::processBlockStereo (float* left, float* right, int numSamples)
{
    processBlock<2> (left, right, numSamples);
}

void MQXPreamp::processBlockMono (float* samples, int numSamples)
{
    processBlock<1> (samples, nullptr, numSamples);
}

void MQXPreamp::processChain (int channel, float* left, float* right, int numSamples, bool stereo)
{
    if (channel == 0)
    {
        if (stereo)
            cleanChain.processBlockStereo (left, right, numSamples);
        else
            cleanChain.processBlockMono (left, numSamples);
    }
    else if (channel == 1)
    {
        if (stereo)
            driveChain.processBlockStereo (left, right, numSamples);
        else
            driveChain.processBlockMono (left, numSamples);
    }
}

void MQXPreamp::adoptRequests (bool isSwitching)
{
    if (isSwitching)
    {
        crossfadeRunning = false;
    }
    else
    {
        const int request = crossfadeStartPending.exchange (noCrossfadeRequest, std::memory_order_acq_rel);
        if (request == cancelCrossfade)
            crossfadeRunning = false;
        else if (request >= 0)
            startCrossfade (request);
    }

    if (onCommitPending.exchange (false, std::memory_order_acq_rel))
        applyOnState();
    if (oversamplingFadePending.exchange (false, std::memory_order_acq_rel))
        startOversamplingFade();
}

void MQXPreamp::startCrossfade (int target)
{
    crossfadeTarget = target;
    fadeLength = crossfadeLength (sampleRate);
    fadeStep = 1.0f / (float) fadeLength;
    newGain = 0.0f;
    oldGain = 1.0f;
    crossfadeRunning = true;
}

void MQXPreamp::applyOnState()
{
    const bool requested = onRequested.load (std::memory_order_acquire);
    if (requested == onApplied)
        return;

    fadeLength = onOffFadeLength (sampleRate);
    fadeStep = 1.0f / (float) fadeLength;
    fadeState.store (requested ? FadeState::FadeInFromDry : FadeState::FadeOutToDry, std::memory_order_release);
    onApplied = requested;
}

void MQXPreamp::startOversamplingFade()
{
    silenceReached.store (false);
    if (onApplied)
    {
        fadeState.store (FadeState::FadeOutToSilence, std::memory_order_release);
        wetGain = 1.0f;
        dryGain = 0.0f;
    }
    else
    {
        silenceReached.store (true);
    }
    fadeLength = silenceFadeLength (sampleRate);
    fadeStep = 1.0f / (float) fadeLength;
}

void MQXPreamp::finishFadeToOff (bool isSwitching)
{
    // A chain being switched in belongs to the switching thread; it is warmed up there.
    const int playing = channelPlaying.load (std::memory_order_relaxed);
    inputGain.clearState();
    if (! isSwitching || playing == 0)
        cleanChain.clearState();
    if (! isSwitching || playing == 1)
        driveChain.clearState();
    alignment.clearState();
    warmUpPending.store (true, std::memory_order_release);
}

template <int NumChannels>
void MQXPreamp::processBlock (float* left, float* right, int numSamples)
{
    constexpr bool stereo = NumChannels == 2;

    processingStarted.store (true, std::memory_order_relaxed);

    if (offline.load (std::memory_order_acquire)
        && (reprepPending.load (std::memory_order_acquire) || warmUpPending.load (std::memory_order_acquire)))
        performDueWorkOffline();

    inBlock.store (true, std::memory_order_seq_cst);
    const bool ready = chainReady.load (std::memory_order_seq_cst);
    const bool isSwitching = switching.load (std::memory_order_seq_cst);

    const auto leave = [this] { inBlock.store (false, std::memory_order_release); };
    const auto zero = [&]
    {
        silenceReached.store (true, std::memory_order_release);
        std::fill (left, left + numSamples, 0.0f);
        if (stereo)
            std::fill (right, right + numSamples, 0.0f);
    };

    if (! tablesWired || numSamples <= 0)
        return leave();

    if (! ready)
    {
        // Someone else is preparing or warming up a chain: touch nothing but the block.
        if (fadeState.load (std::memory_order_acquire) == FadeState::Silent)
            zero();
        return leave();
    }

    adoptRequests (isSwitching);
    FadeState state = fadeState.load (std::memory_order_relaxed);

    if (state == FadeState::Silent)
    {
        zero();
        return leave();
    }

    if (numSamples > blockSize)
        setBlockSize (numSamples, true);

    if (state == FadeState::On)
    {
        processCore<NumChannels> (left, right, numSamples);
        return leave();
    }

    switch (state)
    {
        case FadeState::FadeInFromDry:
        case FadeState::FadeOutToDry:
            copyFinite (left, fadeLeft.data(), numSamples);
            if (stereo)
                copyFinite (right, fadeRight.data(), numSamples);
            break;
        case FadeState::FadeInFromSilence:
        case FadeState::FadeOutToSilence:
            std::fill (fadeLeft.begin(), fadeLeft.begin() + numSamples, 0.0f);
            if (stereo)
                std::fill (fadeRight.begin(), fadeRight.begin() + numSamples, 0.0f);
            break;
        case FadeState::Off:
        case FadeState::On:
        case FadeState::Silent:
        default:
            return leave();
    }

    processCore<NumChannels> (left, right, numSamples);

    const bool fadingIn = state == FadeState::FadeInFromDry || state == FadeState::FadeInFromSilence;
    const float* fl = fadeLeft.data();
    const float* fr = fadeRight.data();
    for (int i = 0; i < numSamples; ++i)
    {
        left[i] = dryGain * fl[i] + wetGain * left[i];
        if (stereo)
            right[i] = dryGain * fr[i] + wetGain * right[i];

        if (fadingIn)
        {
            if (wetGain < 1.0f)
            {
                wetGain += fadeStep;
                dryGain -= fadeStep;
            }
            else
            {
                dryGain = 0.0f;
                wetGain = 1.0f;
                state = FadeState::On;
            }
        }
        else
        {
            if (dryGain < 1.0f)
            {
                dryGain += fadeStep;
                wetGain -= fadeStep;
            }
            else
            {
                dryGain = 1.0f;
                wetGain = 0.0f;
                if (state == FadeState::FadeOutToDry)
                    state = FadeState::Off;
                else if (state == FadeState::FadeOutToSilence)
                    state = FadeState::Silent;
            }
        }
    }

    // The gains may overshoot 1 at the end of a fade and add up to a little more than 1 along
    // it, which overflows on samples near full float range.
    limitToFloatRange (left, numSamples);
    if (stereo)
        limitToFloatRange (right, numSamples);

    if (state == FadeState::Off)
        finishFadeToOff (isSwitching);
    fadeState.store (state, std::memory_order_release);
    leave();
}

template <int NumChannels>
void MQXPreamp::processCore (float* left, float* right, int numSamples)
{
    constexpr bool stereo = NumChannels == 2;
    const size_t bytes = sizeof (float) * (size_t) numSamples;
    float* dl = dryLeft.data();
    float* dr = dryRight.data();

    // The dry signal is taken before the input gain and delayed like the wet one; both paths
    // run on the cleaned block.
    copyFinite (left, dl, numSamples);
    if (stereo)
    {
        copyFinite (right, dr, numSamples);
        alignment.processBlockStereo (dl, dr, numSamples);
        inputGain.processBlockStereo (left, right, numSamples);
    }
    else
    {
        alignment.processBlockMono (dl, numSamples);
        inputGain.processBlockMono (left, numSamples);
    }

    float level = inputPeakLevel.load (std::memory_order_relaxed);
    for (int i = 0; i < numSamples; ++i)
    {
        float d = std::fabs (left[i]);
        if (stereo)
            d = std::max (d, std::fabs (right[i]));
        if (d > 1.0f)
            d = 1.0f;
        if (d > level)
        {
            level = d;
        }
        else
        {
            level *= meterRelease;
            if (level < 2e-8f)
                level = 0.0f;
        }
    }
    inputPeakLevel.store (level, std::memory_order_relaxed);

    const int playing = channelPlaying.load (std::memory_order_relaxed);
    if (crossfadeRunning)
    {
        float* xl = crossfadeLeft.data();
        float* xr = crossfadeRight.data();
        std::memcpy (xl, left, bytes);
        if (stereo)
            std::memcpy (xr, right, bytes);
        processChain (playing, left, right, numSamples, stereo);
        processChain (crossfadeTarget, xl, xr, numSamples, stereo);

        for (int i = 0; i < numSamples; ++i)
        {
            left[i] = newGain * xl[i] + oldGain * left[i];
            if (stereo)
                right[i] = newGain * xr[i] + oldGain * right[i];

            if (oldGain > 0.0f)
            {
                newGain += fadeStep;
                oldGain -= fadeStep;
            }
            else if (crossfadeRunning)
            {
                channelPlaying.store (crossfadeTarget, std::memory_order_release);
                newGain = 1.0f;
                oldGain = 0.0f;
                crossfadeRunning = false;
            }
        }
    }
    else
    {
        processChain (playing, left, right, numSamples, stereo);
    }

    for (int i = 0; i < numSamples; ++i)
    {
        const float wet = dryWet.load (std::memory_order_relaxed);
        left[i] = (1.0f - wet) * dl[i] + wet * left[i];
        if (stereo)
            right[i] = (1.0f - wet) * dr[i] + wet * right[i];
    }
}
