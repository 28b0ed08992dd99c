#pragma once

#include "EffectInstance.h"
#include "PluginHost.h"
#include "VirtualDisplay.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Shared by the end-to-end suites: where the built library and host command are, a private
// home folder for everything the plug-in touches, and small signal and render helpers.
namespace e2e
{
const std::string& pluginPath();
const std::string& hostPath();

// A folder of the test run's own (HOME points at it for the whole run).
juce::File scratchFolder();

// The effect's parameter identifiers in processor order, then the master bypass.
const std::vector<std::string>& expectedParameterIds();

// A guitar-like test signal: decaying plucked partials, deterministic.
juce::AudioBuffer<float> testSignal (int numChannels, int numSamples, double sampleRate);

// The index of the first sample that is not finite, in any channel; -1 when there is none.
int firstNonFinite (const juce::AudioBuffer<float>& buffer);

// Processes the whole buffer in blocks of the given size.
juce::AudioBuffer<float> render (EffectInstance& instance, const juce::AudioBuffer<float>& input, int blockSize);

// A loaded library with one instance, released and unloaded in the right order.
struct LoadedEffect
{
    LoadedEffect (double sampleRate = 48000.0, int numChannels = 2);
    ~LoadedEffect();

    PluginHost host;
    std::unique_ptr<EffectInstance> instance;
};

// What a command printed and how it ended; exit code -1 when it did not exit by itself.
struct CommandResult
{
    int exitCode = -1;
    std::string out, err;
    bool timedOut = false;
};

// Time a command may take before it counts as hung: the slowest takes a few seconds under
// the sanitizers; a test's own limit (tests/CMakeLists.txt) leaves room for several.
constexpr std::chrono::seconds commandTimeLimit { 60 };

// A word quoted for the shell.
std::string quoted (const std::string& text);

// A PNG file as an image; an invalid image when it cannot be read.
juce::Image loadPng (const juce::File& file);

// How many distinct colours a coarse grid of the image shows: a blank window shows one.
size_t distinctColours (const juce::Image& image);

// A virtual X display of the test's own, run in a fresh folder under the scratch folder; null,
// and the test fails, when none comes up.
std::unique_ptr<VirtualDisplay> startDisplay();

// This process's environment for a child; DISPLAY names the display when there is one, and
// none (not one inherited from a desktop session) when there is none.
std::vector<std::string> childEnvironment (const VirtualDisplay* display);

// Runs a shell command with the arguments quoted after it; with onDisplay, on a virtual display
// that is started for it and stopped when it ends. A command still running at the limit is
// killed together with everything it started, and the test fails naming it.
CommandResult runCommand (std::string command, const std::vector<std::string>& args,
                          std::chrono::seconds limit = commandTimeLimit, bool onDisplay = false);

// Runs the host command.
CommandResult runHost (const std::vector<std::string>& args, std::chrono::seconds limit = commandTimeLimit);

// The same on a virtual X display of its own (for the gui command).
CommandResult runHostOnDisplay (const std::vector<std::string>& args, std::chrono::seconds limit = commandTimeLimit);

// The same with the working directory in a folder and the host's path after a wrapper: words
// of the shell that start it (a limit), or nothing.
CommandResult runHostIn (const juce::File& folder, const std::string& wrapper, const std::vector<std::string>& args,
                         bool onDisplay = false);

// The chunk of an instance's saved state with this identifier; fails the test when absent.
ChunkData chunkWithId (const std::vector<ChunkData>& chunks, AAX_CTypeID id);

// The values a controls chunk carries, record by record (reading stops at a record that
// does not fit).
std::map<std::string, double> controlsValues (const ChunkData& chunk);

constexpr AAX_CTypeID elck = 0x656C636B;
constexpr AAX_CTypeID juceChunk = 0x6A756365;
}
