/*
 * Checks ZemplarBrosnaQXAudioProcessor against its parameter table and its twelve programs, along
 * with its bus layouts and audio path. Each program holds two rows of normalised values and an
 * active row index. Parameter changes write into the active row of the current program. A program
 * change applies that row and raises controlsNeedRefresh, programChanged and presetCompareNeeded.
 * Preparation pushes every value into the preamp model, which dspSynced then records. The later
 * tests check which listener reports program changes and document loads make, when they arrive and
 * from which thread, with WorkerRounds used to learn that the worker has caught up.
 */
#include "ParameterIds.h"
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>

namespace
{
// One expected row per parameter: index is its position in getParameters, numSteps and isChoice
// are compared with the processor's paramInfos, and normalisedDefault is the value a new instance
// starts at.
struct ParameterRow
{
    int index;
    const char* id;
    const char* name;
    int numSteps;
    bool isChoice;
    double normalisedDefault;
};

// Expected values from the parameter table, with the choice defaults divided by
// (steps + 0.000001) so that they sit just below the exact step.
const ParameterRow parameterTable[] = {
    { 0, "ZBQX_000000", "onBypass", 0, false, 1.0 },
    { 1, "ZBQX_000010", "inputVol", 1, false, 0.5 },
    { 2, "ZBQX_000100", "channelType", 1, true, 1.0 / 1.000001 },
    { 3, "ZBQX_000200", "cleanLevel", 1, false, 0.5 },
    { 4, "ZBQX_000300", "driveGain", 1, false, 0.176 },
    { 5, "ZBQX_000400", "driveLow", 1, false, 0.691 },
    { 6, "ZBQX_000500", "driveHigh", 1, false, 0.213 },
    { 7, "ZBQX_000600", "driveLevel", 1, false, 0.333 },
    { 8, "ZBQX_000800", "dryWet", 1, false, 1.0 },
    { 9, "ZBQX_000810", "oversampling", 3, true, 0.0 },
};

// Lowers the three flags so that a test sees only what the following call raises.
void clearFlags (ZemplarBrosnaQXAudioProcessor& p)
{
    p.controlsNeedRefresh = false;
    p.programChanged = false;
    p.presetCompareNeeded = false;
}

// The second channel uses another argument to testSignal, so the two channels differ and a mix-up
// between them shows.
std::vector<std::vector<float>> stereoSignal (int n)
{
    return { testSignal (n), testSignal (n, 1.3f) };
}

// Compares indices from from up to, but not including, to, stopping at the end of the shorter
// vector; an empty range gives 0.
float maxDifference (const std::vector<float>& a, const std::vector<float>& b, size_t from = 0, size_t to = SIZE_MAX)
{
    float d = 0.0f;

    for (size_t i = from; i < a.size() && i < b.size() && i < to; ++i)
        d = std::max (d, std::abs (a[i] - b[i]));

    return d;
}

// A model on the process's worker that only counts the worker's rounds: once it has been
// counted twice after a moment, the worker has been round every model started before it since
// then, their reports to the host included. No sleep guesses how long that takes.
struct WorkerRounds
{
    // The marker model's worker callback does nothing but count, so each increment marks one
    // completed round of the worker.
    WorkerRounds() { marker.startWorker ([this] { rounds.fetch_add (1); }); }
    ~WorkerRounds() { marker.stopWorker(); }

    // The round in progress when from is read may have started before this moment, so only the
    // second round after it surely began afterwards. The wait gives up after ten seconds and
    // returns false.
    bool waitForTwo()
    {
        const long from = rounds.load();
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (10);
        while (rounds.load() < from + 2 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        return rounds.load() >= from + 2;
    }

    MQXPreamp marker;
    std::atomic<long> rounds { 0 };
};
} // namespace

TEST (Processor, ParametersFollowTheTableInIndexOrder)
{
    ZemplarBrosnaQXAudioProcessor p;
    const auto& params = p.getParameters();
    ASSERT_EQ (params.size(), 10);
    ASSERT_EQ (p.paramInfos.size(), 10);

    for (const auto& row : parameterTable)
    {
        SCOPED_TRACE (row.id);
        // Each parameter must be reachable by its table index and carry the table's ID and name,
        // an empty label, and a matching entry in paramInfos and ParameterIds::inIndexOrder.
        auto* param = params[row.index];
        auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (param);
        ASSERT_NE (hosted, nullptr);
        EXPECT_EQ (hosted->getParameterID(), juce::String (row.id));
        EXPECT_EQ (param->getName (100), juce::String (row.name));
        EXPECT_EQ (param->getLabel(), juce::String());
        EXPECT_EQ (param->getParameterIndex(), row.index);

        const auto* info = p.paramInfos[row.index];
        EXPECT_EQ (info->paramIndex, row.index);
        EXPECT_EQ (info->paramID, juce::String (row.id));
        EXPECT_STREQ (ParameterIds::inIndexOrder[row.index], row.id);
        EXPECT_EQ (info->numSteps, row.numSteps);
        EXPECT_EQ (info->isChoice, row.isChoice);
        EXPECT_FLOAT_EQ (info->getNormalisedDefault(), (float) row.normalisedDefault);
    }

    // onBypass is a boolean parameter, while channelType and oversampling are choices: two
    // channels and four oversampling factors.
    EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (params[0]), nullptr);
    EXPECT_NE (dynamic_cast<juce::AudioParameterChoice*> (params[2]), nullptr);
    EXPECT_NE (dynamic_cast<juce::AudioParameterChoice*> (params[9]), nullptr);
    EXPECT_EQ (p.channelType->choices, (juce::StringArray { "Clean", "Drive" }));
    EXPECT_EQ (p.oversampling->choices, (juce::StringArray { "1 x", "2 x", "4 x", "8 x" }));
    EXPECT_EQ (p.channelType->getIndex(), 1);
    EXPECT_EQ (p.oversampling->getIndex(), 0);
    EXPECT_TRUE (p.onBypass->get());

