#pragma once

#include "Lv2Ports.h"
#include "ZemplarBrosnaQXAudioProcessor.h"

#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

// One instance of the LV2 plug-in, mono or stereo, around the processor. The host owns the
// parameter values: they arrive on control ports, are read at each run() and land at the
// block start as changes; the values present at activate() are applied there as a state
// restore is, before the amp model is prepared. What no port holds (the programs' A/B rows,
// their preset files, the editor's size) travels in the LV2 state.
class Lv2Plugin
{
public:
    // The URID map is needed only for the state and the options: a host that saves no state
    // (a batch processor) may give none.
    static std::unique_ptr<Lv2Plugin> create (bool mono, double sampleRate, const LV2_Feature* const* features);

    void connectPort (uint32_t port, void* data);
    void activate();
    void run (uint32_t numFrames);
    void deactivate();

    LV2_State_Status save (LV2_State_Store_Function store, LV2_State_Handle handle);
    LV2_State_Status restore (LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle);

    // The longest run processed in one piece; longer runs are split.
    static constexpr int defaultMaxBlock = 4096;
    static constexpr int largestMaxBlock = 32768;

    // A port value in the processor's normalised form, and back.
    static float toNormalised (int parameter, float portValue);
    static float toPortValue (int parameter, float normalised);

    // The editor of the LV2 UI works on the instance's processor (instance-access).
    ZemplarBrosnaQXAudioProcessor& getProcessor() { return processor; }

private:
    Lv2Plugin (bool mono, double sampleRate, int maxBlock, const LV2_URID_Map* map);

    void applyControls();
    void rememberProcessorValues();
    void process (int offset, int numFrames);
    bool isAheadOfRealTime (uint32_t numFrames);

    // Audio a host runs while the amp model has work pending before it may count as ahead of
    // real time, in seconds (far more than the worker needs to come round), and how much faster
    // than time it must run.
    static constexpr double minimumCatchUpAudio = 0.1, catchUpPace = 4.0;

    ZemplarBrosnaQXAudioProcessor processor;
    const bool mono;
    const int numChannels;
    const double rate;
    const int maxBlock;

    const float* controls[Lv2Ports::numParameters] {};
    const float* enabledPort = nullptr;
    const float* freeWheelingPort = nullptr;
    const float* inputs[2] {};
    float* outputs[2] {};

    // The normalised value each control was last applied with (NaN: none yet).
    float applied[Lv2Ports::numParameters] {};
    bool freeWheeling = false;
    uint64_t framesWithWorkPending = 0;
    std::chrono::steady_clock::time_point workPendingSince;
    bool active = false;

    // The processor works in place on these, so a host may hand the same buffer in and out.
    std::vector<float> scratch[2];
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer noMidi;

    // 0 without a URID map.
    LV2_URID stateKey = 0, chunkType = 0;
};
