#include "FormatsTestSupport.h"

#include <csignal>
#include <cstdlib>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace FormatsTest
{
juce::File home()
{
    return juce::File (juce::String::fromUTF8 (std::getenv ("HOME")));
}

juce::File freshFolder (const juce::String& name)
{
    auto folder = home().getChildFile ("tests").getChildFile (name);
    folder.deleteRecursively();
    folder.createDirectory();
    return folder;
}

Process::Process (const std::vector<std::string>& arguments, const juce::File& outputFile)
{
    std::vector<char*> argv;

    for (const auto& a : arguments)
        argv.push_back (const_cast<char*> (a.c_str()));

    argv.push_back (nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, 1, outputFile.getFullPathName().toRawUTF8(),
                                      O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2 (&actions, 1, 2);

    posix_spawnattr_t attributes;
    posix_spawnattr_init (&attributes);
    posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup (&attributes, 0);

    if (posix_spawn (&pid, argv[0], &actions, &attributes, argv.data(), environ) != 0)
        pid = -1;

    posix_spawnattr_destroy (&attributes);
    posix_spawn_file_actions_destroy (&actions);
}

Process::~Process()
{
    if (pid <= 0 || reaped)
        return;

    ::kill (-pid, SIGTERM);

    if (waitForExit (5000) == -1)
    {
        ::kill (-pid, SIGKILL);
        waitForExit (5000);
    }
}

void Process::signal (int number) const
{
    if (pid > 0 && ! reaped)
        ::kill (pid, number);
}

int Process::waitForExit (int milliseconds)
{
    if (pid <= 0)
        return -1;

    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

    for (;;)
    {
        int status = 0;

        if (::waitpid (pid, &status, WNOHANG) == pid)
        {
            reaped = true;
            // Whatever the program left running in its group goes with it.
            ::kill (-pid, SIGKILL);
            return status;
        }

        if (juce::Time::getMillisecondCounter() >= end)
            return -1;

        juce::Thread::sleep (20);
    }
}

bool Process::isRunning()
{
    return pid > 0 && ! reaped && waitForExit (0) == -1;
}

CommandResult run (const juce::StringArray& arguments, int timeoutMs)
{
    static int counter = 0;
    const auto output = home().getChildFile ("command-" + juce::String (++counter) + ".log");
    std::vector<std::string> args;

    for (const auto& a : arguments)
        args.push_back (a.toStdString());

    CommandResult result;
    Process process (args, output);
    const auto status = process.waitForExit (timeoutMs);

    if (status != -1 && WIFEXITED (status))
        result.exitCode = WEXITSTATUS (status);

    result.output = output.loadFileAsString();
    output.deleteFile();
    return result;
}

std::vector<DescribedParameter> describeParameters()
{
    const auto result = run ({ ZBQX_HOST_PATH, "describe", ZBQX_PLUGIN_PATH });
    const auto json = juce::JSON::parse (result.output);
    std::vector<DescribedParameter> parameters;

    if (auto* list = json["effects"][0]["parameters"].getArray())
        for (const auto& p : *list)
            parameters.push_back ({ p["id"].toString(), p["name"].toString(), (double) p["default"],
                                    (int) p["steps"], p["type"].toString() == "discrete" });

    return parameters;
}

juce::AudioBuffer<float> testSignal (int numSamples, double sampleRate)
{
    juce::AudioBuffer<float> audio (2, numSamples);
    const double notes[] = { 110.0, 146.83, 196.0, 246.94 };
    const int noteLength = (int) (sampleRate * 0.25);

    for (int i = 0; i < numSamples; ++i)
    {
        const auto note = notes[(i / noteLength) % 4];
        const auto t = (double) (i % noteLength) / sampleRate;
        const auto envelope = std::exp (-6.0 * t);
        const auto value = 0.5 * envelope * (std::sin (juce::MathConstants<double>::twoPi * note * t)
                                             + 0.3 * std::sin (juce::MathConstants<double>::twoPi * 2.0 * note * t));
        audio.setSample (0, i, (float) value);
        audio.setSample (1, i, (float) (0.8 * value));
    }

    return audio;
}

void processInBlocks (juce::AudioPluginInstance& instance, juce::AudioBuffer<float>& audio, int blockSize)
{
    juce::MidiBuffer midi;

    for (int start = 0; start < audio.getNumSamples(); start += blockSize)
    {
        const auto n = juce::jmin (blockSize, audio.getNumSamples() - start);
        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), audio.getNumChannels(), start, n);
        instance.processBlock (block, midi);
    }
}

float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    float largest = 0.0f;

    for (int ch = 0; ch < juce::jmin (a.getNumChannels(), b.getNumChannels()); ++ch)
        for (int i = 0; i < juce::jmin (a.getNumSamples(), b.getNumSamples()); ++i)
            largest = juce::jmax (largest, std::abs (a.getSample (ch, i) - b.getSample (ch, i)));

    return largest;
}

bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate)
{
    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), sampleRate, (unsigned int) audio.getNumChannels(), 32, {}, 0));
    return writer != nullptr && writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

juce::AudioBuffer<float> readWav (const juce::File& file)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));

    if (reader == nullptr)
        return {};

    juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&audio, 0, (int) reader->lengthInSamples, 0, true, true);
    return audio;
}
} // namespace FormatsTest