    // Every knob is a linear 0 to 1 range in steps of 0.00001, so its plain value equals its
    // normalised one.
    for (auto* knob : { p.inputVol, p.cleanLevel, p.driveGain, p.driveLow, p.driveHigh, p.driveLevel, p.dryWet })
    {
        EXPECT_FLOAT_EQ (knob->range.start, 0.0f);
        EXPECT_FLOAT_EQ (knob->range.end, 1.0f);
        EXPECT_FLOAT_EQ (knob->range.interval, 0.00001f);
        EXPECT_FLOAT_EQ (knob->range.skew, 1.0f);
    }
}

// The twelve programs start identical, and each name is its two-digit number followed by the stem
// of the active row's preset path. Nothing counts as prepared or synced before prepareToPlay.
// blockSize holds 512 and maxBlockSize 0 until the first preparation.
TEST (Processor, EveryProgramStartsWithDefaultRowsAndTheFactoryPreset)
{
    ZemplarBrosnaQXAudioProcessor p;
    EXPECT_EQ (p.getNumPrograms(), 12);
    EXPECT_EQ (p.getCurrentProgram(), 0);

    for (int prog = 0; prog < 12; ++prog)
    {
        SCOPED_TRACE (prog);
        EXPECT_EQ (p.programs[prog].activeChannel.load(), 0);
        EXPECT_EQ (p.getProgramName (prog), juce::String::formatted ("%02d Sunny Sky", prog + 1));

        for (int r = 0; r < 2; ++r)
        {
            EXPECT_EQ (p.programs[prog].presetPath[r], juce::String ("Sunny Sky.tbqxp"));

            for (const auto& row : parameterTable)
                EXPECT_FLOAT_EQ (p.programs[prog].values[r][row.index], (float) row.normalisedDefault) << row.id;
        }
    }

    expectParametersMatchRow (p, 0, 0);
    EXPECT_FALSE (p.prepared);
    EXPECT_FALSE (p.dspSynced);
    EXPECT_FALSE (p.controlsNeedRefresh);
    EXPECT_FALSE (p.programChanged);
    EXPECT_FALSE (p.presetCompareNeeded);
    EXPECT_FLOAT_EQ (p.guiScale, 1.0f);
    EXPECT_FALSE (p.settingsVisible);
    EXPECT_EQ (p.blockSize, 512);
    EXPECT_EQ (p.maxBlockSize, 0);
}

TEST (Processor, FixedAnswersOfTheFramework)
{
    ZemplarBrosnaQXAudioProcessor p;
    EXPECT_EQ (p.getName(), juce::String ("Zemplar Brosna QX"));
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_FALSE (p.isMidiEffect());
    EXPECT_TRUE (p.hasEditor());
    EXPECT_EQ (p.getTotalNumInputChannels(), 2);
    EXPECT_EQ (p.getTotalNumOutputChannels(), 2);
    EXPECT_FALSE (p.supportsDoublePrecisionProcessing());
    // onBypass exists but is not offered to the host as its bypass parameter.
    EXPECT_EQ (p.getBypassParameter(), nullptr);

    std::unique_ptr<juce::AudioProcessor> made (createPluginFilter());
    EXPECT_NE (dynamic_cast<ZemplarBrosnaQXAudioProcessor*> (made.get()), nullptr);
}

