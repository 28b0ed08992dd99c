/*
 * Runs the Clean channel: input gain, the first tube stage, a 12656 Hz lowpass, a fixed network,
 * the level network, a 10 Hz DC highpass and a negative output gain. All of these run at L times
 * the host rate, between the imaging and aliasing lowpasses of OversamplingBase2. Blocks and
 * warm-ups go through runBlock and runWarmUp, sized by chunkFrames. onOversamplingChanged is the
 * one method here that moves the stages to the oversampled rate, then clears and updates them.
 */
#include "MQXCleanAllStages.h"

#include <algorithm>

namespace
{
    // The input gain scales each frame before the tube stage. The output gain, applied after the
    // DC blocker, is negative and so flips the channel's polarity.
    constexpr double cleanInputGain = 1.58;
    constexpr double cleanOutputGain = -0.36;
}

// Qualified calls run this class's own versions, which cover every stage and the oversampling
// lowpasses.
MQXCleanAllStages::MQXCleanAllStages()
{
    MQXCleanAllStages::clearState();
    MQXCleanAllStages::initCoefficients();
}

MQXCleanAllStages::~MQXCleanAllStages() = default;

void MQXCleanAllStages::setSampleRate (float rate)
{
    // Every stage starts at the host rate; onOversamplingChanged later moves all but the tube
    // stage to the oversampled rate.
    DspBase::setSampleRate (rate);
    tubeStageA.setSampleRate (rate);
    firstLowpass.setSampleRate (rate);
    postTubeNetwork.setSampleRate (rate);
    cleanLevelNetwork.setSampleRate (rate);
    dcBlocker.setSampleRate (rate);
    OversamplingBase2::setSampleRate (rate);
}

void MQXCleanAllStages::reset() { DspBase::reset(); }

void MQXCleanAllStages::clearState()
{
    tubeStageA.clearState();
    firstLowpass.clearState();
    postTubeNetwork.clearState();
    cleanLevelNetwork.clearState();
    dcBlocker.clearState();
    OversamplingBase2::clearState();
}

void MQXCleanAllStages::initCoefficients()
{
    tubeStageA.initCoefficients();
    firstLowpass.initCoefficients();
    postTubeNetwork.initCoefficients();
    cleanLevelNetwork.initCoefficients();
    dcBlocker.initCoefficients();
    OversamplingBase2::initCoefficients();
}

void MQXCleanAllStages::update()
{
    firstLowpass.setCutoff (12656.0f);
    dcBlocker.setCutoff (10.0f);
    tubeStageA.update();
    firstLowpass.update();
    postTubeNetwork.update();
    cleanLevelNetwork.update();
    dcBlocker.update();
}

void MQXCleanAllStages::loadCoefficients() { onOversamplingChanged(); }

void MQXCleanAllStages::onOversamplingChanged()
{
    clampFactor();
    cleanLevelNetwork.setLevel (cleanLevel.load (std::memory_order_relaxed));

    const float rate = getOversampledRate();
    firstLowpass.setSampleRate (rate);
    postTubeNetwork.setSampleRate (rate);
    cleanLevelNetwork.setSampleRate (rate);
    dcBlocker.setSampleRate (rate);

    tubeStageA.setOversamplingIndex (oversamplingIndex.load (std::memory_order_relaxed));

    // This loads the lowpasses for the new factor. clearState then empties every memory, and
    // update recomputes at the new rates, so frames after a factor change start from silence.
    OversamplingBase2::loadCoefficients();
    clearState();
    update();
}

void MQXCleanAllStages::prepareForSwitch()
{
    initCoefficients();
    onOversamplingChanged();
}

void MQXCleanAllStages::setCleanLevel (float value)
{
    cleanLevel.store (value, std::memory_order_relaxed);
    cleanLevelNetwork.setLevel (value);
}

void MQXCleanAllStages::commitCleanLevel() { cleanLevelNetwork.update(); }

