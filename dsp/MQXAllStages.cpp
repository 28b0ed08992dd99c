/*
 * Runs an amp model made of three tube stages, each with a lowpass and a network, plus a gain
 * network, a tube curve, a tone stack and a DC blocker, inside an oversampling wrapper. Setters
 * keep each knob value in an atomic and pass it to its stage, and the commit calls make that stage
 * update. onOversamplingChanged reads the atomics back, so a change of rate or factor keeps the
 * settings. The block calls prepare the gain and tone ramps, then hand the block to runBlock.
 * processFrames runs the chain in four passes over a buffer of oversampled frames.
 */
#include "MQXAllStages.h"

#include <algorithm>

namespace
{
    // Gain applied to every oversampled frame just before tube stage A, after the imaging lowpass.
    constexpr double driveInputGain = 1.58;
    // Final gain after the DC blocker; its negative sign inverts the polarity while scaling by
    // 0.15.
    constexpr double driveOutputGain = -0.15;
}

MQXAllStages::MQXAllStages()
{
    // Qualified calls run this class's own versions. State is cleared before coefficients are set,
    // the same order reset uses.
    MQXAllStages::clearState();
    MQXAllStages::initCoefficients();
}

MQXAllStages::~MQXAllStages() = default;

void MQXAllStages::setSampleRate (float rate)
{
    DspBase::setSampleRate (rate);
    tubeStageA.setSampleRate (rate);
    firstLowpass.setSampleRate (rate);
    postTubeNetworkA.setSampleRate (rate);
    gainNetwork.setSampleRate (rate);
    tubeStageB.setSampleRate (rate);
    secondLowpass.setSampleRate (rate);
    postTubeNetworkB.setSampleRate (rate);
    tubeStageC.setSampleRate (rate);
    thirdLowpass.setSampleRate (rate);
    postTubeNetworkC.setSampleRate (rate);
    tubeCurve.setSampleRate (rate);
    toneStack.setSampleRate (rate);
    dcBlocker.setSampleRate (rate);
    // The wrapper's rate is set last. onOversamplingChanged later moves the filters and networks
    // to the oversampled rate, while the tube stages keep this rate and take an oversampling index
    // instead.
    OversamplingBase2::setSampleRate (rate);
}

// DspBase::reset dispatches virtually, so this class's clearState runs and then its
// initCoefficients.
void MQXAllStages::reset() { DspBase::reset(); }

void MQXAllStages::clearState()
{
    tubeStageA.clearState();
    firstLowpass.clearState();
    postTubeNetworkA.clearState();
    gainNetwork.clearState();
    tubeStageB.clearState();
    secondLowpass.clearState();
    postTubeNetworkB.clearState();
    tubeStageC.clearState();
    thirdLowpass.clearState();
    postTubeNetworkC.clearState();
    tubeCurve.clearState();
    toneStack.clearState();
    dcBlocker.clearState();
    OversamplingBase2::clearState();
}

void MQXAllStages::initCoefficients()
{
    tubeStageA.initCoefficients();
    firstLowpass.initCoefficients();
    postTubeNetworkA.initCoefficients();
    gainNetwork.initCoefficients();
    tubeStageB.initCoefficients();
    secondLowpass.initCoefficients();
    postTubeNetworkB.initCoefficients();
    tubeStageC.initCoefficients();
    thirdLowpass.initCoefficients();
    postTubeNetworkC.initCoefficients();
    tubeCurve.initCoefficients();
    toneStack.initCoefficients();
    dcBlocker.initCoefficients();
    OversamplingBase2::initCoefficients();
}

void MQXAllStages::update()
{
    // The corner frequencies are fixed and set before the updates below, so each lowpass and the
    // DC blocker compute their coefficients from them.
    firstLowpass.setCutoff (12656.0f);
    secondLowpass.setCutoff (1801.0f);
    thirdLowpass.setCutoff (16000.0f);
    dcBlocker.setCutoff (10.0f);
    tubeStageA.update();
    firstLowpass.update();
    postTubeNetworkA.update();
    gainNetwork.update();
    tubeStageB.update();
    secondLowpass.update();
    postTubeNetworkB.update();
    tubeStageC.update();
    thirdLowpass.update();
    postTubeNetworkC.update();
    tubeCurve.update();
    toneStack.update();
    dcBlocker.update();
}

void MQXAllStages::loadCoefficients() { onOversamplingChanged(); }