// Matching mono or stereo layouts are supported, and mono in with stereo out is supported
// everywhere except in AAX. The standalone app takes only a mono input. Any layout with no input,
// a 5.1 set, or stereo in with mono out is refused under every wrapper.
TEST (Processor, AcceptsMatchingLayoutsMonoToStereoOutsideAaxAndOneInputInTheApp)
{
    using Set = juce::AudioChannelSet;
    using Wrapper = juce::AudioProcessor::WrapperType;
    struct Case { Set in, out; bool supported, supportedByAax, supportedByApp; };
    const Case cases[] = {
        { Set::mono(), Set::mono(), true, true, true },
        { Set::stereo(), Set::stereo(), true, true, false },
        { Set::mono(), Set::stereo(), true, false, true },
        { Set::stereo(), Set::mono(), false, false, false },
        { Set::create5point1(), Set::create5point1(), false, false, false },
        { Set::mono(), Set::create5point1(), false, false, false },
        { Set::disabled(), Set::mono(), false, false, false },
        { Set::disabled(), Set::stereo(), false, false, false },
        { Set::disabled(), Set::disabled(), false, false, false },
    };

    for (const auto wrapper : { juce::AudioProcessor::wrapperType_AAX, juce::AudioProcessor::wrapperType_VST3,
                                juce::AudioProcessor::wrapperType_LV2, juce::AudioProcessor::wrapperType_Standalone,
                                juce::AudioProcessor::wrapperType_Undefined })
    {
        // The type applies only to the next processor constructed, so it is reset straight
        // afterwards to keep later instances from being created as this wrapper.
        juce::AudioProcessor::setTypeOfNextNewPlugin (wrapper);
        ZemplarBrosnaQXAudioProcessor p;
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        ASSERT_EQ (p.wrapperType, wrapper);
        const bool aax = wrapper == Wrapper::wrapperType_AAX, app = wrapper == Wrapper::wrapperType_Standalone;

        for (const auto& c : cases)
        {
            juce::AudioProcessor::BusesLayout layout;
            layout.inputBuses.add (c.in);
            layout.outputBuses.add (c.out);
            EXPECT_EQ (p.isBusesLayoutSupported (layout), aax ? c.supportedByAax : app ? c.supportedByApp : c.supported)
                << juce::AudioProcessor::getWrapperTypeDescription (wrapper) << ": "
                << c.in.getDescription() << " -> " << c.out.getDescription();
        }
    }
}

TEST (Processor, MonoToStereoRunsTheMonoPathOnBothOutputs)
{
    // Only the VST3 instance is given mono in with stereo out, since the app refuses a stereo
    // input and AAX refuses mono to stereo; the other instance runs mono to mono as the reference.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST3);
    ZemplarBrosnaQXAudioProcessor spread;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    ZemplarBrosnaQXAudioProcessor mono;

    juce::AudioProcessor::BusesLayout monoToStereo, monoToMono;
    monoToStereo.inputBuses.add (juce::AudioChannelSet::mono());
    monoToStereo.outputBuses.add (juce::AudioChannelSet::stereo());
    monoToMono.inputBuses.add (juce::AudioChannelSet::mono());
    monoToMono.outputBuses.add (juce::AudioChannelSet::mono());
    ASSERT_TRUE (spread.setBusesLayout (monoToStereo));
    ASSERT_TRUE (mono.setBusesLayout (monoToMono));

    constexpr int blockSize = 256, numBlocks = 40;
    // Both run as non-realtime, so each does its channel and preparation work within the block
    // rather than whenever the worker comes round, which keeps the two sample for sample in step.
    spread.setNonRealtime (true);
    mono.setNonRealtime (true);
    spread.prepareToPlay (48000.0, blockSize);
    mono.prepareToPlay (48000.0, blockSize);
    juce::MidiBuffer midi;
    float loudest = 0.0f;

    for (int b = 0; b < numBlocks; ++b)
    {
        juce::AudioBuffer<float> two (2, blockSize), one (1, blockSize);

        for (int i = 0; i < blockSize; ++i)
        {
            const auto t = (float) (b * blockSize + i);
            const auto guitar = 0.4f * std::sin (0.031f * t) * std::exp (-0.0002f * t);
            two.setSample (0, i, guitar);
            // What a host leaves in the unused channel is not heard.
            two.setSample (1, i, 0.9f);
            one.setSample (0, i, guitar);
        }

        spread.processBlock (two, midi);
        mono.processBlock (one, midi);

        for (int i = 0; i < blockSize; ++i)
        {
            // Exact equality on both outputs shows that one mono pass is copied to both channels
            // and that the 0.9 in the unused input channel plays no part.
            ASSERT_EQ (two.getSample (0, i), one.getSample (0, i)) << "block " << b << ", sample " << i;
            ASSERT_EQ (two.getSample (1, i), one.getSample (0, i)) << "block " << b << ", sample " << i;
        }

        loudest = std::max (loudest, one.getMagnitude (0, blockSize));
    }

    // The amp was heard, not silence on both.
    EXPECT_GT (loudest, 0.05f);
}

TEST (Processor, ProgramChangeOutsideTheTableDoesNothing)
{
    ZemplarBrosnaQXAudioProcessor p;
    p.prepareToPlay (44100.0, 512);
    p.setCurrentProgram (3);
    clearFlags (p);
    const float before = normalised (p.driveGain);

    // Every index outside 0 to 11 must be ignored, including 12, which is one past the last
    // program, and the int extremes. The current program, the flags, the parameters and dspSynced
    // must all stay as they were.
    for (int index : { -1, 12, 13, 1000, std::numeric_limits<int>::min(), std::numeric_limits<int>::max() })
    {
        p.setCurrentProgram (index);
        EXPECT_EQ (p.getCurrentProgram(), 3) << index;
    }

    EXPECT_FALSE (p.controlsNeedRefresh);
    EXPECT_FALSE (p.programChanged);
    EXPECT_FALSE (p.presetCompareNeeded);
    EXPECT_FLOAT_EQ (normalised (p.driveGain), before);
    EXPECT_TRUE (p.dspSynced);
}

