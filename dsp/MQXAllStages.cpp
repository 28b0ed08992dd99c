#include "MQXAllStages.h"

namespace
{
    constexpr double driveInputGain = 1.58;
    constexpr double driveOutputGain = -0.15;
}

MQXAllStages::MQXAllStages()
{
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
    OversamplingBase2::setSampleRate (rate);
}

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
    clampFactor();

    gainNetwork.setGain (driveGain.load (std::memory_order_relaxed));
    toneStack.setLow (driveLow.load (std::memory_order_relaxed));
    toneStack.setHigh (driveHigh.load (std::memory_order_relaxed));
    toneStack.setLevel (driveLevel.load (std::memory_order_relaxed));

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

    const int index = oversamplingIndex.load (std::memory_order_relaxed);
    tubeStageA.setOversamplingIndex (index);
    tubeStageB.setOversamplingIndex (index);
    tubeStageC.setOversamplingIndex (index);
    tubeCurve.setOversamplingIndex (index);

    OversamplingBase2::loadCoefficients();
    clearState();
    update();
}

void MQXAllStages::prepareForSwitch()
{
    initCoefficients();
    onOversamplingChanged();
}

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

void MQXAllStages::commitDriveGain() { gainNetwork.update(); }
void MQXAllStages::commitTone() { toneStack.update(); }

// Frames run over a chunk of host samples a few stages at a time: every stage, and each
// lowpass, sees its inputs in the same order as frame by frame, but a short loop body lets
// the frames of one pass overlap in the pipeline instead of each frame waiting for the whole
// chain. Stages are called by their class name: the types are fixed, so no dispatch per
// sample.
template <int L, typename Sample>
void MQXAllStages::processFramesMono (Sample* samples, int numSamples)
{
    const int frames = numSamples * L;
    for (int i = 0; i < numSamples; ++i)
    {
        auto head = [this, i] (int position, double x)
        {
            x *= driveInputGain;
            tubeStageA.Tube2TableReaderPCA::processMono (&x);
            firstLowpass.OnePole::processMono (&x);
            postTubeNetworkA.SZBase1s::processMono (&x);
            chunkLeft[i * L + position] = x;
        };
        if constexpr (L == 1)
            head (0, (double) samples[i]);
        else
            runImagingGroup<L> (b, a, imagingLeft, (double) samples[i] * (double) L, head);
    }
    for (int j = 0; j < frames; ++j)
    {
        gainNetwork.ModSZBase1y::processMono (&chunkLeft[j]);
        tubeStageB.Tube2TableReaderPCA::processMono (&chunkLeft[j]);
        secondLowpass.OnePole::processMono (&chunkLeft[j]);
        postTubeNetworkB.SZBase1s::processMono (&chunkLeft[j]);
    }
    for (int j = 0; j < frames; ++j)
    {
        tubeStageC.Tube2TableReaderPCA::processMono (&chunkLeft[j]);
        thirdLowpass.OnePole::processMono (&chunkLeft[j]);
        postTubeNetworkC.SZBase1s::processMono (&chunkLeft[j]);
        tubeCurve.Tube1TableReader::processMono (&chunkLeft[j]);
    }
    for (int j = 0; j < frames; ++j)
    {
        double x = chunkLeft[j];
        toneStack.ModSZBase3y::processMono (&x);
        dcBlocker.processHighpassMono (&x);
        x *= driveOutputGain;
        if constexpr (L > 1)
            x = runOversamplingLowpass (b, a, aliasingLeft, x);
        chunkLeft[j] = x;
    }
    for (int i = 0; i < numSamples; ++i)
        samples[i] = (Sample) chunkLeft[i * L];
}

template <int L, typename Sample>
void MQXAllStages::processFramesStereo (Sample* left, Sample* right, int numSamples)
{
    const int frames = numSamples * L;
    for (int i = 0; i < numSamples; ++i)
    {
        auto head = [this, i] (int position, double l, double r)
        {
            l *= driveInputGain;
            r *= driveInputGain;
            tubeStageA.Tube2TableReaderPCA::processStereo (&l, &r);
            firstLowpass.OnePole::processStereo (&l, &r);
            postTubeNetworkA.SZBase1s::processStereo (&l, &r);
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
        gainNetwork.ModSZBase1y::processStereo (&chunkLeft[j], &chunkRight[j]);
        tubeStageB.Tube2TableReaderPCA::processStereo (&chunkLeft[j], &chunkRight[j]);
        secondLowpass.OnePole::processStereo (&chunkLeft[j], &chunkRight[j]);
        postTubeNetworkB.SZBase1s::processStereo (&chunkLeft[j], &chunkRight[j]);
    }
    for (int j = 0; j < frames; ++j)
    {
        tubeStageC.Tube2TableReaderPCA::processStereo (&chunkLeft[j], &chunkRight[j]);
        thirdLowpass.OnePole::processStereo (&chunkLeft[j], &chunkRight[j]);
        postTubeNetworkC.SZBase1s::processStereo (&chunkLeft[j], &chunkRight[j]);
        tubeCurve.Tube1TableReader::processStereo (&chunkLeft[j], &chunkRight[j]);
    }
    for (int j = 0; j < frames; ++j)
    {
        double l = chunkLeft[j], r = chunkRight[j];
        toneStack.ModSZBase3y::processStereo (&l, &r);
        dcBlocker.processHighpassStereo (&l, &r);
        l *= driveOutputGain;
        r *= driveOutputGain;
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

void MQXAllStages::processBlockMono (float* samples, int numSamples)
{
    gainNetwork.prepareRamp();
    toneStack.prepareRamp();

    withActiveFactor ([&] (auto factor) {
        constexpr int L = decltype (factor)::value;
        forEachChunk<L, chunkFrames> (numSamples, [&] (int start, int count) {
            processFramesMono<L> (samples + start, count);
        });
    });
}

void MQXAllStages::processBlockStereo (float* left, float* right, int numSamples)
{
    gainNetwork.prepareRamp();
    toneStack.prepareRamp();

    withActiveFactor ([&] (auto factor) {
        constexpr int L = decltype (factor)::value;
        forEachChunk<L, chunkFrames> (numSamples, [&] (int start, int count) {
            processFramesStereo<L> (left + start, right + start, count);
        });
    });
}

void MQXAllStages::processWarmUpFrame (double* left, double* right)
{
    withActiveFactor ([&] (auto factor) { processFramesStereo<decltype (factor)::value> (left, right, 1); });
}
