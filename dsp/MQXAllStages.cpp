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

// Stages are called by their class name: the types are fixed, so no dispatch per sample.
inline void MQXAllStages::processFrameMono (double* sample)
{
    antiImagingMono (sample);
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
    antiImagingStereo (left, right);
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

void MQXAllStages::processBlockMono (float* samples, int numSamples)
{
    gainNetwork.prepareRamp();
    toneStack.prepareRamp();

    const int k = activeIndex;
    if (k < 0 || k > 3)
        return;
    const int factor = 1 << k;
    const double gain = (double) factor;

    for (int i = 0; i < numSamples; ++i)
    {
        double x = (double) samples[i] * gain;
        processFrameMono (&x);
        samples[i] = (float) x;
        for (int j = 1; j < factor; ++j)
        {
            double zero = 0.0;
            processFrameMono (&zero);
        }
    }
}

void MQXAllStages::processBlockStereo (float* left, float* right, int numSamples)
{
    gainNetwork.prepareRamp();
    toneStack.prepareRamp();

    const int k = activeIndex;
    if (k < 0 || k > 3)
        return;
    const int factor = 1 << k;
    const double gain = (double) factor;

    for (int i = 0; i < numSamples; ++i)
    {
        double l = (double) left[i] * gain;
        double r = (double) right[i] * gain;
        processFrameStereo (&l, &r);
        left[i] = (float) l;
        right[i] = (float) r;
        for (int j = 1; j < factor; ++j)
        {
            double zeroL = 0.0, zeroR = 0.0;
            processFrameStereo (&zeroL, &zeroR);
        }
    }
}

void MQXAllStages::processWarmUpFrame (double* left, double* right)
{
    const int k = activeIndex;
    if (k < 0 || k > 3)
        return;
    const int factor = 1 << k;
    const double gain = (double) factor;

    *left *= gain;
    *right *= gain;
    processFrameStereo (left, right);
    for (int j = 1; j < factor; ++j)
    {
        double zeroL = 0.0, zeroR = 0.0;
        processFrameStereo (&zeroL, &zeroR);
    }
}