TEST (Processor, ProgramChangeAppliesTheActiveRowAndRaisesTheFlags)
{
    ZemplarBrosnaQXAudioProcessor p;
    p.prepareToPlay (44100.0, 512);
    auto& slot = p.programs[5];
    slot.activeChannel = 1;
    // Row B turns the effect off (0 on onBypass), picks channel 0 (Clean) and sets oversampling to
    // 1.0, which is the last of its four choices, index 3.
    const float rowB[] = { 0.0f, 0.25f, 0.0f, 0.75f, 0.125f, 0.5f, 0.875f, 0.0625f, 0.5f, 1.0f };

    for (int i = 0; i < 10; ++i)
        slot.values[1][i] = rowB[i];

    clearFlags (p);
    p.setCurrentProgram (5);

    EXPECT_EQ (p.getCurrentProgram(), 5);
    expectParametersMatchRow (p, 5, 1);
    EXPECT_FALSE (p.onBypass->get());
    EXPECT_EQ (p.channelType->getIndex(), 0);
    EXPECT_EQ (p.oversampling->getIndex(), 3);
    EXPECT_TRUE (p.controlsNeedRefresh);
    EXPECT_TRUE (p.programChanged);
    EXPECT_TRUE (p.presetCompareNeeded);
    EXPECT_TRUE (p.dspSynced);
    // The program change leaves processing running rather than suspended.
    EXPECT_FALSE (p.isSuspended());

    // The row was written back with the values it already held.
    for (int i = 0; i < 10; ++i)
        EXPECT_FLOAT_EQ (slot.values[1][i], rowB[i]) << i;

    // The amp model holds every parameter's current value.
    for (int i = 0; i < 10; ++i)
        EXPECT_FLOAT_EQ (p.preamp.getParameter (i), p.getParameters()[i]->getValue()) << i;
}

// A program's name is the two-digit number and the file name of the active row's preset path, with
// folder and extension removed. Program 3 keeps its factory name because only its row B changed
// while row A is active. Out-of-range indices give an empty name, and changeProgramName has no
// effect.
TEST (Processor, ProgramNamesComeFromTheActiveRowsPresetPath)
{
    ZemplarBrosnaQXAudioProcessor p;
    p.programs[1].presetPath[0] = "Crunch/Brown Sound.tbqxp";
    p.programs[2].presetPath[1] = "/somewhere/else/Full Path.tbqxp";
    p.programs[2].activeChannel = 1;
    p.programs[3].presetPath[1] = "Row B.tbqxp";

    EXPECT_EQ (p.getProgramName (1), juce::String ("02 Brown Sound"));
    EXPECT_EQ (p.getProgramName (2), juce::String ("03 Full Path"));
    EXPECT_EQ (p.getProgramName (3), juce::String ("04 Sunny Sky"));
    EXPECT_EQ (p.getProgramName (11), juce::String ("12 Sunny Sky"));
    EXPECT_EQ (p.getProgramName (-1), juce::String());
    EXPECT_EQ (p.getProgramName (12), juce::String());
    p.changeProgramName (0, "Renamed");
    EXPECT_EQ (p.getProgramName (0), juce::String ("01 Sunny Sky"));
}

// Before preparation the effect passes each input through unchanged.
TEST (Processor, BlocksBeforePreparationLeaveInputsAndClearExtraOutputs)
{
    ZemplarBrosnaQXAudioProcessor p;
    const auto in = stereoSignal (256);
    const auto out = runBlock (p, in);
    EXPECT_EQ (channelOf (out, 0), in[0]);
    EXPECT_EQ (channelOf (out, 1), in[1]);
}

namespace
{
// Lets the framework set up a mono input with a stereo output, a layout a host may still
// hand over.
struct AnyLayoutProcessor : ZemplarBrosnaQXAudioProcessor
{
    // Accepting every layout lets the tests set mono in with stereo out even under a wrapper that
    // would refuse it.
    bool isBusesLayoutSupported (const BusesLayout&) const override { return true; }
};

void useMonoInStereoOut (juce::AudioProcessor& p)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::mono());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    ASSERT_TRUE (p.setBusesLayout (layout));
    ASSERT_EQ (p.getTotalNumInputChannels(), 1);
    ASSERT_EQ (p.getTotalNumOutputChannels(), 2);
}
} // namespace

// Unprepared, the single input stays on output 0 and output 1 is cleared, so whatever the buffer
// held there is gone.
TEST (Processor, UnpreparedMonoInputKeepsChannelZeroAndClearsTheSecondOutput)
{
    AnyLayoutProcessor p;
    useMonoInStereoOut (p);
    const auto in = stereoSignal (128);
    const auto out = runBlock (p, in);
    EXPECT_EQ (channelOf (out, 0), in[0]);
    EXPECT_EQ (channelOf (out, 1), std::vector<float> (128, 0.0f));
}

// While suspended, a prepared processor writes zeros to both outputs whatever the input.
TEST (Processor, SuspendedBlocksComeOutAsZeros)
{
    ZemplarBrosnaQXAudioProcessor p;
    p.prepareToPlay (44100.0, 512);
    p.suspendProcessing (true);
    const auto out = runBlock (p, stereoSignal (512));
    EXPECT_EQ (channelOf (out, 0), std::vector<float> (512, 0.0f));
    EXPECT_EQ (channelOf (out, 1), std::vector<float> (512, 0.0f));
}

