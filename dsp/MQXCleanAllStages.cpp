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

// Stages are called by their class name: the types are fixed, so no dispatch per sample.
inline void MQXCleanAllStages::processFrameMono (double* sample)
{
    antiImagingMono (sample);
    *sample *= cleanInputGain;
    tubeStageA.Tube2TableReaderPCA::processMono (sample);
    firstLowpass.OnePole::processMono (sample);
    postTubeNetwork.SZBase1s::processMono (sample);
    cleanLevelNetwork.ModSZBase3y::processMono (sample);
    dcBlocker.processHighpassMono (sample);
    *sample *= cleanOutputGain;
    antiAliasingMono (sample);
}

inline void MQXCleanAllStages::processFrameStereo (double* left, double* right)
{
    antiImagingStereo (left, right);
    *left *= cleanInputGain;
    *right *= cleanInputGain;
    tubeStageA.Tube2TableReaderPCA::processStereo (left, right);
    firstLowpass.OnePole::processStereo (left, right);
    postTubeNetwork.SZBase1s::processStereo (left, right);
    cleanLevelNetwork.ModSZBase3y::processStereo (left, right);
    dcBlocker.processHighpassStereo (left, right);
    *left *= cleanOutputGain;
    *right *= cleanOutputGain;
    antiAliasingStereo (left, right);
}

void MQXCleanAllStages::processBlockMono (float* samples, int numSamples)
{
    cleanLevelNetwork.prepareRamp();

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

void MQXCleanAllStages::processBlockStereo (float* left, float* right, int numSamples)
{
    cleanLevelNetwork.prepareRamp();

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

void MQXCleanAllStages::processWarmUpFrame (double* left, double* right)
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
