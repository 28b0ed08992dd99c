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

// One frame after the anti-imaging lowpass. Stages are called by their class name: the types
// are fixed, so no dispatch per sample.
inline void MQXAllStages::processFrameMono (double* sample)
{
    *sample *= driveInputGain;
    tubeStageA.Tube2TableReaderPCA::processMono (sample);
    firstLowpass.OnePole::processMono (sample);
    postTubeNetworkA.SZBase1s::processMono (sample);
    gainNetwork.ModSZBase1y::processMono (sample);
    tubeStageB.Tube2TableReaderPCA::processMono (sample);
    secondLowpass.OnePole::processMono (sample);
    postTubeNetworkB.SZBase1s::processMono (sample);
    tubeStageC.Tube2TableReaderPCA::processMono (sample);
    thirdLowpass.OnePole::processMono (sample);
    postTubeNetworkC.SZBase1s::processMono (sample);
    tubeCurve.Tube1TableReader::processMono (sample);
    toneStack.ModSZBase3y::processMono (sample);
    dcBlocker.processHighpassMono (sample);
    *sample *= driveOutputGain;
    antiAliasingMono (sample);
}

inline void MQXAllStages::processFrameStereo (double* left, double* right)
{
    *left *= driveInputGain;
    *right *= driveInputGain;
    tubeStageA.Tube2TableReaderPCA::processStereo (left, right);
    firstLowpass.OnePole::processStereo (left, right);
    postTubeNetworkA.SZBase1s::processStereo (left, right);
    gainNetwork.ModSZBase1y::processStereo (left, right);
    tubeStageB.Tube2TableReaderPCA::processStereo (left, right);
    secondLowpass.OnePole::processStereo (left, right);
    postTubeNetworkB.SZBase1s::processStereo (left, right);
    tubeStageC.Tube2TableReaderPCA::processStereo (left, right);
    thirdLowpass.OnePole::processStereo (left, right);
    postTubeNetworkC.SZBase1s::processStereo (left, right);
    tubeCurve.Tube1TableReader::processStereo (left, right);
    toneStack.ModSZBase3y::processStereo (left, right);
    dcBlocker.processHighpassStereo (left, right);
    *left *= driveOutputGain;
    *right *= driveOutputGain;
    antiAliasingStereo (left, right);
}

// The anti-imaging lowpass depends on nothing downstream, so the L steps of a group run
// ahead of its frames; every filter and stage still sees its inputs in the same order.
template <int L>
inline void MQXAllStages::processGroupMono (double* sample)
{
    double up[L];
    if constexpr (L == 1)
        up[0] = *sample;
    else
        runImagingGroup<L> (b, a, imagingLeft, *sample * (double) L, up);
    processFrameMono (&up[0]);
    *sample = up[0];
    for (int j = 1; j < L; ++j)
        processFrameMono (&up[j]);
}

template <int L>
inline void MQXAllStages::processGroupStereo (double* left, double* right)
{
    double upLeft[L], upRight[L];
    if constexpr (L == 1)
    {
        upLeft[0] = *left;
        upRight[0] = *right;
    }
    else
    {
        runImagingGroupStereo<L> (b, a, imagingLeft, imagingRight, *left * (double) L, *right * (double) L,
                                  upLeft, upRight);
    }
    processFrameStereo (&upLeft[0], &upRight[0]);
    *left = upLeft[0];
    *right = upRight[0];
    for (int j = 1; j < L; ++j)
        processFrameStereo (&upLeft[j], &upRight[j]);
}

template <int L>
void MQXAllStages::processGroupsMono (float* samples, int numSamples)
{
    for (int i = 0; i < numSamples; ++i)
    {
        double x = (double) samples[i];
        processGroupMono<L> (&x);
        samples[i] = (float) x;
    }
}

template <int L>
void MQXAllStages::processGroupsStereo (float* left, float* right, int numSamples)
{
    for (int i = 0; i < numSamples; ++i)
    {
        double l = (double) left[i];
        double r = (double) right[i];
        processGroupStereo<L> (&l, &r);
        left[i] = (float) l;
        right[i] = (float) r;
    }
}

void MQXAllStages::processBlockMono (float* samples, int numSamples)
{
    gainNetwork.prepareRamp();
    toneStack.prepareRamp();

    switch (activeIndex)
    {
        case 0: processGroupsMono<1> (samples, numSamples); break;
        case 1: processGroupsMono<2> (samples, numSamples); break;
        case 2: processGroupsMono<4> (samples, numSamples); break;
        case 3: processGroupsMono<8> (samples, numSamples); break;
        default: break; // no such factor: the block stays as it is
    }
}

void MQXAllStages::processBlockStereo (float* left, float* right, int numSamples)
{
    gainNetwork.prepareRamp();
    toneStack.prepareRamp();

    switch (activeIndex)
    {
        case 0: processGroupsStereo<1> (left, right, numSamples); break;
        case 1: processGroupsStereo<2> (left, right, numSamples); break;
        case 2: processGroupsStereo<4> (left, right, numSamples); break;
        case 3: processGroupsStereo<8> (left, right, numSamples); break;
        default: break;
    }
}

void MQXAllStages::processWarmUpFrame (double* left, double* right)
{
    switch (activeIndex)
    {
        case 0: processGroupStereo<1> (left, right); break;
        case 1: processGroupStereo<2> (left, right); break;
        case 2: processGroupStereo<4> (left, right); break;
        case 3: processGroupStereo<8> (left, right); break;
        default: break;
    }
}