TEST (Processor, MonoInputIsProcessedOnceAndCopiedToBothOutputs)
{
    AnyLayoutProcessor p;
    useMonoInStereoOut (p);
    p.prepareToPlay (44100.0, 512);

    // The same model fed mono to mono gives the signal both outputs must carry.
    AnyLayoutProcessor reference;
    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add (juce::AudioChannelSet::mono());
    mono.outputBuses.add (juce::AudioChannelSet::mono());
    ASSERT_TRUE (reference.setBusesLayout (mono));
    reference.prepareToPlay (44100.0, 512);

    const auto in = stereoSignal (512);
    const auto out = runBlock (p, in);
    const auto expected = runBlock (reference, { in[0] });

    // A difference over 1e-3 from the input shows the amp really ran; exact equality with the mono
    // reference then shows both outputs carry that single result.
    EXPECT_GT (maxDifference (channelOf (out, 0), in[0]), 1.0e-3f) << "the block was not processed";
    EXPECT_EQ (channelOf (out, 0), channelOf (expected, 0));
    EXPECT_EQ (channelOf (out, 1), channelOf (expected, 0));
}

TEST (Processor, StereoBlocksAreProcessedInPlace)
{
    ZemplarBrosnaQXAudioProcessor p;
    p.prepareToPlay (44100.0, 512);
    const auto in = stereoSignal (512);
    const auto out = runBlock (p, in);
    // Each channel is changed from its input, and the two outputs differ from each other, so each
    // channel is processed from its own input.
    EXPECT_GT (maxDifference (channelOf (out, 0), in[0]), 1.0e-3f);
    EXPECT_GT (maxDifference (channelOf (out, 1), in[1]), 1.0e-3f);
    EXPECT_GT (maxDifference (channelOf (out, 0), channelOf (out, 1)), 1.0e-3f);
}

TEST (Processor, PreparationTracksTheLargestBlockSize)
{
    ZemplarBrosnaQXAudioProcessor p;
    struct Step { int size; int expectedMax; };
    // blockSize follows each call while maxBlockSize keeps the largest seen: 1024, then still 1024
    // after 512, then 4096, which stays after 64.
    const Step steps[] = { { 1024, 1024 }, { 512, 1024 }, { 1024, 1024 }, { 4096, 4096 }, { 64, 4096 } };

    for (const auto& s : steps)
    {
        p.prepareToPlay (48000.0, s.size);
        EXPECT_EQ (p.blockSize, s.size);
        EXPECT_EQ (p.maxBlockSize, s.expectedMax);
        // The amp model's buffers keep the largest size announced so far.
        EXPECT_EQ (p.preamp.getBlockSize(), s.expectedMax);
        EXPECT_FLOAT_EQ (p.preamp.getSampleRate(), 48000.0f);
        EXPECT_TRUE (p.prepared);
        EXPECT_TRUE (p.dspSynced);
    }
}

TEST (Processor, EditorEntryPointsIgnoreIndicesOutsideTheTable)
{
    ZemplarBrosnaQXAudioProcessor p;
    clearFlags (p);

    // Indices outside 0 to 9 are ignored by every entry point, and getProgramValue gives 0.0 for
    // them, so no flag is raised and the row keeps its default, 0.176 for driveGain.
    for (int index : { -1, 10, 11, std::numeric_limits<int>::max() })
    {
        p.setParameterValue (index, 0.3f);
        EXPECT_EQ (p.getProgramValue (index), 0.0f);
        p.parameterValueChanged (index, 0.3f);
    }

    EXPECT_FALSE (p.controlsNeedRefresh);
    EXPECT_FALSE (p.presetCompareNeeded);
    EXPECT_FLOAT_EQ (p.getProgramValue (4), 0.176f);

    // An index inside the table writes the row, moves the parameter and raises both flags.
    p.setParameterValue (4, 0.75f);
    EXPECT_FLOAT_EQ (p.getProgramValue (4), 0.75f);
    EXPECT_NEAR (normalised (p.driveGain), 0.75f, 1.0e-6f);
    EXPECT_TRUE (p.controlsNeedRefresh);
    EXPECT_TRUE (p.presetCompareNeeded);
}

TEST (Processor, RowsOnlyHoldValuesAParameterCanTake)
{
    ZemplarBrosnaQXAudioProcessor p;
    const float cases[][2] = { { 1.7f, 1.0f }, { -0.4f, 0.0f }, { std::numeric_limits<float>::quiet_NaN(), 0.0f },
                               { std::numeric_limits<float>::infinity(), 1.0f }, { 0.25f, 0.25f } };

    for (const auto& c : cases)
    {
        // Stored values are clamped into 0 to 1, and NaN is stored as 0.
        p.setParameterValue (3, c[0]);
        EXPECT_FLOAT_EQ (p.getProgramValue (3), c[1]) << c[0];
    }
}

