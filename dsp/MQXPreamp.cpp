#include "MQXPreamp.h"

#include "FloatRange.h"
#include "OversamplingFilter.h"
#include "SharedWorker.h"
#include "TransitionLength.h"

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
    for (int i = 0; i < numParams; ++i)
        storeParameter (i, getDefaultParameter (i));

    tubeTables = SharedTubeTables::acquire();
    tablesWired = true;
    wireTubeTables();

    chainReady.store (false);
    switching.store (false);
    MQXPreamp::clearState();
    MQXPreamp::initCoefficients();
    // Blocks before any preparation are processed in spans of this size.
    MQXPreamp::setBlockSize (512, true);
}

MQXPreamp::~MQXPreamp()
{
    stopWorker();
}

void MQXPreamp::startWorker (std::function<void()> idleTask)
{
    if (workerStarted)
        return;

    workerIdleTask = std::move (idleTask);
    workerStarted = true;
    SharedWorker::add (*this);
}

void MQXPreamp::stopWorker()
{
    if (! workerStarted)
        return;

    SharedWorker::remove (*this);
    workerStarted = false;
}

void MQXPreamp::wakeWorker()
{
    if (workerStarted)
        SharedWorker::wake();
}

bool MQXPreamp::runDueWork()
{
    bool busy = false;
    // Offline the block starts do this work, at a place in the audio that does not depend on
    // when the worker comes round.
    if (! offline.load (std::memory_order_acquire))
    {
        std::unique_lock<std::mutex> lock (controlMutex, std::try_to_lock);
        if (lock.owns_lock())
            performWork();
        else
            busy = true;
    }

    if (workerIdleTask)
        workerIdleTask();
    return busy;
}

// The corner grids of the chain not heard, for the rate and factor of this preparation: a
// switch to it then only prepares and warms it up. Shared per process, they are formed once,
// by the first amp model that needs them.
void MQXPreamp::formTubeGridsOfTheOtherChain (int channel)
{
    const int index = limitOversamplingIndex (oversamplingRequested.load(), sampleRate);
    const auto form = [index] (Tube2TableReaderPCA& reader)
    {
        reader.setOversamplingIndex (index);
        reader.update();
    };

    if (channel == 1)
    {
        form (cleanChain.getTubeStageA());
    }
    else if (channel == 0)
    {
        form (driveChain.getTubeStageA());
        form (driveChain.getTubeStageB());
        form (driveChain.getTubeStageC());
    }
}

uint32_t MQXPreamp::getBlocksProcessed() const { return blocksProcessed.load (std::memory_order_relaxed); }

