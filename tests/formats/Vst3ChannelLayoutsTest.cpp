// The VST3 bundle's channel layouts in JUCE's hosting: a mono input, on a mono or a stereo
// track, runs the amp's mono path, bit for bit as the host stand-in renders a mono file.
#include "FormatsTestSupport.h"

#include <gtest/gtest.h>

#include <ostream>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 480;

using Set = juce::AudioChannelSet;

struct LayoutCase
{
    const char* name;
    Set in, out;
    bool accepted;
};

const LayoutCase layoutCases[] = {
    { "MonoToMono", Set::mono(), Set::mono(), true },
    { "MonoToStereo", Set::mono(), Set::stereo(), true },
    { "StereoToStereo", Set::stereo(), Set::stereo(), true },
    { "StereoToMono", Set::stereo(), Set::mono(), false },
};

void PrintTo (const LayoutCase& layoutCase, std::ostream* out) { *out << layoutCase.name; }

std::unique_ptr<juce::AudioPluginInstance> loadVst3()
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, ZBQX_VST3_BUNDLE);

    if (found.size() != 1)
        return nullptr;

    juce::String error;
    return format.createInstanceFromDescription (*found[0], sampleRate, blockSize, error);
}

// The first channel of the plucks, as a guitar gives them.
juce::AudioBuffer<float> guitar (int numSamples)
{
    const auto both = FormatsTest::testSignal (numSamples, sampleRate);
    juce::AudioBuffer<float> one (1, numSamples);
    one.copyFrom (0, 0, both, 0, 0, numSamples);
    return one;
}

class Vst3Layout : public testing::TestWithParam<LayoutCase> {};
} // namespace

TEST_P (Vst3Layout, IsAcceptedAsTheTableSaysAndHeardAsTheHostStandInRendersIt)
{
    const auto& layoutCase = GetParam();
    auto instance = loadVst3();
    ASSERT_NE (instance, nullptr) << "VST3 bundle not found";

    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (layoutCase.in);
    layout.outputBuses.add (layoutCase.out);
    ASSERT_EQ (instance->setBusesLayout (layout), layoutCase.accepted);

    if (! layoutCase.accepted)
        return;

    EXPECT_EQ (instance->getMainBusNumInputChannels(), layoutCase.in.size());
    EXPECT_EQ (instance->getMainBusNumOutputChannels(), layoutCase.out.size());

    const auto folder = FormatsTest::freshFolder (juce::String ("vst3-layout-") + layoutCase.name);
    const auto input = layoutCase.in == Set::mono() ? guitar ((int) sampleRate)
                                                     : FormatsTest::testSignal ((int) sampleRate, sampleRate);
    ASSERT_TRUE (FormatsTest::writeWav (folder.getChildFile ("in.wav"), input, sampleRate));

    // Offline, as the host stand-in renders; a stereo output starts with noise in its second
    // channel, which the plug-in must replace.
    instance->setNonRealtime (true);
    instance->prepareToPlay (sampleRate, blockSize);
    juce::AudioBuffer<float> output (juce::jmax (layoutCase.in.size(), layoutCase.out.size()), input.getNumSamples());
    juce::Random noise (7);

    for (int ch = 0; ch < output.getNumChannels(); ++ch)
        for (int i = 0; i < output.getNumSamples(); ++i)
            output.setSample (ch, i, ch < input.getNumChannels() ? input.getSample (ch, i) : noise.nextFloat() - 0.5f);

    FormatsTest::processInBlocks (*instance, output, blockSize);

    const auto render = FormatsTest::hostRender (folder.getChildFile ("in.wav"), folder.getChildFile ("out.wav"), {}, blockSize);
    ASSERT_EQ (render.command.exitCode, 0) << render.command.output;
    const auto& expected = render.audio;
    ASSERT_EQ (expected.getNumChannels(), input.getNumChannels());
    ASSERT_EQ (expected.getNumSamples(), output.getNumSamples());

    // The amp is heard, and every output channel is the host stand-in's render of its input:
    // the mono render on both sides of a stereo track.
    EXPECT_GT (FormatsTest::largestDifference (output, input), 0.1f);

    for (int ch = 0; ch < layoutCase.out.size(); ++ch)
    {
        SCOPED_TRACE (ch);
        const auto source = juce::jmin (ch, expected.getNumChannels() - 1);
        juce::AudioBuffer<float> heard (output.getArrayOfWritePointers() + ch, 1, output.getNumSamples());
        juce::AudioBuffer<float> rendered (const_cast<float**> (expected.getArrayOfReadPointers()) + source, 1,
                                           expected.getNumSamples());
        EXPECT_EQ (FormatsTest::largestDifference (heard, rendered), 0.0f);
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, Vst3Layout, testing::ValuesIn (layoutCases),
                          [] (const auto& info) { return std::string (info.param.name); });
