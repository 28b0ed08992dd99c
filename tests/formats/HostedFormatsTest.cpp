// The LV2 and VST3 bundles in JUCE's own hosting, as a DAW built on it loads them.
#include "FormatsTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <set>
#include <thread>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

struct Loaded
{
    std::unique_ptr<juce::AudioPluginFormat> format;
    juce::PluginDescription description;
};

Loaded scan (const juce::String& formatName)
{
    Loaded loaded;
    juce::OwnedArray<juce::PluginDescription> found;

    if (formatName == "VST3")
    {
        loaded.format = std::make_unique<juce::VST3PluginFormat>();
        loaded.format->findAllTypesForFile (found, ZBQX_VST3_BUNDLE);
    }
    else
    {
        // JUCE's LV2 world also holds every plug-in of the system LV2 path (a guitarist has
        // dozens): the build's bundle joins it, and ours is the one with our URI.
        loaded.format = std::make_unique<juce::LV2PluginFormat>();
        const juce::FileSearchPath path (juce::File (ZBQX_LV2_BUNDLE).getParentDirectory().getFullPathName());
        loaded.format->searchPathsForPlugins (path, true, false);
        loaded.format->findAllTypesForFile (found, ZBQX_LV2_URI);
    }

    if (found.size() == 1)
        loaded.description = *found[0];

    return loaded;
}

std::unique_ptr<juce::AudioPluginInstance> instantiate (const Loaded& loaded)
{
    juce::String error;
    auto instance = loaded.format->createInstanceFromDescription (loaded.description, sampleRate, blockSize, error);

    if (instance != nullptr)
        instance->prepareToPlay (sampleRate, blockSize);

    return instance;
}

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, const juce::String& name)
{
    for (auto* p : instance.getParameters())
        if (p->getName (64) == name)
            return p;

    return nullptr;
}

// A parameter's value as the host sees it; not a number when the host has no such parameter.
float valueOf (juce::AudioPluginInstance& instance, const juce::String& name)
{
    auto* parameter = findParameter (instance, name);
    return parameter != nullptr ? parameter->getValue() : std::nanf ("");
}

// Values every processor parameter is set to, each away from its factory value.
const struct { const char* name; float value; } changedValues[] = {
    { "onBypass", 0.0f }, { "inputVol", 0.8f }, { "channelType", 0.0f }, { "cleanLevel", 0.75f },
    { "driveGain", 0.6f }, { "driveLow", 0.25f }, { "driveHigh", 0.9f }, { "driveLevel", 0.5f },
    { "dryWet", 0.4f }, { "oversampling", 2.0f / 3.0f },
};

// Runs the message loop for a while, so that what the hosting hands over there arrives.
void pumpMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// The program a VST3 plug-in itself holds, as its own document in its state says; -1 when the
// state says none. Reading the state also hands the plug-in what the host still holds for it.
int programInVst3State (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock state, component;
    instance.getStateInformation (state);
    const auto host = juce::AudioPluginInstance::getXmlFromBinary (state.getData(), (int) state.getSize());
    const auto* componentState = host != nullptr ? host->getChildByName ("IComponent") : nullptr;

    if (componentState == nullptr || ! component.fromBase64Encoding (componentState->getAllSubText()))
        return -1;

    const auto document = juce::AudioPluginInstance::getXmlFromBinary (component.getData(), (int) component.getSize());
    std::function<int (const juce::XmlElement&)> find = [&] (const juce::XmlElement& e)
    {
        if (e.hasAttribute ("activePreset"))
            return e.getIntAttribute ("activePreset");

        for (auto* child : e.getChildIterator())
            if (const auto program = find (*child); program >= 0)
                return program;

        return -1;
    };

    return document != nullptr ? find (*document) : -1;
}

// A few blocks and the message loop: an LV2 plug-in tells its host the values it holds from
// its output port, while it runs.
void settle (juce::AudioPluginInstance& instance)
{
    auto audio = FormatsTest::testSignal (blockSize * 4, sampleRate);
    FormatsTest::processInBlocks (instance, audio, blockSize);
    pumpMessages (200);
}

class HostedFormat : public testing::TestWithParam<const char*>
{
protected:
    void SetUp() override
    {
        loaded = scan (GetParam());
        ASSERT_EQ (loaded.description.name, "Zemplar Brosna QX") << GetParam() << " bundle not found";
    }

    Loaded loaded;
};
} // namespace