void MQXAllStages::onOversamplingChanged()
{
    // The factor is clamped before anything reads it, so the rate and index below come from the
    // clamped value.
    clampFactor();

    // The stored knob values are handed to the stages again, so a new oversampling setting does
    // not lose them.
    gainNetwork.setGain (driveGain.load (std::memory_order_relaxed));
    toneStack.setLow (driveLow.load (std::memory_order_relaxed));
    toneStack.setHigh (driveHigh.load (std::memory_order_relaxed));
    toneStack.setLevel (driveLevel.load (std::memory_order_relaxed));

    // Filters and networks see one tick per oversampled frame, so they take the oversampled rate.
    const float rate = getOversampledRate();
    firstLowpass.setSampleRate (rate);
    gainNetwork.setSampleRate (rate);
    postTubeNetworkA.setSampleRate (rate);
    secondLowpass.setSampleRate (rate);
    postTubeNetworkB.setSampleRate (rate);
    thirdLowpass.setSampleRate (rate);
    postTubeNetworkC.setSampleRate (rate);
    toneStack.setSampleRate (rate);
    dcBlocker.setSampleRate (rate);

    // The tube stages and the curve take the oversampling index rather than a rate.
    const int index = oversamplingIndex.load (std::memory_order_relaxed);
    tubeStageA.setOversamplingIndex (index);
    tubeStageB.setOversamplingIndex (index);
    tubeStageC.setOversamplingIndex (index);
    tubeCurve.setOversamplingIndex (index);

    // The wrapper's coefficients load first. Clearing state then drops memories built at the old
    // rate, and update recomputes every stage at the new one.
    OversamplingBase2::loadCoefficients();
    clearState();
    update();
}

// Starts from the initial coefficients, then applies the current rate, index and knob values
// through onOversamplingChanged.
void MQXAllStages::prepareForSwitch()
{
    initCoefficients();
    onOversamplingChanged();
}

// Keeps the value for later reloads and passes it to the gain network; commitDriveGain then runs
// the network's update.
void MQXAllStages::setDriveGain (float value)
{
    driveGain.store (value, std::memory_order_relaxed);
    gainNetwork.setGain (value);
}

void MQXAllStages::setDriveLow (float value)
{
    driveLow.store (value, std::memory_order_relaxed);
    toneStack.setLow (value);
}

void MQXAllStages::setDriveHigh (float value)
{
    driveHigh.store (value, std::memory_order_relaxed);
    toneStack.setHigh (value);
}

void MQXAllStages::setDriveLevel (float value)
{
    driveLevel.store (value, std::memory_order_relaxed);
    toneStack.setLevel (value);
}

// The commits recompute the network's or the tone stack's coefficients from the values set before
// them.
void MQXAllStages::commitDriveGain() { gainNetwork.update(); }
void MQXAllStages::commitTone() { toneStack.update(); }

