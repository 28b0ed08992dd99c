#pragma once

#include "MQXPreamp.h"
#include "ParamInfo.h"
#include "ProgramSlot.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

// The plug-in's processing object: ten host parameters, twelve A/B programs, the amp model,
// the host state and preset documents, and the flags and GUI values the editor polls.
//
// Parameter changes, program changes and state loads may come on any thread, the audio
// thread included. None of them suspends processing or prepares the amp model on the
// calling thread: a parameter change reaches the amp model as a recorded commit, and a
// program change sets the parameters without notifying, stores the row and asks the amp
// model for a full push, which it fades out before and in after (see MQXPreamp). The host is
// told of every parameter a program change moved from the shared worker, off the audio
// thread: JUCE's notification locks the parameter's listener list and, in the VST3 client,
// the message manager's thread id. A state, preset or program-state load tells it before it
// returns, on the loading thread (a document load is never real-time work). Nothing of ours
// is held while JUCE tells the listeners: the audio thread takes the same listener locks.
//
// A host that keeps its own view of the values (a VST3 host reads them from the controller)
// reads them again after a program change: the change is reported as one on the message thread
// (updateHostDisplay), asked for from the worker or a loading thread, never from the audio
// thread.
class ZemplarBrosnaQXAudioProcessor : public juce::AudioProcessor,
                                      public juce::AudioProcessorParameter::Listener,
                                      private juce::AsyncUpdater
{
public:
    static constexpr int numPrograms = 12;
    static constexpr int numParams = ProgramSlot::numValues;

    // Result codes of loadStateXml.
    enum LoadResult
    {
        loadNothing = 0,
        loadPresetApplied = 1,
        loadOtherProduct = 2,
        loadNewerPreset = 4,
        loadFullProcessed = 5
    };

    ZemplarBrosnaQXAudioProcessor();
    ~ZemplarBrosnaQXAudioProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void setNonRealtime (bool isNonRealtime) noexcept override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    bool hasEditor() const override;
    juce::AudioProcessorEditor* createEditor() override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    void getCurrentProgramStateInformation (juce::MemoryBlock& destData) override;
    void setCurrentProgramStateInformation (const void* data, int sizeInBytes) override;

    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;

    // Editor entry points.
    void setParameterValue (int index, float value);
    float getProgramValue (int index) const;
    void syncDspIfPrepared();

    // The state document in its three forms.
    juce::XmlElement buildStateXml (bool presetForm);
    juce::XmlElement buildProgramXml();
    int loadStateXml (const juce::XmlElement* xml, bool presetForm);
    bool isPresetModified (const juce::XmlElement* xml) const;

    // The preset file a program's row shows (the editor's list and menu).
    juce::String getPresetPath (int program, int row) const;
    void setPresetPath (int program, int row, const juce::String& path);

    // Synchronous full push, for a preparation (no block runs meanwhile).
    void pushAllParametersToDsp();
    void initPrograms();

    std::unique_ptr<juce::XmlElement> lastStateXml;
    int blockSize = 512;
    int maxBlockSize = 0;
    std::atomic<int> currentProgram { 0 };
    ProgramSlot programs[numPrograms];
    juce::OwnedArray<ParamInfo> paramInfos;

    juce::AudioParameterBool* onBypass = nullptr;
    juce::AudioParameterFloat* inputVol = nullptr;
    juce::AudioParameterChoice* channelType = nullptr;
    juce::AudioParameterFloat* cleanLevel = nullptr;
    juce::AudioParameterFloat* driveGain = nullptr;
    juce::AudioParameterFloat* driveLow = nullptr;
    juce::AudioParameterFloat* driveHigh = nullptr;
    juce::AudioParameterFloat* driveLevel = nullptr;
    juce::AudioParameterFloat* dryWet = nullptr;
    juce::AudioParameterChoice* oversampling = nullptr;

    std::atomic<bool> prepared { false };
    std::atomic<bool> dspSynced { false };
    MQXPreamp preamp;
    std::atomic<float> guiScale { 1.0f };
    std::atomic<bool> settingsVisible { false };
    std::atomic<bool> presetCompareNeeded { false };
    std::atomic<bool> controlsNeedRefresh { false };
    std::atomic<bool> programChanged { false };
    juce::String presetExtension;

private:
    static BusesProperties defaultBuses();
    // Held by the state, preset and program-name calls, which hosts may make on two non-audio
    // threads at once (a background save while the message thread loads): the preset paths
    // and lastStateXml are theirs. Never taken on the audio thread, and released before the
    // host is told of what a load moved. Recursive: a host may ask for a name while a load
    // tells it of a change.
    mutable std::recursive_mutex stateMutex;

    // Parameters a program change moved that the host has not been told of yet, one bit each;
    // and the threads telling it, whose echo in parameterValueChanged is ignored (the worker
    // and a loading thread or two may tell at once).
    static constexpr int maxNotifyingThreads = 4;
    std::atomic<uint32_t> hostNotifications { 0 };
    std::atomic<std::thread::id> notifyingThreads[maxNotifyingThreads] {};
    // Whether the worker may tell the host: from preparation to release. A host may tear down
    // what listens (its parameters) right after the release, which therefore waits for a
    // report in progress (workerReports) to end. releaseMutex only guards that wait; nobody
    // holds it while telling.
    // A program change the host has not been told of as one yet.
    std::atomic<bool> programChangeToReport { false };
    std::atomic<bool> workerMayNotify { false };
    std::atomic<int> workerReports { 0 };
    std::mutex releaseMutex;
    std::condition_variable workerReportEnded;

    void addProcessorParameter (juce::AudioProcessorParameter* parameter, const juce::String& id,
                                int numSteps, bool isChoice, float defaultValue);
    void storeParameterValue (int index, float value);
    void applyProgramValue (int index, float value);
    void requestDspPush();
    void notifyHostOfMovedParameters();
    void notifyHostFromWorker();
    void tellListenersOfMovedParameters();
    bool isNotifyingThread() const;
    void askToReportProgramChange();
    void handleAsyncUpdate() override;
    float dspValue (int index) const;
    void writeRowValues (juce::XmlElement& parent, int program, int row) const;
    void writeValueElement (juce::XmlElement& parent, int program, int row, int paramIndex,
                            int numSteps, bool isChoice) const;
    void applyValueElements (const juce::XmlElement* first);
    void storeValueElements (const juce::XmlElement* first, int program, int row);
    int loadDocument (const juce::XmlElement& xml, bool presetForm);
    int loadFullForm (const juce::XmlElement& xml);
    int loadPresetForm (const juce::XmlElement& xml);
    void loadProgramForm (const juce::XmlElement* xml);
    float readValueElement (const juce::XmlElement& element, const ParamInfo& info, bool choiceCorrection) const;
    juce::XmlElement createDocumentRoot() const;
    juce::XmlElement* createPropertiesElement() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZemplarBrosnaQXAudioProcessor)
};