TEST_P (HostedFormat, ScansAndInstantiatesWithTheProcessorsParametersAndPrograms)
{
    EXPECT_EQ (loaded.description.manufacturerName, "Tovrik");
    EXPECT_EQ (loaded.description.numInputChannels, 2);
    EXPECT_EQ (loaded.description.numOutputChannels, 2);
    EXPECT_FALSE (loaded.description.isInstrument);

    auto instance = instantiate (loaded);
    ASSERT_NE (instance, nullptr);

    for (const auto& p : FormatsTest::describeParameters())
    {
        if (p.id == "MasterBypassID")
            continue;

        SCOPED_TRACE (p.name);
        auto* parameter = findParameter (*instance, p.name);
        ASSERT_NE (parameter, nullptr);
        EXPECT_NEAR (parameter->getDefaultValue(), p.normalisedDefault, 1.0e-5);
        EXPECT_NEAR (parameter->getValue(), p.normalisedDefault, 1.0e-5);
    }

    ASSERT_EQ (instance->getNumPrograms(), 12);
    std::set<juce::String> names, expectedNames;

    for (int i = 0; i < 12; ++i)
    {
        names.insert (instance->getProgramName (i));
        expectedNames.insert (juce::String::formatted ("%02d Sunny Sky", i + 1));
    }

    EXPECT_EQ (names, expectedNames);
}

TEST_P (HostedFormat, SoundsAsTheHostStandInRendersTheSameInput)
{
    auto instance = instantiate (loaded);
    ASSERT_NE (instance, nullptr);

    const auto folder = FormatsTest::freshFolder (juce::String ("render-") + GetParam());
    const auto input = FormatsTest::testSignal ((int) sampleRate, sampleRate);
    ASSERT_TRUE (FormatsTest::writeWav (folder.getChildFile ("in.wav"), input, sampleRate));

    // Offline, as the host stand-in renders.
    instance->setNonRealtime (true);
    instance->prepareToPlay (sampleRate, blockSize);
    auto output = input;
    FormatsTest::processInBlocks (*instance, output, blockSize);

    const auto render = FormatsTest::hostRender (folder.getChildFile ("in.wav"), folder.getChildFile ("out.wav"), {}, blockSize);
    ASSERT_EQ (render.command.exitCode, 0) << render.command.output;
    const auto& expected = render.audio;
    ASSERT_EQ (expected.getNumSamples(), output.getNumSamples());

    // The amp is heard (the drive channel changes the plucks far beyond a rounding), and it is
    // the same amp as in the AAX library.
    EXPECT_GT (FormatsTest::largestDifference (output, input), 0.1f);
    EXPECT_EQ (FormatsTest::largestDifference (output, expected), 0.0f);
}

TEST_P (HostedFormat, TakesEveryParameterAndTheProgramFromTheAudioThread)
{
    auto instance = instantiate (loaded);
    ASSERT_NE (instance, nullptr);

    std::vector<juce::AudioProcessorParameter*> parameters;

    for (const auto& changed : changedValues)
    {
        parameters.push_back (findParameter (*instance, changed.name));
        ASSERT_NE (parameters.back(), nullptr) << changed.name;
    }

    const auto input = FormatsTest::testSignal (blockSize * 4, sampleRate);
    const bool vst3 = juce::String (GetParam()) == "VST3";
    std::atomic<bool> done { false }, programSent { false }, programTaken { false };

    // The audio thread changes the program first, then every parameter, and plays blocks
    // between the changes, as a host's automation does.
    std::thread audioThread ([&]
    {
        // Blocks come at the pace of a real device.
        const auto play = [&]
        {
            auto audio = input;
            FormatsTest::processInBlocks (*instance, audio, blockSize);
            juce::Thread::sleep ((int) (1000.0 * audio.getNumSamples() / sampleRate));
        };

        instance->setCurrentProgram (6);
        play();

        // JUCE's VST3 client takes a program change from the host on the message thread: the
        // changes that follow wait until the plug-in holds the program (a busy message thread
        // is late), as they would follow a user's choice of program.
        if (vst3)
        {
            programSent = true;

            for (int i = 0; i < 200 && ! programTaken; ++i)
                play();
        }

        for (size_t i = 0; i < parameters.size(); ++i)
        {
            parameters[i]->setValue (changedValues[i].value);
            play();
        }

        done = true;
    });

    while (! done)
    {
        pumpMessages (10);

        if (programSent && ! programTaken && programInVst3State (*instance) == 6)
            programTaken = true;
    }

    audioThread.join();
    pumpMessages (200);

    if (vst3)
    {
        EXPECT_TRUE (programTaken) << "the plug-in did not take the program";
    }

    // What the plug-in itself keeps: its state, given to a fresh instance.
    juce::MemoryBlock state;
    instance->getStateInformation (state);
    auto restored = instantiate (loaded);
    ASSERT_NE (restored, nullptr);
    restored->setStateInformation (state.getData(), (int) state.getSize());
    settle (*restored);

    // A VST3 host reads the program back from the plug-in; an LV2 host only knows the preset it
    // loaded last.
    if (juce::String (GetParam()) == "VST3")
    {
        EXPECT_EQ (restored->getCurrentProgram(), 6);
    }

    for (const auto& changed : changedValues)
    {
        SCOPED_TRACE (changed.name);
        EXPECT_NEAR (valueOf (*restored, changed.name), changed.value, 1.0e-4);
    }
}

