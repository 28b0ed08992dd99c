#pragma once

#include "FadeState.h"
#include "MQXAllStages.h"
#include "MQXCleanAllStages.h"
#include "ModuleModel.h"
#include "OversamplingAlignment.h"
#include "SharedTubeTables.h"
#include "SmoothVolumeFx.h"
#include "WorkSource.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// The amp model: a Clean and a Drive chain behind an input gain ramp, with a dry path
// through the same oversampling filters, a dry/wet mix, an input peak meter, a fade machine
// for on/off and oversampling changes, a crossfade between the chains and warm-ups that run
// a chain on silence before it is heard. Its chains borrow the process's shared tube tables,
// which it holds on to.
//
// Threads and who may touch what
// ------------------------------
// A host may change parameters and programs on any thread, the audio thread included (VST3
// and LV2 deliver them inside the process call), so every change is safe on every thread:
//
// * setParameter, commitParameter and requestPush never allocate, lock, wait or make a
//   system call, on any thread. setParameter stores the value in atomics; commitParameter
//   and requestPush only record what was asked for (pendingCommits, pushRequests).
// * The audio thread owns the fade machine: fade state, gains, lengths, the crossfade, the
//   playing and the target channel. At each block start it adopts what was recorded: knob
//   commits compute their coefficients there (the gliding networks take them at the same
//   block start), on/off and oversampling commits start their fades there, and a channel
//   commit either turns a running crossfade back from where it stands (back to the chain
//   it was leaving) or asks for the new chain. Nothing audible happens between two
//   blocks, so each change starts at the same sample whichever thread made it.
// * What is heavy runs on the process's shared worker (startWorker / stopWorker, off the
//   audio thread; see SharedWorker): the model says what is due, the worker decides when it
//   runs. It needs no message loop. The audio thread never wakes it: it records requests in
//   atomics and counts its blocks, and the worker polls while blocks run. Its jobs:
//   preparing and warming up a chain for a channel switch (switchRequest -> switchReady);
//   re-preparing the target chain after an oversampling change once Silent or Off is
//   reached (reprepPending); warming the chain up after a fade to Off (warmUpPending); and
//   the full push a program change asks for (pushRequests -> pushesDone). The audio thread
//   goes on playing what it plays meanwhile: the old chain during a switch, zeros in
//   Silent and the input in Off. A push waits until nothing of the chains is heard: the
//   block start fades the effect out to silence first (in Off the input goes on), leaves
//   every recorded change to the push, and once the push is done the effect fades in again
//   from where it was (silence or the input).
// * A chain being switched in belongs to the worker until switchReady hands it back: blocks
//   play only the playing chain, leave a knob commit for that chain pending, and the end
//   of a fade to Off clears every module but that chain.
// * Re-preparing or warming up a chain that the audio thread may be playing, and the full
//   push, happen under a lease: chainReady is cleared and the worker waits until no block
//   is running (inBlock). A block that finds chainReady false touches no chain, no fade
//   data and no recorded request: it outputs zeros in state Silent and passes the input
//   unchanged otherwise. The store-then-load pairs on chainReady and inBlock are
//   sequentially consistent, so either the block sees the lease or the lease holder sees
//   the block and waits for it to end. The lease ends with chainReady true, which publishes
//   everything written under it to the next block.
// * controlMutex keeps the worker's jobs and the synchronous control operations of a
//   preparation (setSampleRate, reset, applyAllParameters, update, softReset) apart. Those
//   wait for the worker and for a running block, so they belong to a preparation while no
//   block runs, never to the audio thread in real time. The audio thread takes the mutex
//   only offline. The worker only tries it: while this model is busy it serves the others
//   and comes back at its next poll.
// * Offline (a bounce) the heavy work cannot wait for the worker: where in the audio it
//   lands would depend on the machine's load. There the block start does it itself, under
//   controlMutex (waiting for a job the worker may still be finishing), at the first block
//   start after it fell due, and the worker leaves it alone. The output is then the same on
//   every run. A model that no processor has told otherwise runs this way.
class MQXPreamp : public ModuleModel,
                  private WorkSource
{
public:
    static constexpr int numParams = 10;
    // The longest block the work buffers hold, whatever a host announces; longer blocks are
    // processed this many samples at a time.
    static constexpr int maxBufferFrames = 8192;

    MQXPreamp();
    ~MQXPreamp() override;

    // Rates outside minSampleRate..maxSampleRate are brought to the nearer end; a rate that is
    // no number leaves the rate as it was. Every length and filter below stays finite.
    void setSampleRate (float rate) override;
    void reset() override;
    void clearState() override;
    void softReset() override;
    void initCoefficients() override;
    void update() override;

    void processBlockStereo (float* left, float* right, int numSamples) override;
    void processBlockMono (float* samples, int numSamples) override;

    void setParameter (int index, float value) override;
    void commitParameter (int index) override;
    float getDefaultParameter (int index) override;
    float getParameter (int index) const override;
    const char* getParameterName (int index) override;
    void setBlockSize (int numSamples, bool reallocate) override;
    void allocateBuffers (int numSamples, bool reallocate) override;
    void applyAllParameters() override;

    // Any thread: a full push (reset, then every stored value applied at once and the chain
    // warmed up), done offline at a block start and in real time by the worker, once the
    // effect has faded out; it fades in again after it. Before the first block it is done at
    // once and heard in full.
    void requestPush();

    // Work on the shared worker from here on. idleTask, if given, runs there at every poll,
    // after the model's work. stopWorker returns once the worker runs nothing of this model.
    void startWorker (std::function<void()> idleTask = {});
    void stopWorker();
    // Has the worker look for work now, not at its next poll. Never on the audio thread.
    void wakeWorker();

    // Offline the block starts do the heavy work themselves (see above).
    void setOffline (bool isOffline);
    bool isOffline() const { return offline.load (std::memory_order_acquire); }

    // True while a recorded change still waits for a block start or for the worker.
    bool hasPendingWork() const;

    // The input peak after the input gain, 0..1; the editor polls it.
    std::atomic<float> inputPeakLevel { 0.0f };

    FadeState getFadeState() const { return fadeState.load (std::memory_order_acquire); }
    int getPlayingChannel() const { return channelPlaying.load (std::memory_order_acquire); }
    bool isSilenceReached() const { return silenceReached.load (std::memory_order_acquire); }
    bool isCrossfadeRunning() const { return crossfadeRunning.load (std::memory_order_relaxed); }
    // Audio-thread data: read these only while no block runs and the worker is stopped.
    int getFadeLength() const { return fadeLength; }
    int getActiveOversamplingIndex (int channel) const;

    // The rates the model runs at, as the AAX host accepts them.
    static constexpr double minSampleRate = 1000.0;
    static constexpr double maxSampleRate = 768000.0;
    // A host's rate brought into that range; current when the host's is no number.
    static double usableSampleRate (double requested, double current);

    // Lengths in samples at a host rate.
    static int onOffFadeLength (float rate);
    static int silenceFadeLength (float rate);
    static int warmUpLength (float rate);
    static int crossfadeLength (float rate);
    // Parameter values to channel and oversampling index: nearest integer, halves to even.
    static int channelFromValue (float value);
    static int oversamplingFromValue (float value);

private:
    template <int NumChannels> void processBlock (float* left, float* right, int numSamples);
    template <int NumChannels> void processSpan (float* left, float* right, int numSamples);
    template <int NumChannels> void processCore (float* left, float* right, int numSamples);
    void storeParameter (int index, float value);
    void processChain (int channel, float* left, float* right, int numSamples, bool stereo);
    // inlineWork: prepare a chain for a switch here (offline, or a control thread under the
    // lease) instead of asking the worker.
    void adoptRequests (bool inlineWork);
    void adoptChannel (bool inlineWork);
    void beginSwitch (int channel, bool inlineWork);
    void finishSwitch (int channel, bool inlineWork);
    void startCrossfade (int target);
    void reverseCrossfade();
    void applyOnState();
    FadeState fadeOutForPush (FadeState state);
    void fadeInAfterPush (bool fromDry);
    void fadeDryIn (float* left, float* right, int numSamples);
    void startOversamplingFade();
    void updateOversampling();
    void finishFadeToOff();

    void prepareSwitchChain (int channel);
    void prepareChannel (int channel);
    bool pushPending() const;
    bool readyForPush() const;
    void warmUpChain (int channel);
    void applyAllParametersUnderLease();
    void performWork();
    void performPush();
    void performDueWork();
    bool takeChains();
    void returnChains (bool ready);
    bool runDueWork() override;
    uint32_t getBlocksProcessed() const override;

    void wireTubeTables();
    void formTubeGridsOfTheOtherChain (int channel);

    std::shared_ptr<const SharedTubeTables> tubeTables;
    bool tablesWired = false;
    MQXCleanAllStages cleanChain;
    MQXAllStages driveChain;
    std::atomic<float> values[numParams] {};
    std::atomic<bool> onRequested { true };
    bool onApplied = false;
    std::vector<float> fadeLeft, fadeRight;
    std::atomic<FadeState> fadeState { FadeState::Off };
    SmoothVolumeFx inputGain;
    int fadeLength = 1;
    float fadeStep = 1.0f;
    float wetGain = 0.0f;
    float dryGain = 1.0f;
    // In Off after a push that started from silence: the input comes back over a fade.
    float dryFadeGain = 1.0f;
    float dryFadeStep = 1.0f;
    float meterRelease = 0.0f;
    OversamplingAlignment alignment;
    std::vector<float> dryLeft, dryRight;
    std::atomic<float> dryWet { 1.0f };
    std::atomic<int> channelRequested { 0 };
    std::atomic<int> channelTarget { -1 };
    std::atomic<int> channelPlaying { 0 };
    std::atomic<bool> crossfadeRunning { false };
    int crossfadeTarget = 0;
    float oldGain = 0.0f;
    float newGain = 1.0f;
    std::vector<float> crossfadeLeft, crossfadeRight;
    // The factor asked for, written by storeParameter only; a preparation reads it once and
    // hands it to the chains and the alignment. Committed: the factor the last preparation
    // used (-1 after initCoefficients).
    std::atomic<int> oversamplingRequested { 0 };
    std::atomic<int> oversamplingCommitted { -1 };
    std::atomic<bool> silenceReached { false };
    std::atomic<bool> processingStarted { false };
    std::atomic<bool> warmUpPending { false };
    std::atomic<bool> chainReady { false };

    // Hand-offs between the threads (see above).
    std::mutex controlMutex;
    std::atomic<bool> inBlock { false };
    std::atomic<uint32_t> pendingCommits { 0 };
    std::atomic<uint32_t> pushRequests { 0 };
    std::atomic<uint32_t> pushesDone { 0 };
    std::atomic<bool> reprepPending { false };
    std::atomic<bool> offline { true };
    // The chain the worker prepares for a switch (-1: none), as the audio thread asked for it
    // and as the worker hands it back; switching is true from the request until the block
    // start that takes the chain back.
    std::atomic<int> switchRequest { -1 };
    std::atomic<int> switchReady { -1 };
    std::atomic<bool> switching { false };
    int switchJob = -1;

    // The audio thread's heartbeat for the worker: one more per block.
    std::atomic<uint32_t> blocksProcessed { 0 };
    bool workerStarted = false;
    std::function<void()> workerIdleTask;
};
