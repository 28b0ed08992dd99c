#pragma once

#include "FadeState.h"
#include "MQXAllStages.h"
#include "MQXCleanAllStages.h"
#include "ModuleModel.h"
#include "OversamplingAlignment.h"
#include "SmoothVolumeFx.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

// The amp model: a Clean and a Drive chain behind an input gain ramp, with a dry path
// through the same oversampling filters, a dry/wet mix, an input peak meter, a fade machine
// for on/off and oversampling changes, a crossfade between the chains and warm-ups that run
// a chain on silence before it is heard. It owns the tube tables its chains borrow.
//
// Threads and who may touch what
// ------------------------------
// Three kinds of thread call in: the audio thread (block entries), the thread that changes
// parameters (setParameter, commitParameter) and the message thread (timerCallback). The
// processor's full push (setSampleRate, setBlockSize, reset, applyAllParameters) runs while
// processing is suspended.
//
// * Every control operation off the audio thread (setParameter, commits, the timer,
//   applyAllParameters, update, softReset) holds controlMutex, so two of them never prepare
//   or warm up a chain at the same time nor write the parameter array together. The audio
//   thread never takes it; what it reads of the parameters is held in atomics.
// * The audio thread owns the fade machine: fade state, gains, lengths, the crossfade and the
//   playing channel. Commits that start a transition do not write them; they post a request
//   (onCommitPending, oversamplingFadePending, crossfadeStartPending) that the next block
//   adopts before it processes anything. Nothing audible happens between two blocks, so the
//   transition starts at the same sample as if it had been written directly.
// * Knob commits compute their coefficients on the committing thread; the gliding networks
//   hand them to the audio thread themselves, which adopts them at its next block start.
// * Re-preparing or warming up a chain that the audio thread may be playing (the timer's
//   work, applyAllParameters, update, softReset) happens under a lease: chainReady is
//   cleared and the caller waits until no block is running (inBlock). A block that finds
//   chainReady false touches no chain and no fade data: it outputs zeros in state Silent
//   and passes the input unchanged otherwise. The store-then-load pairs on chainReady and
//   inBlock are sequentially consistent, so either the block sees the lease or the lease
//   holder sees the block and waits for it to end. The lease ends with chainReady true,
//   which publishes everything written under it to the next block.
// * A channel switch prepares and warms up the new chain while the old one keeps playing:
//   switching is set and the caller waits for the running block to end; from then on blocks
//   cancel any crossfade and play only the playing chain, which stays fixed until the switch
//   ends. A switch back to the chain being played prepares nothing (that chain is heard);
//   it only ends the crossfade. Otherwise the new chain, which no block touches, is
//   prepared and warmed up, and the crossfade start is posted to the audio thread.
// * The timer re-prepares after an oversampling change only in state Silent or Off, never
//   during a fade to the dry input; an oversampling change that a switch-off overtook is
//   still applied once Off is reached. If the effect was switched on again before the tick,
//   the timer first asks the audio thread to fade to silence.
// * The end of a fade to Off clears the modules on the audio thread (all but a chain that a
//   running switch is preparing) and marks a warm-up pending; the timer that the switch-off
//   commit started performs it, so the audio thread never starts the timer (which locks).
// * Offline (a bounce, rendering faster or slower than real time) the timer's work cannot
//   wait for a tick: the tick's position in the audio would depend on the machine's speed.
//   There the block entry does that work itself, under controlMutex and before it marks the
//   block as running, at the first block start after the work fell due; the timer leaves it
//   alone. Real time, the block entry only reads the flag.
class MQXPreamp : public ModuleModel, public juce::Timer
{
public:
    static constexpr int numParams = 10;

    MQXPreamp();
    ~MQXPreamp() override;

    void setSampleRate (float rate) override;
    void clearState() override;
    void softReset() override;
    void initCoefficients() override;
    void update() override;

    void processBlockStereo (float* left, float* right, int numSamples) override;
    void processBlockMono (float* samples, int numSamples) override;

    void setParameter (int index, float value) override;
    void commitParameter (int index) override;
    float getDefaultParameter (int index) override;
    const char* getParameterName (int index) override;
    void setBlockSize (int numSamples, bool reallocate) override;
    void allocateBuffers (int numSamples, bool reallocate) override;
    void applyAllParameters() override;

    void timerCallback() override;