TEST (Processor, ChangesGoToTheActiveRowOfTheCurrentProgram)
{
    ZemplarBrosnaQXAudioProcessor p;
    // Only the active row of the current program takes the change. Row A of that program and the
    // same row of program 0 keep the factory 1.0.
    p.setCurrentProgram (7);
    p.programs[7].activeChannel = 1;
    p.setParameterValue (8, 0.4f);
    EXPECT_FLOAT_EQ (p.programs[7].values[1][8], 0.4f);
    EXPECT_FLOAT_EQ (p.programs[7].values[0][8], 1.0f);
    EXPECT_FLOAT_EQ (p.programs[0].values[1][8], 1.0f);
}

TEST (Processor, SyncIfPreparedPushesOnlyAfterPreparation)
{
    ZemplarBrosnaQXAudioProcessor p;
    // Before preparation the call pushes nothing and leaves dspSynced false; after preparation it
    // pushes again.
    p.syncDspIfPrepared();
    EXPECT_FALSE (p.dspSynced);
    p.prepareToPlay (44100.0, 256);
    p.dspSynced = false;
    p.syncDspIfPrepared();
    EXPECT_TRUE (p.dspSynced);
}

// A channel change while the model is not synced (inside a program change or a row switch)
// reaches the row and the model's stored value but starts no crossfade: the old chain keeps
// playing untouched, and the push that follows applies the new channel at once.
TEST (Processor, ChannelChangeDuringAProgramChangeStartsNoCrossfade)
{
    ZemplarBrosnaQXAudioProcessor p, driveReference, cleanReference;
    // The Clean reference switches before its preparation, so it starts on Clean with no
    // crossfade, while driveReference stays on the factory Drive channel.
    cleanReference.channelType->setValueNotifyingHost (0.0f);

    for (auto* q : { &p, &driveReference, &cleanReference })
        q->prepareToPlay (44100.0, 512);

    // Lowering dspSynced stands for being inside a program change.
    p.dspSynced = false;
    p.channelType->setValueNotifyingHost (0.0f);
    EXPECT_FLOAT_EQ (p.getProgramValue (2), 0.0f);
    EXPECT_FLOAT_EQ (p.preamp.getParameter (2), 0.0f);

    const auto in = stereoSignal (512);
    // The output matches the Drive reference exactly, so the old chain played on untouched.
    EXPECT_EQ (channelOf (runBlock (p, in), 0), channelOf (runBlock (driveReference, in), 0));
    EXPECT_FALSE (p.preamp.isCrossfadeRunning());
    EXPECT_EQ (p.preamp.getPlayingChannel(), 1);

    // The push applies Clean at once, so both channels then match the Clean reference sample for
    // sample.
    p.pushAllParametersToDsp();
    EXPECT_TRUE (p.dspSynced);
    const auto in2 = stereoSignal (512);
    const auto afterPush = runBlock (p, in2);
    const auto clean = runBlock (cleanReference, in2);
    EXPECT_EQ (channelOf (afterPush, 0), channelOf (clean, 0));
    EXPECT_EQ (channelOf (afterPush, 1), channelOf (clean, 1));
}

// Automation of the channel from Clean to Drive after preparation stores the value, raises
// the flags and starts the crossfade: the first sample is still the old chain's alone, the
// following ones mix in the new chain. A bounce, so that the new chain is prepared at that
// block's start rather than whenever the worker comes round.
TEST (Processor, ChannelAutomationStartsTheCrossfadeAndRaisesFlags)
{
    ZemplarBrosnaQXAudioProcessor p, cleanReference;

    for (auto* q : { &p, &cleanReference })
    {
        q->setNonRealtime (true);
        // Both instances are set to Clean before preparation, so both start on the Clean chain
        // with no crossfade.
        q->channelType->setValueNotifyingHost (0.0f);
        q->prepareToPlay (44100.0, 512);
    }

    clearFlags (p);
    p.channelType->setValueNotifyingHost (1.0f);
    EXPECT_FLOAT_EQ (p.getProgramValue (2), 1.0f);
    EXPECT_TRUE (p.controlsNeedRefresh);
    EXPECT_TRUE (p.presetCompareNeeded);
    EXPECT_FALSE (p.programChanged);

    const auto in = stereoSignal (512);
    const auto out = channelOf (runBlock (p, in), 0);
    const auto clean = channelOf (runBlock (cleanReference, in), 0);
    // Sample 0 must equal the Clean chain's alone, while from sample 1 on the mix must differ from
    // it by more than 1e-4.
    EXPECT_EQ (out[0], clean[0]);
    EXPECT_GT (maxDifference (out, clean, 1), 1.0e-4f);
    EXPECT_TRUE (p.preamp.isCrossfadeRunning()) << "2048 samples at 44100 Hz outlast one block of 512";
    EXPECT_EQ (p.preamp.getPlayingChannel(), 0) << "the old chain plays until the crossfade ends";
}