// Frames run over a chunk of host samples in two passes: every stage, and each lowpass,
// sees its inputs in the same order as frame by frame. Each pass holds its stages' memories
// in registers (the runs) and works on the lanes V: the left channel alone, or left and
// right side by side.
template <int L, class V, typename Sample>
void MQXCleanAllStages::processFrames (Sample* left, Sample* right, int numSamples)
{
    // Each frame takes W doubles in chunk, at chunk[j * W]; numSamples host samples fill
    // numSamples * L frames.
    constexpr int W = V::width;
    const int frames = numSamples * L;
    {
        OversamplingLowpass<V> imagingLowpass (b, a, imaging);
        Tube2TableReaderPCA::Run<V> tube (tubeStageA);
        OnePole::Run<V> lowpass (firstLowpass);
        SZBase1s::Run<V> network (postTubeNetwork);
        const V inputGain = V::broadcast (cleanInputGain);
        for (int i = 0; i < numSamples; ++i)
        {
            // head stores the frames of host sample i in order by position. With L = 4, sample 2
            // at position 3 lands in frame 11.
            auto head = [&, i] (int position, V x)
            {
                x = network (lowpass.lowpass (tube (x * inputGain)));
                x.store (&chunk[(i * L + position) * W]);
            };
            // Without oversampling the host sample goes straight in; otherwise it is scaled by L
            // before the imaging lowpass spreads it over L frames.
            if constexpr (L == 1)
                head (0, V::fromSamples (left, right, i));
            else
                imagingLowpass.template imagingGroup<L> (V::fromSamples (left, right, i) * V::broadcast ((double) L), head);
        }
    }
    {
        ModSZBase3y::Run<V> level (cleanLevelNetwork);
        OnePole::Run<V> blocker (dcBlocker);
        OversamplingLowpass<V> aliasingLowpass (b, a, aliasing);
        const V outputGain = V::broadcast (cleanOutputGain);
        for (int j = 0; j < frames; ++j)
        {
            V x = blocker.highpass (level (V::load (&chunk[j * W]))) * outputGain;
            if constexpr (L > 1)
                x = aliasingLowpass.step (x);
            x.store (&chunk[j * W]);
        }
    }
    // Only the first frame of each group of L is kept, so with L = 2 host sample 3 reads frame 6.
    for (int i = 0; i < numSamples; ++i)
        V::load (&chunk[i * L * W]).toSamples (left, right, i);
}

void MQXCleanAllStages::processBlockMono (float* samples, int numSamples)
{
    // This runs once per host block, before any frame; warm-ups skip it.
    cleanLevelNetwork.prepareRamp();

    runBlock<chunkFrames> (*this, samples, nullptr, numSamples);
}

void MQXCleanAllStages::processBlockStereo (float* left, float* right, int numSamples)
{
    cleanLevelNetwork.prepareRamp();

    runBlock<chunkFrames> (*this, left, right, numSamples);
}

void MQXCleanAllStages::processWarmUpFrame (double* left, double* right)
{
    withActiveFactor ([&] (auto factor) { processFrames<decltype (factor)::value, StereoLanes> (left, right, 1); });
}

void MQXCleanAllStages::processWarmUp (int numSamples)
{
    runWarmUp<chunkFrames> (*this, numSamples);
}

bool MQXCleanAllStages::channelsMatch() const
{
    // This checks every stage and both oversampling lowpasses. A stage added to the chain must be
    // added here and in copyLeftToRight as well, or the channels could be taken as equal while one
    // differs.
    return tubeStageA.channelsMatch() && firstLowpass.channelsMatch() && postTubeNetwork.channelsMatch()
           && cleanLevelNetwork.channelsMatch() && dcBlocker.channelsMatch() && leftMatchesRight (imaging)
           && leftMatchesRight (aliasing);
}

void MQXCleanAllStages::copyLeftToRight()
{
    tubeStageA.copyLeftToRight();
    firstLowpass.copyLeftToRight();
    postTubeNetwork.copyLeftToRight();
    cleanLevelNetwork.copyLeftToRight();
    dcBlocker.copyLeftToRight();
    copyLeftIntoRight (imaging);
    copyLeftIntoRight (aliasing);
}
