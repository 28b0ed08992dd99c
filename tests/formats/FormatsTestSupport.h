#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <jack/jack.h>

#include <functional>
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

// Waits, up to a bound, for what the condition tells.
bool waitFor (const std::function<bool()>& condition, int milliseconds);

// A JACK client of a test's own on the test's private server, never starting one; attempts
// before the server is up are expected, so the library's messages are silenced. Its owner
// registers ports, then activates it with its process callback, and declares it as its last
// member: it deactivates before the members the callback uses go.
class JackClient
{
public:
    JackClient (const char* name, const juce::String& server);
    ~JackClient();

    JackClient (const JackClient&) = delete;
    JackClient& operator= (const JackClient&) = delete;

    bool isOpen() const { return client != nullptr; }
    bool ready() const { return isOpen() && activated; }
    double sampleRate() const;
    jack_port_t* addPort (const juce::String& name, bool output);
    void activate (JackProcessCallback process, void* owner);
    bool hasPort (const juce::String& name) const;
    // A connection made already counts as made.
    bool connect (const juce::String& from, const juce::String& to) const;

private:
    jack_client_t* client = nullptr;
    bool activated = false;
};

struct CommandResult
{
    int exitCode = -1;
    juce::String output;
};

// Runs a command to its end (killed after the time limit) and gives its output.
CommandResult run (const juce::StringArray& arguments, int timeoutMs = 60000);

// `zbqx-host render` of a file through the AAX library, offline: with settings made before
// processing (as `--set` takes them) and a block size (0: the host's own). Its exit code and
// output, and what it wrote.
struct HostRender
{
    CommandResult command;
    juce::AudioBuffer<float> audio;
};
HostRender hostRender (const juce::File& in, const juce::File& out, const juce::StringArray& settings = {}, int blockSize = 0);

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