TEST (Processor, SwitchRowAndStateFollowWhatTheParameterShows)
{
    struct Case
    {
        float hostValue;
        bool shownOn;
    };

    // onBypass shows on from a host value of 0.5 upward, so 0.49 shows off and 0.5 shows on.
    for (const auto c : { Case { 0.3f, false }, Case { 0.5f, true }, Case { 0.49f, false }, Case { 0.8f, true } })
    {
        ZemplarBrosnaQXAudioProcessor p;
        p.prepareToPlay (48000.0, 256);
        p.setParameterValue (0, c.hostValue);

        EXPECT_EQ (p.onBypass->get(), c.shownOn) << c.hostValue;
        // The row stores exactly 0 or 1, what the switch shows, not the raw host value.
        EXPECT_EQ (p.getProgramValue (0), c.shownOn ? 1.0f : 0.0f) << c.hostValue;

        const auto state = p.buildStateXml (false);
        EXPECT_TRUE (state.toString().contains (c.shownOn ? ">true<" : ">false<")) << c.hostValue;

        // The state read back shows, and sounds, what the parameter showed (in a bounce, whose
        // first block does the push the state load asked for).
        ZemplarBrosnaQXAudioProcessor restored;
        restored.setNonRealtime (true);
        restored.prepareToPlay (48000.0, 256);
        juce::MemoryBlock block;
        p.getStateInformation (block);
        restored.setStateInformation (block.getData(), (int) block.getSize());
        EXPECT_EQ (restored.onBypass->get(), c.shownOn) << c.hostValue;
        // The restored state matches the document it was built from, so no preset counts as
        // modified.
        EXPECT_FALSE (restored.isPresetModified (&state)) << c.hostValue;

        juce::AudioBuffer<float> in (2, 256), out (2, 256);
        juce::MidiBuffer midi;
        // The comma expression writes the same sine into both channels.
        for (int i = 0; i < 256; ++i)
            in.setSample (0, i, 0.3f * std::sin (0.05f * (float) i)), in.setSample (1, i, in.getSample (0, i));
        out.makeCopyOf (in);
        restored.processBlock (out, midi);
        bool changed = false;
        for (int i = 0; i < 256; ++i)
            changed = changed || out.getSample (0, i) != in.getSample (0, i);
        // Only an effect that shows on may change the sound, and one that shows off must leave
        // every sample as it came in.
        EXPECT_EQ (changed, c.shownOn) << c.hostValue;
    }
}

// A program change tells the parameters' listeners (the host among them) of exactly the
// parameters it moved, once each, with the new value and off the thread that made it; the
// processor's own listener takes that report for nothing new, so no change starts again after
// the program's push (a re-commit of the factor would fade to silence).
TEST (Processor, ProgramChangeTellsTheHostWhatMovedFromAnotherThread)
{
    // Records each report's index, value and the thread it came from, under a lock since the
    // reports arrive off the test thread.
    struct Host : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int index, float value) override
        {
            const std::lock_guard<std::mutex> lock (mutex);
            told.push_back ({ index, value, std::this_thread::get_id() });
        }
        void parameterGestureChanged (int, bool) override {}

        struct Report
        {
            int index;
            float value;
            std::thread::id thread;
        };
        std::mutex mutex;
        std::vector<Report> told;
    } host;

    ZemplarBrosnaQXAudioProcessor p;
    WorkerRounds worker;
    p.setNonRealtime (true);
    p.prepareToPlay (44100.0, 512);
    const auto in = stereoSignal (512);
    runBlock (p, in);

    auto& slot = p.programs[5];
    // Program 5 copies program 0's row A, then changes only the channel to Clean, cleanLevel to
    // 0.8 and oversampling to its last choice, so exactly parameters 2, 3 and 9 move.
    for (int i = 0; i < 10; ++i)
        slot.values[0][i] = p.programs[0].values[0][i].load();
    slot.values[0][2] = 0.0f;
    slot.values[0][3] = 0.8f;
    slot.values[0][9] = 1.0f;

    for (auto* parameter : p.getParameters())
        parameter->addListener (&host);

    p.setCurrentProgram (5);
    // The block after the program change lets the processor hand its reports to the worker.
    runBlock (p, in);

    // Waits up to five seconds for the three expected reports, checking them under the host's
    // lock.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (5);
    for (;;)
    {
        {
            const std::lock_guard<std::mutex> lock (host.mutex);
            if (host.told.size() >= 3 || std::chrono::steady_clock::now() > end)
                break;
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    // Anything told twice would have been told by now.
    ASSERT_TRUE (worker.waitForTwo());

    for (auto* parameter : p.getParameters())
        parameter->removeListener (&host);

    ASSERT_EQ (host.told.size(), 3u);
    const int expected[] = { 2, 3, 9 };
    for (size_t k = 0; k < 3; ++k)
    {
        EXPECT_EQ (host.told[k].index, expected[k]);
        EXPECT_FLOAT_EQ (host.told[k].value, p.getParameters()[expected[k]]->getValue());
        // The reports must come from a thread other than the one that changed the program.
        EXPECT_NE (host.told[k].thread, std::this_thread::get_id());
    }

    // Three blocks later the fade is back on, oversampling index 3 is active and nothing is
    // pending, so the processor's own listener started no second change.
    for (int b = 0; b < 3; ++b)
        runBlock (p, in);
    EXPECT_EQ (p.preamp.getFadeState(), FadeState::On);
    EXPECT_EQ (p.preamp.getActiveOversamplingIndex (0), 3);
    EXPECT_FALSE (p.preamp.hasPendingWork());
}

// A host may free what listens to the parameters (its own parameter objects) as soon as the
// release returns: between a release and the next preparation the worker tells nobody, and
// what a program change moved meanwhile is told once the effect is prepared again.
TEST (Processor, TheWorkerTellsNobodyBetweenAReleaseAndTheNextPreparation)
{
    struct Host : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int index, float) override
        {
            const std::lock_guard<std::mutex> lock (mutex);
            told.push_back (index);
        }
        void parameterGestureChanged (int, bool) override {}

        std::vector<int> heard()
        {
            const std::lock_guard<std::mutex> lock (mutex);
            return told;
        }

        std::mutex mutex;
        std::vector<int> told;
    };

    ZemplarBrosnaQXAudioProcessor p;
    WorkerRounds worker;
    p.prepareToPlay (48000.0, 256);
    runBlock (p, stereoSignal (256));
    // Program 0 away from the factory values that program 1 holds.
    p.setParameterValue (1, 0.7f);
    p.setParameterValue (3, 0.8f);

    Host host;
    for (auto* parameter : p.getParameters())
        parameter->addListener (&host);

    // The program changes after the release, while nothing is prepared.
    p.releaseResources();
    p.setCurrentProgram (1);
    // The worker round twice since: it would have told the host by now.
    ASSERT_TRUE (worker.waitForTwo());
    const auto whileReleased = host.heard();

    p.prepareToPlay (48000.0, 256);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (5);
    // Waits up to five seconds after the new preparation for the two reports the release held
    // back.
    while (host.heard().size() < 2 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    const auto afterPreparing = host.heard();

    for (auto* parameter : p.getParameters())
        parameter->removeListener (&host);

    EXPECT_TRUE (whileReleased.empty()) << whileReleased.size() << " reports while released";
    // Both held-back reports arrive once the effect is prepared again, in index order and once
    // each.
    EXPECT_EQ (afterPreparing, (std::vector<int> { 1, 3 }));
}