    // Offline the deferred work of the timer runs at block starts instead (see above).
    void setOffline (bool isOffline);
    bool isOffline() const { return offline.load (std::memory_order_acquire); }

    // The input peak after the input gain, 0..1; the editor polls it.
    std::atomic<float> inputPeakLevel { 0.0f };

    FadeState getFadeState() const { return fadeState.load (std::memory_order_acquire); }
    int getPlayingChannel() const { return channelPlaying.load (std::memory_order_acquire); }
    bool isSilenceReached() const { return silenceReached.load (std::memory_order_acquire); }
    // Audio-thread data: read these only while no block runs.
    bool isCrossfadeRunning() const { return crossfadeRunning; }
    int getFadeLength() const { return fadeLength; }
    int getActiveOversamplingIndex (int channel) const;

    // Lengths in samples at a host rate.
    static int onOffFadeLength (float rate);
    static int silenceFadeLength (float rate);
    static int warmUpLength (float rate);
    static int crossfadeLength (float rate);
    // Parameter values to channel and oversampling index: nearest integer, halves to even.
    static int channelFromValue (float value);
    static int oversamplingFromValue (float value);

private:
    struct TubeTable2D
    {
        float inputMin, inputMax;
        int inputPoints;
        float stateMin, stateMax;
        int statePoints;
        std::unique_ptr<float[]> outputPlanes, outputWeights, outputConstants;
        std::unique_ptr<float[]> statePlanes, stateWeights, stateConstants;
    };

    struct TubeCurve
    {
        float inputMin, inputMax;
        int points;
        std::unique_ptr<float[]> values;
    };

    template <int NumChannels> void processBlock (float* left, float* right, int numSamples);
    template <int NumChannels> void processCore (float* left, float* right, int numSamples);
    void storeParameter (int index, float value);
    void processChain (int channel, float* left, float* right, int numSamples, bool stereo);
    void adoptRequests (bool isSwitching);
    void startCrossfade (int target);
    void applyOnState();
    void startOversamplingFade();
    void finishFadeToOff (bool isSwitching);

    void updateChannel();
    void updateOversampling();
    void prepareChannel (int channel);
    void warmUpChain (int channel);
    void applyAllParametersUnderLease();
    bool performDueWork();
    void performDueWorkOffline();
    bool takeChains();
    void returnChains (bool ready);

    void copyTubeTables();
    void wireTubeTables();

    bool tablesWired = false;
    MQXCleanAllStages cleanChain;
    MQXAllStages driveChain;
    std::atomic<bool> onRequested { true };
    bool onApplied = false;
    std::vector<float> fadeLeft, fadeRight;
    std::atomic<FadeState> fadeState { FadeState::Off };
    SmoothVolumeFx inputGain;
    int fadeLength = 1;
    float fadeStep = 1.0f;
    float wetGain = 0.0f;
    float dryGain = 1.0f;
    float meterRelease = 0.0f;
    OversamplingAlignment alignment;
    std::vector<float> dryLeft, dryRight;
    std::atomic<float> dryWet { 1.0f };
    std::atomic<int> channelRequested { 0 };
    std::atomic<int> channelTarget { -1 };
    std::atomic<int> channelPlaying { 0 };
    bool crossfadeRunning = false;
    int crossfadeTarget = 0;
    float oldGain = 0.0f;
    float newGain = 1.0f;
    std::vector<float> crossfadeLeft, crossfadeRight;
    std::atomic<int> oversamplingRequested { 0 };
    std::atomic<int> oversamplingCommitted { -1 };
    std::atomic<bool> silenceReached { false };
    std::atomic<bool> processingStarted { false };
    std::atomic<bool> warmUpPending { false };
    std::atomic<bool> chainReady { false };
    std::atomic<bool> switching { false };

    // Hand-offs between the control threads and the audio thread (see above).
    std::mutex controlMutex;
    std::atomic<bool> inBlock { false };
    std::atomic<bool> onCommitPending { false };
    std::atomic<bool> oversamplingFadePending { false };
    std::atomic<bool> reprepPending { false };
    std::atomic<bool> offline { false };
    // A channel index to crossfade to, or one of these.
    static constexpr int noCrossfadeRequest = -1;
    static constexpr int cancelCrossfade = -2;
    std::atomic<int> crossfadeStartPending { noCrossfadeRequest };

    TubeTable2D tubeTables[3];
    TubeCurve tubeCurve;
};
