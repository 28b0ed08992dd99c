#include "MQXCleanAllStages.h"

namespace
{
    constexpr double cleanInputGain = 1.58;
    constexpr double cleanOutputGain = -0.36;
}

MQXCleanAllStages::MQXCleanAllStages()
{
    MQXCleanAllStages::clearState();
    MQXCleanAllStages::initCoefficients();
}

MQXCleanAllStages::~MQXCleanAllStages() = default;

void MQXCleanAllStages::setSampleRate (float rate)
{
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

// Frames run over a chunk of host samples a few stages at a time: every stage, and each
// lowpass, sees its inputs in the same order as frame by frame, but a short loop body lets
// the frames of one pass overlap in the pipeline instead of each frame waiting for the whole
// chain. Stages are called by their class name: the types are fixed, so no dispatch per
// sample.
template <int L, typename Sample>
void MQXCleanAllStages::processFramesMono (Sample* samples, int numSamples)
{
    const int frames = numSamples * L;
    for (int i = 0; i < numSamples; ++i)
    {
        auto head = [this, i] (int position, double x)
        {
            x *= cleanInputGain;
            tubeStageA.Tube2TableReaderPCA::processMono (&x);
            firstLowpass.OnePole::processMono (&x);
            postTubeNetwork.SZBase1s::processMono (&x);
            chunkLeft[i * L + position] = x;
        };
        if constexpr (L == 1)
            head (0, (double) samples[i]);
        else
            runImagingGroup<L> (b, a, imagingLeft, (double) samples[i] * (double) L, head);
    }
    for (int j = 0; j < frames; ++j)
    {
        double x = chunkLeft[j];
        cleanLevelNetwork.ModSZBase3y::processMono (&x);
        dcBlocker.processHighpassMono (&x);
        x *= cleanOutputGain;
        if constexpr (L > 1)
            x = runOversamplingLowpass (b, a, aliasingLeft, x);
        chunkLeft[j] = x;
    }
    for (int i = 0; i < numSamples; ++i)
        samples[i] = (Sample) chunkLeft[i * L];
}

template <int L, typename Sample>
void MQXCleanAllStages::processFramesStereo (Sample* left, Sample* right, int numSamples)
{
    const int frames = numSamples * L;
    for (int i = 0; i < numSamples; ++i)
    {
        auto head = [this, i] (int position, double l, double r)
        {
            l *= cleanInputGain;
            r *= cleanInputGain;
            tubeStageA.Tube2TableReaderPCA::processStereo (&l, &r);
            firstLowpass.OnePole::processStereo (&l, &r);
            postTubeNetwork.SZBase1s::processStereo (&l, &r);
            chunkLeft[i * L + position] = l;
            chunkRight[i * L + position] = r;
        };
        if constexpr (L == 1)
            head (0, (double) left[i], (double) right[i]);
        else
            runImagingGroupStereo<L> (b, a, imagingLeft, imagingRight, (double) left[i] * (double) L,
                                      (double) right[i] * (double) L, head);
    }
    for (int j = 0; j < frames; ++j)
    {
        double l = chunkLeft[j], r = chunkRight[j];
        cleanLevelNetwork.ModSZBase3y::processStereo (&l, &r);
        dcBlocker.processHighpassStereo (&l, &r);
        l *= cleanOutputGain;
        r *= cleanOutputGain;
        if constexpr (L > 1)
            runOversamplingLowpassStereo (b, a, aliasingLeft, aliasingRight, &l, &r);
        chunkLeft[j] = l;
        chunkRight[j] = r;
    }
    for (int i = 0; i < numSamples; ++i)
    {
        left[i] = (Sample) chunkLeft[i * L];
        right[i] = (Sample) chunkRight[i * L];
    }
}

void MQXCleanAllStages::processBlockMono (float* samples, int numSamples)
{
    cleanLevelNetwork.prepareRamp();

    withActiveFactor ([&] (auto factor) {
        constexpr int L = decltype (factor)::value;
        forEachChunk<L, chunkFrames> (numSamples, [&] (int start, int count) {
            processFramesMono<L> (samples + start, count);
        });
    });
}

void MQXCleanAllStages::processBlockStereo (float* left, float* right, int numSamples)
{
    cleanLevelNetwork.prepareRamp();

    withActiveFactor ([&] (auto factor) {
        constexpr int L = decltype (factor)::value;
        forEachChunk<L, chunkFrames> (numSamples, [&] (int start, int count) {
            processFramesStereo<L> (left + start, right + start, count);
        });
    });
}

void MQXCleanAllStages::processWarmUpFrame (double* left, double* right)
{
    withActiveFactor ([&] (auto factor) { processFramesStereo<decltype (factor)::value> (left, right, 1); });
}