// A state, preset or program-state load tells the parameters' listeners of every parameter it
// moved, with the value each now holds, before it returns. An LV2 host learns a value only
// from what a block outputs, so a report still waiting for the worker would miss the blocks
// the host runs right after the load and leave its view at the old values.
TEST (Processor, DocumentLoadsTellTheHostWhatMovedBeforeTheyReturn)
{
    struct Host : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int index, float value) override
        {
            const std::lock_guard<std::mutex> lock (mutex);
            told.push_back ({ index, value });
        }
        void parameterGestureChanged (int, bool) override {}

        std::mutex mutex;
        std::vector<std::pair<int, float>> told;
    };

    // Off, louder, the Clean channel, its level up, at 2x; the rest at the factory values.
    ZemplarBrosnaQXAudioProcessor source;
    // For oversampling, 1/3 is the second of its four choices.
    const std::pair<int, float> moved[] = { { 0, 0.0f }, { 1, 0.7f }, { 2, 0.0f }, { 3, 0.8f }, { 9, 1.0f / 3.0f } };
    for (const auto& [index, value] : moved)
        source.setParameterValue (index, value);

    juce::MemoryBlock state, programState;
    source.getStateInformation (state);
    source.getCurrentProgramStateInformation (programState);
    // The form built with true is the preset document, loaded through loadStateXml, which must
    // return 1.
    const auto preset = std::make_unique<juce::XmlElement> (source.buildStateXml (true));

    const struct
    {
        const char* what;
        std::function<void (ZemplarBrosnaQXAudioProcessor&)> load;
    } loads[] = {
        { "state", [&] (auto& p) { p.setStateInformation (state.getData(), (int) state.getSize()); } },
        { "preset", [&] (auto& p) { EXPECT_EQ (p.loadStateXml (preset.get(), true), 1); } },
        { "program state", [&] (auto& p) { p.setCurrentProgramStateInformation (programState.getData(), (int) programState.getSize()); } },
    };

    for (const auto& c : loads)
    {
        SCOPED_TRACE (c.what);
        ZemplarBrosnaQXAudioProcessor p;
        p.prepareToPlay (48000.0, 256);
        runBlock (p, stereoSignal (256));

        Host host;
        for (auto* parameter : p.getParameters())
            parameter->addListener (&host);

        c.load (p);

        // The reports are copied as soon as the load returns, with no waiting, so only reports
        // made before it returned are seen.
        std::vector<std::pair<int, float>> told;
        {
            const std::lock_guard<std::mutex> lock (host.mutex);
            told = host.told;
        }

        for (auto* parameter : p.getParameters())
            parameter->removeListener (&host);

        // Exactly the five moved parameters are reported, in index order, each with the value it
        // now holds.
        ASSERT_EQ (told.size(), std::size (moved));
        for (size_t k = 0; k < told.size(); ++k)
        {
            EXPECT_EQ (told[k].first, moved[k].first);
            EXPECT_NEAR (told[k].second, moved[k].second, 1.0e-5f) << moved[k].first;
            EXPECT_FLOAT_EQ (told[k].second, p.getParameters()[moved[k].first]->getValue());
        }
    }
}