TEST_P (HostedFormat, StateRoundTripsToTheSameSound)
{
    auto instance = instantiate (loaded);
    ASSERT_NE (instance, nullptr);

    // Set as a user would, away from the factory program, on the Clean channel at 2x.
    instance->setCurrentProgram (3);
    auto played = FormatsTest::testSignal (blockSize * 4, sampleRate);
    FormatsTest::processInBlocks (*instance, played, blockSize);
    pumpMessages (200);

    for (const auto& [name, value] : { std::pair { "channelType", 0.0f }, { "cleanLevel", 0.8f },
                                       { "inputVol", 0.7f }, { "oversampling", 1.0f / 3.0f } })
    {
        auto* parameter = findParameter (*instance, name);
        ASSERT_NE (parameter, nullptr) << name;
        parameter->setValueNotifyingHost (value);
    }

    // The formats hand a host's changes to the plug-in with the next block.
    played = FormatsTest::testSignal (blockSize * 4, sampleRate);
    FormatsTest::processInBlocks (*instance, played, blockSize);
    pumpMessages (200);

    juce::MemoryBlock state;
    instance->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);

    auto restored = instantiate (loaded);
    ASSERT_NE (restored, nullptr);
    restored->setStateInformation (state.getData(), (int) state.getSize());
    settle (*restored);

    if (juce::String (GetParam()) == "VST3")
    {
        EXPECT_EQ (restored->getCurrentProgram(), 3);
    }

    EXPECT_NEAR (valueOf (*restored, "cleanLevel"), 0.8f, 1.0e-4);
    EXPECT_NEAR (valueOf (*restored, "oversampling"), 1.0f / 3.0f, 1.0e-4);

    // Both from a fresh start, the same input: the same bits, and not the factory sound.
    const auto input = FormatsTest::testSignal ((int) sampleRate / 2, sampleRate);
    auto fresh = instantiate (loaded);
    ASSERT_NE (fresh, nullptr);
    juce::AudioBuffer<float> outputs[3] = { input, input, input };
    juce::AudioPluginInstance* instances[3] = { instance.get(), restored.get(), fresh.get() };

    for (int i = 0; i < 3; ++i)
    {
        instances[i]->setNonRealtime (true);
        instances[i]->releaseResources();
        instances[i]->prepareToPlay (sampleRate, blockSize);
        FormatsTest::processInBlocks (*instances[i], outputs[i], blockSize);
    }

    EXPECT_EQ (FormatsTest::largestDifference (outputs[0], outputs[1]), 0.0f);
    EXPECT_GT (FormatsTest::largestDifference (outputs[1], outputs[2]), 0.01f);
}

TEST_P (HostedFormat, OpensTheEditorAtItsSavedSize)
{
    if (juce::String (GetParam()) == "LV2" && ZBQX_LV2_HAS_UI == 0)
        GTEST_SKIP() << "the LV2 bundle is built without its UI";

    // The design size and one and a half times it.
    const struct { int width, height; } sizes[] = { { 650, 530 }, { 975, 795 } };

    for (const auto& size : sizes)
    {
        SCOPED_TRACE (size.width);
        // The editor's own settings file, as it keeps it under the user's documents.
        const auto settings = FormatsTest::home().getChildFile ("Documents/Tovrik/Settings/ZemplarBrosnaQX.setting");
        ASSERT_TRUE (settings.getParentDirectory().createDirectory());
        ASSERT_TRUE (settings.replaceWithText ("<Settings><PluginProperties defaultWidth=\"" + juce::String (size.width)
                                               + "\" defaultHeight=\"" + juce::String (size.height) + "\"/></Settings>"));

        auto instance = instantiate (loaded);
        ASSERT_NE (instance, nullptr);
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);

        editor->setOpaque (true);
        editor->addToDesktop (0);
        editor->setVisible (true);
        pumpMessages (500);

        // The VST3 window sizes a scaled editor through the format's own rounding: a pixel.
        EXPECT_NEAR (editor->getWidth(), size.width, size.width == 650 ? 0 : 1);
        EXPECT_NEAR (editor->getHeight(), size.height, size.height == 530 ? 0 : 1);

        editor->removeFromDesktop();
        editor = nullptr;
        pumpMessages (100);
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedFormat, testing::Values ("VST3", "LV2"),
                          [] (const auto& info) { return std::string (info.param); });
