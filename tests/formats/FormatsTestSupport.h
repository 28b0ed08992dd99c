#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <string>
#include <vector>

#include <sys/types.h>

namespace FormatsTest
{
// The test program's temporary home (HOME), and a fresh folder of a test's own inside it.
juce::File home();
juce::File freshFolder (const juce::String& name);

// A program started with its output in a file, in a process group of its own; the group is
// stopped when the object goes, whatever path the test takes, and the program is killed with the
// thread that started it if the test itself is killed.
class Process
{
public:
    // withInput: the program reads its standard input from a pipe that send() writes to.
    Process (const std::vector<std::string>& arguments, const juce::File& outputFile, bool withInput = false);
    ~Process();

    Process (const Process&) = delete;
    Process& operator= (const Process&) = delete;

    bool started() const { return pid > 0; }
    bool send (const std::string& text) const;
    void signal (int number) const;
    // Waits up to the time given; the exit status (as waitpid gives it), or -1 if still running.
    int waitForExit (int milliseconds);
    bool isRunning();

private:
    pid_t pid = -1;
    int input = -1;
    bool reaped = false;
};

struct CommandResult
{
    int exitCode = -1;
    juce::String output;
};

// Runs a command to its end (killed after the time limit) and gives its output.
CommandResult run (const juce::StringArray& arguments, int timeoutMs = 60000);

// A parameter as `zbqx-host describe` reports it for the AAX library.
struct DescribedParameter
{
    juce::String id;
    juce::String name;
    double normalisedDefault = 0.0;
    int steps = 0;
    bool discrete = false;
};
std::vector<DescribedParameter> describeParameters();

// Plucked tones on both channels, alike on every run.
juce::AudioBuffer<float> testSignal (int numSamples, double sampleRate);

// Processes the whole buffer in blocks of the size given, in place.
void processInBlocks (juce::AudioPluginInstance& instance, juce::AudioBuffer<float>& audio, int blockSize);

// The largest difference of two buffers of the same shape.
float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b);

bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate);
juce::AudioBuffer<float> readWav (const juce::File& file);
} // namespace FormatsTest
