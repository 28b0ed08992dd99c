#pragma once

#include "FxModuleBase.h"
#include "MQXGainStage.h"
#include "MQXPostFirstTubeStage.h"
#include "MQXPostSecondTubeStage.h"
#include "MQXPostThirdTubeStage.h"
#include "MQXToneStackStage.h"
#include "OnePole.h"
#include "OversamplingBase2.h"
#include "Tube1TableReader.h"
#include "Tube2TableReaderPCA.h"

#include <atomic>

// The Drive channel: three tube stages with their lowpasses and networks, the gain network
// between the first two, the output curve, the tone stack and a DC blocker, run at 1, 2, 4
// or 8 times the host rate between the oversampling lowpasses. The tube tables are borrowed
// from the preamp.
class MQXAllStages : public FxModuleBase, public OversamplingBase2
{
public:
    MQXAllStages();
    ~MQXAllStages() override;

    void setSampleRate (float rate) override;
    void reset() override;
    void clearState() override;
    void initCoefficients() override;
    void update() override;
    void processBlockStereo (float* left, float* right, int numSamples) override;
    void processBlockMono (float* samples, int numSamples) override;

    // The chain's reaction to a new oversampling index; see onOversamplingChanged.
    void loadCoefficients() override;

    // Limits the requested index, re-rates every stage, loads the lowpasses, clears and
    // recomputes everything.
    void onOversamplingChanged();
    // Fresh coefficients and state before the chain is switched in.
    void prepareForSwitch();
    // One host sample of a warm-up: runs the frames of one sample without starting glides.
    void processWarmUpFrame (double* left, double* right);
    // numSamples warm-up frames on zeros in a row, the same as that many calls of
    // processWarmUpFrame on fresh zeros, run a chunk at a time.
    void processWarmUp (int numSamples);

    void setDriveGain (float value);
    void setDriveLow (float value);
    void setDriveHigh (float value);
    void setDriveLevel (float value);
    void commitDriveGain();
    void commitTone();

    Tube2TableReaderPCA& getTubeStageA() { return tubeStageA; }
    Tube2TableReaderPCA& getTubeStageB() { return tubeStageB; }
    Tube2TableReaderPCA& getTubeStageC() { return tubeStageC; }
    Tube1TableReader& getTubeCurve() { return tubeCurve; }

private:
    // Its frame loops drive processFrames, channelsMatch and copyLeftToRight.
    friend class OversamplingBase2;

    // Whether the left and the right channel's memories hold the same bits in every stage
    // and lowpass; and the right made a copy of the left.
    bool channelsMatch() const;
    void copyLeftToRight();

    // Runs the frames of numSamples host samples (at most chunkFrames / L) through the chain.
    // On the lanes V: left (or only) from left, right from right when V has two lanes.
    template <int L, class V, typename Sample> void processFrames (Sample* left, Sample* right, int numSamples);

    std::atomic<float> driveGain { 0.0f };
    std::atomic<float> driveLow { 0.0f };
    std::atomic<float> driveHigh { 0.0f };
    std::atomic<float> driveLevel { 0.0f };
    Tube2TableReaderPCA tubeStageA;
    OnePole firstLowpass;
    MQXPostFirstTubeStage postTubeNetworkA;
    MQXGainStage gainNetwork;
    Tube2TableReaderPCA tubeStageB;
    OnePole secondLowpass;
    MQXPostSecondTubeStage postTubeNetworkB;
    Tube2TableReaderPCA tubeStageC;
    OnePole thirdLowpass;
    MQXPostThirdTubeStage postTubeNetworkC;
    Tube1TableReader tubeCurve;
    MQXToneStackStage toneStack;
    OnePole dcBlocker;

    // The oversampled samples of one chunk between the stages, the channels side by side.
    static constexpr int chunkFrames = 512;
    alignas (16) double chunk[2 * chunkFrames] {};
};