void MQXPreamp::wireTubeTables()
{
    // The two chains' first stages read the same tube, under keys of their own: a chain
    // changing class on its own then forms its grid again in place (see SharedTubeTables).
    cleanChain.getTubeStageA().setSharedTables (tubeTables, 0, 0);
    driveChain.getTubeStageA().setSharedTables (tubeTables, 0, 1);
    driveChain.getTubeStageB().setSharedTables (tubeTables, 1, 2);
    driveChain.getTubeStageC().setSharedTables (tubeTables, 2, 3);
    const auto& curve = tubeTables->getCurve();
    driveChain.getTubeCurve().setTableRange1D (curve.inputMin, curve.inputMax, curve.points);
    driveChain.getTubeCurve().setTablePointer1D (curve.values.get());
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
double MQXPreamp::usableSampleRate (double requested, double current)
{
    if (std::isnan (requested))
        requested = current;

    return std::isnan (requested) ? minSampleRate : std::clamp (requested, minSampleRate, maxSampleRate);
}

void MQXPreamp::setSampleRate (float requested)
{
    const auto rate = (float) usableSampleRate ((double) requested, (double) sampleRate);
    const std::lock_guard<std::mutex> lock (controlMutex);
    DspBase::setSampleRate (rate);
    inputGain.setSampleRate (rate);
    cleanChain.setSampleRate (rate);
    driveChain.setSampleRate (rate);
    alignment.setSampleRate (rate);
}

void MQXPreamp::reset()
{
    const std::lock_guard<std::mutex> lock (controlMutex);
    const bool wasReady = takeChains();
    clearState();
    initCoefficients();
    returnChains (wasReady);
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
    const std::lock_guard<std::mutex> lock (controlMutex);
    const bool wasReady = takeChains();
    clearState();
    returnChains (wasReady);

    // The worker, or offline the next block start, warms the chain up again.
    if (processingStarted.load (std::memory_order_acquire))
        warmUpPending.store (true, std::memory_order_release);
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
    const std::lock_guard<std::mutex> lock (controlMutex);
    takeChains();
    adoptChannel (true);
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

float MQXPreamp::getParameter (int index) const
{
    return (index >= 0 && index < numParams) ? values[index].load (std::memory_order_relaxed) : 0.0f;
}

const char* MQXPreamp::getParameterName (int index)
{
    return (index >= 0 && index < numParams) ? paramTable[index].name : "";
}

void MQXPreamp::setParameter (int index, float value)
{
    storeParameter (index, value);
}

void MQXPreamp::storeParameter (int index, float value)
{
    if (index < 0 || index >= numParams)
        return;

    values[index].store (value, std::memory_order_relaxed);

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
        // Only the request: a preparation reads it once and hands it down.
        case 9: oversamplingRequested.store (oversamplingFromValue (value)); break;
        default: break;
    }
}

void MQXPreamp::commitParameter (int index)
{
    if (index < 0 || index >= numParams || index == 1 || index == 8)
        return;

    // The next block start adopts it; the value is stored already, so the release orders it
    // before the commit.
    pendingCommits.fetch_or (1u << index, std::memory_order_acq_rel);
}

void MQXPreamp::requestPush()
{
    pushRequests.fetch_add (1, std::memory_order_acq_rel);
}

bool MQXPreamp::pushPending() const
{
    return pushesDone.load (std::memory_order_acquire) != pushRequests.load (std::memory_order_acquire);
}

// Nothing of the chains is heard: silence, the input, or no block yet.
bool MQXPreamp::readyForPush() const
{
    const FadeState state = fadeState.load (std::memory_order_acquire);
    return ! processingStarted.load (std::memory_order_acquire) || state == FadeState::Silent || state == FadeState::Off;
}

bool MQXPreamp::hasPendingWork() const
{
    return pendingCommits.load (std::memory_order_acquire) != 0
           || pushPending()
           || switching.load (std::memory_order_acquire) || reprepPending.load (std::memory_order_acquire)
           || warmUpPending.load (std::memory_order_acquire);
}

void MQXPreamp::setBlockSize (int numSamples, bool reallocate)
{
    blockSize = std::clamp (numSamples, 1, maxBufferFrames);
    allocateBuffers (blockSize, reallocate);
}

// The buffers hold 1 to maxBufferFrames samples, whatever a host announces; blocks are
// processed in spans of their length.
void MQXPreamp::allocateBuffers (int numSamples, bool reallocate)
{
    numSamples = std::clamp (numSamples, 1, maxBufferFrames);
    resizeWorkBuffer (fadeLeft, numSamples, reallocate);
    resizeWorkBuffer (fadeRight, numSamples, reallocate);
    resizeWorkBuffer (crossfadeLeft, numSamples, reallocate);
    resizeWorkBuffer (crossfadeRight, numSamples, reallocate);
    resizeWorkBuffer (dryLeft, numSamples, reallocate);
    resizeWorkBuffer (dryRight, numSamples, reallocate);
}

void MQXPreamp::applyAllParameters()
{
    const std::lock_guard<std::mutex> lock (controlMutex);
    takeChains();
    applyAllParametersUnderLease();
    returnChains (true);
}

void MQXPreamp::applyAllParametersUnderLease()
{
    if (! tablesWired)
        return;

    // Everything asked for so far is settled by this push; what is asked for from here on
    // is adopted after it.
    pendingCommits.store (0, std::memory_order_release);

    for (int i = 0; i < numParams; ++i)
        storeParameter (i, values[i].load (std::memory_order_relaxed));

    const int channel = channelRequested.load();
    channelPlaying.store (channel, std::memory_order_release);
    channelTarget.store (channel);
    switchRequest.store (-1);
    switchReady.store (-1);
    switchJob = -1;
    switching.store (false, std::memory_order_release);
    // Before the chain heard is prepared: that leaves the fade state the blocks see during
    // the lease as it was.
    formTubeGridsOfTheOtherChain (channel);
    // It records the factor it prepared: the host echoing that value back changes nothing.
    prepareChannel (channel);

    inputPeakLevel.store (0.0f, std::memory_order_relaxed);
    meterRelease = std::exp (-1000.0f / (sampleRate * 200.0f));

    onApplied = onRequested.load();
    wetGain = onApplied ? 1.0f : 0.0f;
    dryGain = onApplied ? 0.0f : 1.0f;
    fadeState.store (onApplied ? FadeState::On : FadeState::Off, std::memory_order_release);

    fadeLength = crossfadeLength (sampleRate);
    fadeStep = 1.0f / (float) fadeLength;
    silenceReached.store (false);
    crossfadeRunning.store (false, std::memory_order_relaxed);
    reprepPending.store (false);
    warmUpPending.store (false);
    dryFadeGain = 1.0f;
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

// The factor is read once per preparation; the chain's own copy is written only here.
void MQXPreamp::prepareSwitchChain (int channel)
{
    const int factor = oversamplingRequested.load();
    if (channel == 0)
    {
        cleanChain.setFactor (factor);
        cleanChain.prepareForSwitch();
    }
    else if (channel == 1)
    {
        driveChain.setFactor (factor);
        driveChain.prepareForSwitch();
    }
    warmUpChain (channel);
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
    oversamplingCommitted.store (factor);

    warmUpChain (channel);

    fadeLength = silenceFadeLength (sampleRate);
    fadeStep = 1.0f / (float) fadeLength;
    onApplied = onRequested.load();
    wetGain = 0.0f;
    dryGain = 1.0f;
    fadeState.store (onApplied ? FadeState::FadeInFromSilence : FadeState::Off, std::memory_order_release);
    silenceReached.store (false);
}

void MQXPreamp::warmUpChain (int channel)
{
    const int frames = warmUpLength (sampleRate);
    if (channel == 0)
        cleanChain.processWarmUp (frames);
    else if (channel == 1)
        driveChain.processWarmUp (frames);
}

// With controlMutex held: on the worker, or offline at a block start (no block running).
void MQXPreamp::performWork()
{
    if (pushPending() && readyForPush())
        performPush();

    const int channel = switchRequest.exchange (-1, std::memory_order_acq_rel);
    if (channel >= 0)
    {
        // No block touches this chain until it is handed back.
        prepareSwitchChain (channel);
        switchReady.store (channel, std::memory_order_release);
    }

    performDueWork();
}

void MQXPreamp::performPush()
{
    const uint32_t asked = pushRequests.load (std::memory_order_acquire);
    // Blocks keep what readyForPush saw until the push is done: they adopt nothing meanwhile.
    const bool started = processingStarted.load (std::memory_order_acquire);
    const bool fromDry = fadeState.load (std::memory_order_acquire) == FadeState::Off;
    takeChains();
    clearState();
    initCoefficients();
    applyAllParametersUnderLease();
    if (started)
        fadeInAfterPush (fromDry);
    // The lease ends first, so a block that sees the push done finds the chains ready.
    returnChains (true);
    pushesDone.store (asked, std::memory_order_release);
}

// After a push while blocks run: from what was heard (the input in Off, silence otherwise)
// to what the new values ask for, over an on/off fade.
void MQXPreamp::fadeInAfterPush (bool fromDry)
{
    fadeLength = std::max (1, onOffFadeLength (sampleRate));
    fadeStep = 1.0f / (float) fadeLength;
    if (onApplied)
    {
        wetGain = 0.0f;
        dryGain = 1.0f;
        fadeState.store (fromDry ? FadeState::FadeInFromDry : FadeState::FadeInFromSilence, std::memory_order_release);
    }
    else if (! fromDry)
    {
        dryFadeGain = 0.0f;
        dryFadeStep = fadeStep;
    }
}

void MQXPreamp::performDueWork()
{
    if (reprepPending.load (std::memory_order_acquire))
    {
        // Only while no chain is heard (zeros in Silent, the input in Off) and no chain is
        // being switched in; the block start fades to silence first when the effect was
        // switched on again before this came round.
        const auto idle = [this]
        {
            const FadeState state = fadeState.load (std::memory_order_acquire);
            return (state == FadeState::Silent || state == FadeState::Off) && ! switching.load (std::memory_order_acquire);
        };
        if (! idle())
            return;

        takeChains();
        // A block may have switched the effect on since the look above. The flags go down
        // only once the work is done, so that nobody takes it for done while it runs.
        if (idle())
        {
            prepareChannel (channelTarget.load());
            reprepPending.store (false);
            warmUpPending.store (false);
        }
        returnChains (true);
        return;
    }

    if (warmUpPending.load (std::memory_order_acquire) && ! switching.load (std::memory_order_acquire))
    {
        const bool wasReady = takeChains();
        warmUpChain (channelTarget.load());
        warmUpPending.store (false);
        returnChains (wasReady);
    }
}

void MQXPreamp::setOffline (bool isOffline)
{
    offline.store (isOffline, std::memory_order_release);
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

void MQXPreamp::adoptRequests (bool inlineWork)
{
    // A chain the worker has prepared for a switch comes back first.
    const int prepared = switchReady.exchange (-1, std::memory_order_acq_rel);
    if (prepared >= 0)
        finishSwitch (prepared, inlineWork);

    // A pending push settles every recorded change; none starts a fade of its own meanwhile.
    if (pushPending())
        return;

    uint32_t commits = pendingCommits.exchange (0, std::memory_order_acq_rel);
    if (commits == 0)
        return;

    if ((commits & (1u << 2)) != 0)
        adoptChannel (inlineWork);

    // A knob of the chain being switched in (asked for just now, perhaps) waits until the
    // chain is handed back.
    constexpr uint32_t cleanKnobs = 1u << 3;
    constexpr uint32_t driveKnobs = (1u << 4) | (1u << 5) | (1u << 6) | (1u << 7);
    const uint32_t held = commits & (switchJob == 0 ? cleanKnobs : switchJob == 1 ? driveKnobs : 0u);
    if (held != 0)
    {
        pendingCommits.fetch_or (held, std::memory_order_acq_rel);
        commits &= ~held;
    }

    if ((commits & cleanKnobs) != 0)
        cleanChain.commitCleanLevel();
    if ((commits & (1u << 4)) != 0)
        driveChain.commitDriveGain();
    if ((commits & ((1u << 5) | (1u << 6) | (1u << 7))) != 0)
        driveChain.commitTone();
    if ((commits & 1u) != 0)
        applyOnState();
    if ((commits & (1u << 9)) != 0)
        updateOversampling();
}

void MQXPreamp::adoptChannel (bool inlineWork)
{
    const int requested = channelRequested.load();
    if (requested == channelTarget.load())
        return;

    channelTarget.store (requested);
    const int playing = channelPlaying.load (std::memory_order_relaxed);

    // Back to the chain the crossfade is leaving: it turns round where it stands.
    if (crossfadeRunning.load (std::memory_order_relaxed) && requested == playing)
        return reverseCrossfade();

    crossfadeRunning.store (false, std::memory_order_relaxed);
    if (requested != playing)
        beginSwitch (requested, inlineWork);
}

// The chain fading in becomes the one fading out at the gain it has reached, and the other
// way round: the output goes on from the same mix.
void MQXPreamp::reverseCrossfade()
{
    const int leaving = channelPlaying.load (std::memory_order_relaxed);
    channelPlaying.store (crossfadeTarget, std::memory_order_release);
    crossfadeTarget = leaving;
    std::swap (oldGain, newGain);
}

void MQXPreamp::beginSwitch (int channel, bool inlineWork)
{
    if (inlineWork && switchJob < 0)
    {
        prepareSwitchChain (channel);
        startCrossfade (channel);
        return;
    }

    // One chain at a time on the worker: a switch asked for while another chain is being
    // prepared follows once that one is handed back.
    if (switchJob >= 0)
        return;

    switchJob = channel;
    switching.store (true, std::memory_order_release);
    switchRequest.store (channel, std::memory_order_release);
}

void MQXPreamp::finishSwitch (int channel, bool inlineWork)
{
    switchJob = -1;
    switching.store (false, std::memory_order_release);

    const int target = channelTarget.load();
    const int playing = channelPlaying.load (std::memory_order_relaxed);
    if (channel == target && channel != playing)
        startCrossfade (channel);
    else if (target != playing)
        beginSwitch (target, inlineWork);
}

void MQXPreamp::startCrossfade (int target)
{
    crossfadeTarget = target;
    fadeLength = crossfadeLength (sampleRate);
    fadeStep = 1.0f / (float) fadeLength;
    newGain = 0.0f;
    oldGain = 1.0f;
    crossfadeRunning.store (true, std::memory_order_relaxed);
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

void MQXPreamp::updateOversampling()
{
    const int requested = oversamplingRequested.load();
    if (requested == oversamplingCommitted.load())
        return;

    oversamplingCommitted.store (requested);
    reprepPending.store (true, std::memory_order_release);
    startOversamplingFade();
}

// A push waits for silence: fade the chains out from the gain they are heard at. Fades to and
// from the input end first; in Off and Silent the push may run at once.
FadeState MQXPreamp::fadeOutForPush (FadeState state)
{
    if (state == FadeState::FadeInFromSilence && wetGain <= 0.0f)
    {
        // Nothing of the chains has been heard yet.
        fadeState.store (FadeState::Silent, std::memory_order_release);
        return FadeState::Silent;
    }

    if (state == FadeState::On)
    {
        wetGain = 1.0f;
        dryGain = 0.0f;
    }
    else if (state != FadeState::FadeInFromSilence)
    {
        return state;
    }

    fadeLength = std::max (1, onOffFadeLength (sampleRate));
    fadeStep = 1.0f / (float) fadeLength;
    silenceReached.store (false);
    fadeState.store (FadeState::FadeOutToSilence, std::memory_order_release);
    return FadeState::FadeOutToSilence;
}

void MQXPreamp::fadeDryIn (float* left, float* right, int numSamples)
{
    for (int i = 0; i < numSamples && dryFadeGain < 1.0f; ++i)
    {
        left[i] *= dryFadeGain;
        if (right != nullptr)
            right[i] *= dryFadeGain;
        dryFadeGain = std::min (1.0f, dryFadeGain + dryFadeStep);
    }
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

void MQXPreamp::finishFadeToOff()
{
    // A chain being switched in belongs to the worker; it is warmed up there.
    inputGain.clearState();
    if (switchJob != 0)
        cleanChain.clearState();
    if (switchJob != 1)
        driveChain.clearState();
    alignment.clearState();
    warmUpPending.store (true, std::memory_order_release);
}

template <int NumChannels>
void MQXPreamp::processBlock (float* left, float* right, int numSamples)
{
    if (! tablesWired || numSamples <= 0)
        return;

    blocksProcessed.fetch_add (1, std::memory_order_relaxed);

    // A block longer than the buffers is processed a buffer's length at a time, each span as
    // a block of its own: nothing is allocated here, whatever the block size.
    const int span = (int) fadeLeft.size();
    for (int start = 0; start < numSamples; start += span)
        processSpan<NumChannels> (left + start, NumChannels == 2 ? right + start : nullptr,
                                  std::min (span, numSamples - start));
}

template <int NumChannels>
void MQXPreamp::processSpan (float* left, float* right, int numSamples)
{
    constexpr bool stereo = NumChannels == 2;

    const auto zero = [&]
    {
        std::fill (left, left + numSamples, 0.0f);
        if (stereo)
            std::fill (right, right + numSamples, 0.0f);
    };

    // Offline the heavy work is done here, at the first block start after it fell due, and
    // the worker leaves it alone; in real time this thread never takes the lock.
    std::unique_lock<std::mutex> offlineLock;
    const bool inlineWork = offline.load (std::memory_order_acquire);
    if (inlineWork)
    {
        offlineLock = std::unique_lock<std::mutex> (controlMutex);
        performWork();
    }

    processingStarted.store (true, std::memory_order_relaxed);

    inBlock.store (true, std::memory_order_seq_cst);
    const bool ready = chainReady.load (std::memory_order_seq_cst);
    const auto leave = [this] { inBlock.store (false, std::memory_order_release); };

    if (! ready)
    {
        // The worker is re-preparing or warming up a chain: touch nothing but the block.
        if (fadeState.load (std::memory_order_acquire) == FadeState::Silent)
        {
            silenceReached.store (true, std::memory_order_release);
            zero();
        }
        return leave();
    }

    adoptRequests (inlineWork);
    FadeState state = fadeState.load (std::memory_order_relaxed);

    // A re-preparation still waits while the effect was switched on again: fade to silence
    // first, once the fade in has ended.
    if (state == FadeState::On && reprepPending.load (std::memory_order_acquire))
    {
        startOversamplingFade();
        state = fadeState.load (std::memory_order_relaxed);
    }

    if (pushPending())
        state = fadeOutForPush (state);

    if (state == FadeState::Silent)
    {
        silenceReached.store (true, std::memory_order_release);
        zero();
        return leave();
    }

    if (state == FadeState::Off)
    {
        fadeDryIn (left, right, numSamples);
        return leave();
    }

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
        finishFadeToOff();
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
    if (crossfadeRunning.load (std::memory_order_relaxed))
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
            else if (crossfadeRunning.load (std::memory_order_relaxed))
            {
                channelPlaying.store (crossfadeTarget, std::memory_order_release);
                newGain = 1.0f;
                oldGain = 0.0f;
                crossfadeRunning.store (false, std::memory_order_relaxed);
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
