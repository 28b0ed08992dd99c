#include "HostCommand.h"

#include "CommandLine.h"
#include "AtomicFile.h"
#include "DescriptionJson.h"
#include "FileReading.h"
#include "GuiCommand.h"
#include "PluginHost.h"
#include "StateFile.h"
#include "TemporaryFiles.h"
#include "WavFile.h"
#include "WavReader.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <utility>

namespace
{
using CommandLine::exitFailure;
using CommandLine::exitUsage;
using CommandLine::fail;
using CommandLine::parseNumber;
constexpr int defaultBlockSize = 512;
constexpr int maxBlockSize = 1 << 16;
constexpr double minRate = 1000.0;
constexpr double maxRate = 768000.0;

// Each command's synopsis; a continuation line is indented to stand under its options.
const char* const describeSynopsis = "zbqx-host describe PLUGIN";
const char* const renderSynopsis =
    "zbqx-host render PLUGIN --in IN.wav --out OUT.wav [--rate HZ] [--block N]\n"
    "                        [--set ID=normalised]... [--set-at SAMPLE:ID=normalised]...\n"
    "                        [--state-in F] [--state-out F]";
const char* const guiSynopsis =
    "zbqx-host gui PLUGIN [--scale S] [--set ID=normalised]... [--state-in F] [--about]\n"
    "                     [--screenshot F.png]";

std::string usageOf (std::initializer_list<const char*> synopses)
{
    std::string text;

    for (const auto* synopsis : synopses)
        text += (text.empty() ? "usage: " : "\n       ") + std::string (synopsis);

    return text;
}

const std::string usage = usageOf ({ describeSynopsis, renderSynopsis, guiSynopsis });

bool isHelp (const std::string& arg)
{
    return arg == "--help" || arg == "-h";
}

// Whether an option after the command asks for help; the word after an option that takes a
// value is that value (a file may be called "-h").
bool asksForHelp (const std::vector<std::string>& args)
{
    static const std::set<std::string> takeValues { "--in", "--out", "--rate", "--block", "--set", "--state-in",
                                                    "--state-out", "--scale", "--screenshot" };

    for (size_t i = 1; i < args.size(); ++i)
    {
        if (takeValues.count (args[i]) > 0)
            ++i;
        else if (isHelp (args[i]))
            return true;
    }

    return false;
}

struct RenderOptions
{
    std::string plugin, in, out, stateIn, stateOut;
    double rate = 0.0; // 0: the input file's rate
    int block = defaultBlockSize;
    CommandLine::Settings sets;
    // Changes while processing: each applied before the block that starts at its sample.
    std::vector<std::pair<juce::int64, std::pair<std::string, double>>> changes;
};

std::string rateError (const std::string& source, const std::string& value)
{
    return "the sample rate must be from 1000 to 768000 Hz, not " + value + " (" + source + ")";
}

bool parseRender (const std::vector<std::string>& args, RenderOptions& options, std::string& error)
{
    if (args.size() < 2)
    {
        error = "render needs a plug-in path";
        return false;
    }

    options.plugin = args[1];

    for (size_t i = 2; i < args.size(); ++i)
    {
        static const std::set<std::string> renderOptions { "--in", "--out", "--state-in", "--state-out", "--rate",
                                                           "--block", "--set", "--set-at" };
        const auto& option = args[i];

        if (! CommandLine::checkOption (args, i, renderOptions, error))
            return false;

        const auto& value = args[++i];
        double number = 0.0;

        if (option == "--in")
            options.in = value;
        else if (option == "--out")
            options.out = value;
        else if (option == "--state-in")
            options.stateIn = value;
        else if (option == "--state-out")
            options.stateOut = value;
        else if (option == "--rate")
        {
            if (! parseNumber (value, number) || number < minRate || number > maxRate)
            {
                error = rateError ("--rate", value);
                return false;
            }

            options.rate = number;
        }
        else if (option == "--block")
        {
            if (! parseNumber (value, number) || number != std::floor (number) || number < 1 || number > maxBlockSize)
            {
                error = "--block needs a whole number from 1 to " + std::to_string (maxBlockSize) + ", not " + value;
                return false;
            }

            options.block = (int) number;
        }
        else if (option == "--set")
        {
            if (! CommandLine::parseSetting (value, options.sets, error))
                return false;
        }
        else // --set-at
        {
            const auto colon = value.find (':');
            CommandLine::Settings setting;

            if (colon == std::string::npos || ! parseNumber (value.substr (0, colon), number)
                || number != std::floor (number) || number < 0 || number > 9.0e15)
            {
                error = "--set-at needs SAMPLE:ID=value with a whole sample number, not " + value;
                return false;
            }

            if (! CommandLine::parseSetting (value.substr (colon + 1), setting, error))
                return false;

            options.changes.emplace_back ((juce::int64) number, setting.front());
        }
    }

    if (options.in.empty() || options.out.empty())
    {
        error = "render needs --in and --out";
        return false;
    }

    return true;
}

int describe (const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    if (args.size() != 2)
        return fail (err, "describe needs exactly one plug-in path", exitUsage);

    juce::var json;
    std::string error;

    {
        PluginHost host;

        if (! host.load (args[1], error))
            return fail (err, error);

        // The parameters exist only once an instance is initialised.
        auto instance = host.createInstance (48000.0, 2, error);

        if (instance == nullptr)
            return fail (err, error);

        json = DescriptionJson::build (host.description(), host.sdkVersion(), instance.get());
        instance.reset();

        if (! host.unload())
            return fail (err, "the plug-in refused to unload");
    }

    out << juce::JSON::toString (json).toStdString() << std::endl;
    return 0;
}

int render (const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    RenderOptions options;
    std::string error;

    if (! parseRender (args, options, error))
        return fail (err, error, exitUsage);

    if (! options.stateOut.empty() && FileReading::sameFile (options.out, options.stateOut))
        return fail (err, "--out and --state-out name the same file " + options.out, exitUsage);

    // An output never replaces what the command reads.
    const std::pair<const char*, const std::string*> inputs[] = {
        { "input file", &options.in }, { "state file", &options.stateIn }, { "plug-in", &options.plugin }
    };

    for (const auto& [outputName, output] : { std::pair { "--out", &options.out }, std::pair { "--state-out", &options.stateOut } })
        for (const auto& [inputName, input] : inputs)
            if (! output->empty() && ! input->empty() && FileReading::sameFile (*output, *input))
                return fail (err, std::string (outputName) + " names the " + inputName + " " + *input, exitUsage);

    // Both outputs are checked before any work, so a refusal changes nothing.
    AtomicFile wavOut (options.out);
    std::unique_ptr<AtomicFile> stateOut;

    if (! options.stateOut.empty())
        stateOut = std::make_unique<AtomicFile> (options.stateOut);

    if (! wavOut.check (error) || (stateOut != nullptr && ! stateOut->check (error)))
        return fail (err, error);

    // A render that a signal ends leaves no temporary file behind.
    TemporaryFiles::removeOnFatalSignals();

    juce::String juceError, warning;

    // The input is read, processed and written a block at a time, so memory does not grow
    // with its length.
    WavReader input;

    if (! input.open (CommandLine::userFile (options.in), juceError, warning))
        return fail (err, juceError.toStdString());

    if (warning.isNotEmpty())
        err << "zbqx-host: warning: " << warning << std::endl;

    if (options.rate <= 0.0 && (input.sampleRate() < minRate || input.sampleRate() > maxRate))
        return fail (err, rateError (options.in, juce::String (input.sampleRate()).toStdString()));

    std::vector<ChunkData> state;

    if (! options.stateIn.empty() && ! StateFile::read (CommandLine::userFile (options.stateIn), state, juceError))
        return fail (err, juceError.toStdString());

    const double rate = options.rate > 0.0 ? options.rate : input.sampleRate();
    const int channels = input.numChannels();
    const auto length = input.numFrames();
    std::vector<ChunkData> finalState;

    {
        PluginHost host;

        if (! host.load (options.plugin, error))
            return fail (err, error);

        // Before the instance that renders, so that the two are never held at once.
        if (const auto code = CommandLine::checkState (host, rate, channels, state, error); code != 0)
            return fail (err, error, code);

        auto instance = host.createInstance (rate, channels, error);

        if (instance == nullptr)
            return fail (err, error);

        // A render is a bounce from the start: what the state and the settings set in motion is
        // done at the first block, not by the effect's worker at a moment of the machine's choosing.
        instance->setOffline (true);

        if (const auto code = CommandLine::apply (*instance, state, options.sets, error); code != 0)
            return fail (err, error, code);

        for (const auto& change : options.changes)
        {
            if (! instance->hasParameter (change.second.first))
                return fail (err, "unknown parameter ID " + change.second.first, exitUsage);

            if (change.first >= length)
                return fail (err, "--set-at sample " + std::to_string (change.first) + " is past the input's "
                                      + std::to_string (length) + " frames", exitUsage);
        }

        // In the order of their samples; changes at one sample in the order given.
        std::stable_sort (options.changes.begin(), options.changes.end(),
                          [] (const auto& a, const auto& b) { return a.first < b.first; });
        auto nextChange = options.changes.cbegin();

        // As when a project is reopened: the effect loads the whole state it now holds, so it
        // prepares itself with these settings instead of moving to them from the defaults.
        if (! state.empty() || ! options.sets.empty())
        {
            std::vector<ChunkData> settled;

            if (! instance->saveChunks (settled, error))
                return fail (err, error);

            for (const auto& chunk : settled)
                if (const auto result = instance->restoreChunk (chunk); result != 0)
                    return fail (err, "the effect rejected its own chunk '"
                                          + DescriptionJson::fourCharCode (chunk.id).toStdString()
                                          + "': " + std::to_string (result));
        }

        if (! wavOut.create (error) || (stateOut != nullptr && ! stateOut->create (error)))
            return fail (err, error);

        // The header goes first: its sizes are the input's, and past 4 GiB it is an RF64 header.
        // Each stream keeps its first failed write, which the commit reports with its reason, so
        // a render whose output cannot be written stops at the first block that fails.
        bool written = WavFile::writeHeader (wavOut.stream(), channels, length, rate);

        juce::AudioBuffer<float> inBlock (channels, options.block), outBlock (channels, options.block);

        for (juce::int64 start = 0, n = 0; written && start < length; start += n)
        {
            for (; nextChange != options.changes.cend() && nextChange->first == start; ++nextChange)
                if (const auto result = instance->setParameter (nextChange->second.first, nextChange->second.second); result != 0)
                    return fail (err, "the effect refused " + nextChange->second.first + ": " + std::to_string (result));

            // A block ends where the next change is due.
            const auto end = nextChange != options.changes.cend() ? nextChange->first : length;
            n = std::min<juce::int64> (options.block, end - start);

            if (! input.read (inBlock.getArrayOfWritePointers(), (int) n, juceError))
                return fail (err, juceError.toStdString());

            instance->process (inBlock.getArrayOfReadPointers(), outBlock.getArrayOfWritePointers(), (int) n);
            written = WavFile::writeFrames (wavOut.stream(), outBlock.getArrayOfReadPointers(), channels, (int) n);
        }

        instance->setOffline (false);

        if (stateOut != nullptr && ! instance->saveChunks (finalState, error))
            return fail (err, error);

        instance.reset();
        host.unload();
    }

    // Both files are written in full before either takes its place.
    juce::String stateText;

    if (stateOut != nullptr && ! StateFile::format (finalState, stateText, juceError))
        return fail (err, juceError.toStdString());

    if (stateOut != nullptr)
        stateOut->stream().writeText (stateText, false, false, nullptr);

    // Both take their places, or neither does.
    if (! (stateOut != nullptr ? AtomicFile::commitAll ({ &wavOut, stateOut.get() }, error) : wavOut.commit (error)))
        return fail (err, error);

    out << "rendered " << length << " samples (" << channels << (channels == 1 ? " channel" : " channels") << ", "
        << rate << " Hz, blocks of " << options.block << ") to " << options.out << std::endl;
    return 0;
}

int dispatch (const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    if (args.empty())
    {
        err << usage << std::endl;
        return exitUsage;
    }

    if (args.size() == 1 && isHelp (args[0]))
    {
        out << usage << std::endl;
        return 0;
    }

    // "COMMAND --help" shows that command's usage, wherever the option stands after the command
    // ("render PLUGIN --help"), unless it is another option's value.
    const auto* synopsis = args[0] == "describe" ? describeSynopsis
                         : args[0] == "render"   ? renderSynopsis
                         : args[0] == "gui"      ? guiSynopsis
                                                 : nullptr;

    if (synopsis != nullptr && asksForHelp (args))
    {
        out << usageOf ({ synopsis }) << std::endl;
        return 0;
    }

    if (args[0] == "describe")
        return describe (args, out, err);

    if (args[0] == "render")
        return render (args, out, err);

    if (args[0] == "gui")
        return GuiCommand::run (args, out, err);

    return fail (err, "unknown command " + args[0] + " (describe, render or gui)", exitUsage);
}
}

int HostCommand::run (const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    // Running out of memory ends a command like any other failure: outputs not yet in place
    // are removed on the way out.
    try
    {
        return dispatch (args, out, err);
    }
    catch (const std::bad_alloc&)
    {
        return fail (err, "out of memory");
    }
}
