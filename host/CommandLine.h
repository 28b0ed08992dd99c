#pragma once

#include "EffectInstance.h"
#include "PluginHost.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

// What the host commands share: exit codes, the one-line failure, the option values that more
// than one command takes, and applying a project's state and settings to a new instance.
namespace CommandLine
{
constexpr int exitFailure = 1;
constexpr int exitUsage = 2;

using Settings = std::vector<std::pair<std::string, double>>;

// The chunk in which the framework carries the effect's state document.
constexpr AAX_CTypeID frameworkChunk = ('j' << 24) | ('u' << 16) | ('c' << 8) | 'e';

// Prints "zbqx-host: error: message" and returns the exit code.
int fail (std::ostream& err, const std::string& message, int code = exitFailure);

// A whole, finite number.
bool parseNumber (const std::string& text, double& value);

// Whether args[i] is one of the options known, each of which takes the value after it, and that
// value is there; false with a reason ("unknown option" wherever the option stands).
bool checkOption (const std::vector<std::string>& args, size_t i, const std::set<std::string>& known,
                  std::string& error);

// "ID=value" with a value from 0 to 1, added to settings; false with a reason.
bool parseSetting (const std::string& text, Settings& settings, std::string& error);

// A path the user gave, as the system resolves it: the working directory and the string as
// typed, so that ".." after a linked folder leads where it leads for every other command (the
// framework's File would fold it away as text).
juce::File userFile (const std::string& path);

// Whether the effect takes the framework chunk among these, as a host can learn it: on an
// instance of its own, made from the host at this rate and channel count and gone again before
// the call returns. 0 when it does (or there is none), else the exit code with a reason naming
// the chunk.
int checkState (PluginHost& host, double sampleRate, int numChannels, const std::vector<ChunkData>& chunks,
                std::string& error);

// Restores the chunks, then sets the values. 0 when all took, else the exit code with a reason
// (an unknown parameter ID is a usage error).
int apply (EffectInstance& instance, const std::vector<ChunkData>& chunks, const Settings& settings,
           std::string& error);
}