// Frames run over a chunk of host samples a few stages at a time: every stage, and each
// lowpass, sees its inputs in the same order as frame by frame, but a short loop body lets
// the frames of one pass overlap in the pipeline instead of each frame waiting for the whole
// chain. Each pass holds its stages' memories in registers (the runs) and works on the lanes
// V: the left channel alone, or left and right side by side.
template <int L, class V, typename Sample>
void MQXAllStages::processFrames (Sample* left, Sample* right, int numSamples)
{
    // Each host sample becomes L frames, and each frame takes W doubles in chunk; for example, 256
    // samples at L = 8 give 2048 frames.
    constexpr int W = V::width;
    const int frames = numSamples * L;
    {
        // Pass one turns each host sample into L frames. Each frame goes through the input gain,
        // tube stage A, its lowpass and its network, then is stored. Each pass is its own scope,
        // so its runs end before the next pass starts.
        OversamplingLowpass<V> imagingLowpass (b, a, imaging);
        Tube2TableReaderPCA::Run<V> tube (tubeStageA);
        OnePole::Run<V> lowpass (firstLowpass);
        SZBase1s::Run<V> network (postTubeNetworkA);
        const V inputGain = V::broadcast (driveInputGain);
        for (int i = 0; i < numSamples; ++i)
        {
            auto head = [&, i] (int position, V x)
            {
                x = network (lowpass.lowpass (tube (x * inputGain)));
                // Frame position of sample i lands at (i * L + position) * W; with L = 4, W = 2, i
                // = 2 and position 1, that is 18.
                x.store (&chunk[(i * L + position) * W]);
            };
            if constexpr (L == 1)
                head (0, V::fromSamples (left, right, i));
            else
                imagingLowpass.template imagingGroup<L> (V::fromSamples (left, right, i) * V::broadcast ((double) L), head);
        }
    }
    {
        // Pass two reads each frame back and runs it, in place, through the gain network, tube
        // stage B, its lowpass and its network.
        ModSZBase1y::Run<V> gain (gainNetwork);
        Tube2TableReaderPCA::Run<V> tube (tubeStageB);
        OnePole::Run<V> lowpass (secondLowpass);
        SZBase1s::Run<V> network (postTubeNetworkB);
        for (int j = 0; j < frames; ++j)
            network (lowpass.lowpass (tube (gain (V::load (&chunk[j * W]))))).store (&chunk[j * W]);
    }
    {
        // Pass three runs tube stage C, its lowpass, its network and then the tube curve, whose
        // run is const.
        Tube2TableReaderPCA::Run<V> tube (tubeStageC);
        OnePole::Run<V> lowpass (thirdLowpass);
        SZBase1s::Run<V> network (postTubeNetworkC);
        const Tube1TableReader::Run<V> curve (tubeCurve);
        for (int j = 0; j < frames; ++j)
            curve (network (lowpass.lowpass (tube (V::load (&chunk[j * W]))))).store (&chunk[j * W]);
    }
    {
        // Pass four runs the tone stack, then the DC blocker used as a highpass, then the output
        // gain. When L > 1, the aliasing lowpass follows.
        ModSZBase3y::Run<V> tone (toneStack);
        OnePole::Run<V> blocker (dcBlocker);
        OversamplingLowpass<V> aliasingLowpass (b, a, aliasing);
        const V outputGain = V::broadcast (driveOutputGain);
        for (int j = 0; j < frames; ++j)
        {
            V x = blocker.highpass (tone (V::load (&chunk[j * W]))) * outputGain;
            if constexpr (L > 1)
                x = aliasingLowpass.step (x);
            x.store (&chunk[j * W]);
        }
    }
    // Keeps every L-th frame, the first of each host sample's group, and writes it back to the
    // host channels.
    for (int i = 0; i < numSamples; ++i)
        V::load (&chunk[i * L * W]).toSamples (left, right, i);
}

void MQXAllStages::processBlockMono (float* samples, int numSamples)
{
    // The gain and tone ramps are prepared at the block start, before any frame of this block
    // steps them.
    gainNetwork.prepareRamp();
    toneStack.prepareRamp();

    runBlock<chunkFrames> (*this, samples, nullptr, numSamples);
}

void MQXAllStages::processBlockStereo (float* left, float* right, int numSamples)
{
    gainNetwork.prepareRamp();
    toneStack.prepareRamp();

    runBlock<chunkFrames> (*this, left, right, numSamples);
}

void MQXAllStages::processWarmUpFrame (double* left, double* right)
{
    // The active factor arrives as a compile-time constant and becomes processFrames' L, so one
    // stereo frame of doubles runs at that factor.
    withActiveFactor ([&] (auto factor) { processFrames<decltype (factor)::value, StereoLanes> (left, right, 1); });
}

void MQXAllStages::processWarmUp (int numSamples)
{
    runWarmUp<chunkFrames> (*this, numSamples);
}

// True only if every listed stage and both oversampling lowpasses hold equal left and right state.
bool MQXAllStages::channelsMatch() const
{
    return tubeStageA.channelsMatch() && firstLowpass.channelsMatch() && postTubeNetworkA.channelsMatch()
           && gainNetwork.channelsMatch() && tubeStageB.channelsMatch() && secondLowpass.channelsMatch()
           && postTubeNetworkB.channelsMatch() && tubeStageC.channelsMatch() && thirdLowpass.channelsMatch()
           && postTubeNetworkC.channelsMatch() && toneStack.channelsMatch() && dcBlocker.channelsMatch()
           && leftMatchesRight (imaging) && leftMatchesRight (aliasing);
}

// Forces the right channel's state to match the left's, for the same stages and lowpasses that
// channelsMatch checks.
void MQXAllStages::copyLeftToRight()
{
    tubeStageA.copyLeftToRight();
    firstLowpass.copyLeftToRight();
    postTubeNetworkA.copyLeftToRight();
    gainNetwork.copyLeftToRight();
    tubeStageB.copyLeftToRight();
    secondLowpass.copyLeftToRight();
    postTubeNetworkB.copyLeftToRight();
    tubeStageC.copyLeftToRight();
    thirdLowpass.copyLeftToRight();
    postTubeNetworkC.copyLeftToRight();
    toneStack.copyLeftToRight();
    dcBlocker.copyLeftToRight();
    copyLeftIntoRight (imaging);
    copyLeftIntoRight (aliasing);
}
