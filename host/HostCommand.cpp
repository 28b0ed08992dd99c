#include "HostCommand.h"

#include "DescriptionJson.h"
#include "GuiCommand.h"
#include "PluginHost.h"
#include "StateFile.h"
#include "WavFile.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <utility>

namespace
{
constexpr int exitFailure = 1;
constexpr int exitUsage = 2;
constexpr int defaultBlockSize = 512;
constexpr int maxBlockSize = 1 << 16;

const char* const usage =
    "usage: zbqx-host describe PLUGIN\n"
    "       zbqx-host render PLUGIN --in IN.wav --out OUT.wav [--rate HZ] [--block N]\n"
    "                        [--set ID=normalised]... [--state-in F] [--state-out F]\n"
    "       zbqx-host gui PLUGIN [--scale S] [--set ID=normalised]... [--state-in F] [--screenshot F.png]";

struct RenderOptions
{
    std::string plugin, in, out, stateIn, stateOut;
    double rate = 0.0; // 0: the input file's rate
    int block = defaultBlockSize;
    std::vector<std::pair<std::string, double>> sets;
};

bool parseNumber (const std::string& text, double& value)
{
    if (text.empty())
        return false;

    char* end = nullptr;
    value = std::strtod (text.c_str(), &end);
    return end != nullptr && *end == 0 && std::isfinite (value);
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
        const auto& option = args[i];

        if (i + 1 >= args.size())
        {
            error = "option " + option + " needs a value";
            return false;
        }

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
            if (! parseNumber (value, number) || number < 1000.0 || number > 768000.0)
            {
                error = "--rate needs a sample rate from 1000 to 768000 Hz, not " + value;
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
            const auto equals = value.find ('=');

            if (equals == std::string::npos || equals == 0)
            {
                error = "--set needs ID=value, not " + value;
                return false;
            }

            const auto id = value.substr (0, equals);

            if (! parseNumber (value.substr (equals + 1), number) || number < 0.0 || number > 1.0)
            {
                error = "value for " + id + " must be a number from 0 to 1, not " + value.substr (equals + 1);
                return false;
            }

            options.sets.emplace_back (id, number);
        }
        else
        {
            error = "unknown option " + option;
            return false;
        }
    }

    if (options.in.empty() || options.out.empty())
    {
        error = "render needs --in and --out";
        return false;
    }

    return true;
}

int fail (std::ostream& err, const std::string& message, int code = exitFailure)
{
    err << "zbqx-host: error: " << message << std::endl;
    return code;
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

    juce::AudioBuffer<float> input;
    double fileRate = 0.0;
    juce::String juceError;

    if (! WavFile::read (juce::File::getCurrentWorkingDirectory().getChildFile (options.in), input, fileRate, juceError))
        return fail (err, juceError.toStdString());

    std::vector<ChunkData> state;

    if (! options.stateIn.empty()
        && ! StateFile::read (juce::File::getCurrentWorkingDirectory().getChildFile (options.stateIn), state, juceError))
        return fail (err, juceError.toStdString());

    const double rate = options.rate > 0.0 ? options.rate : fileRate;
    const int channels = input.getNumChannels();
    const int length = input.getNumSamples();
    juce::AudioBuffer<float> output (channels, length);
    std::vector<ChunkData> finalState;

    {
        PluginHost host;

        if (! host.load (options.plugin, error))
            return fail (err, error);

        auto instance = host.createInstance (rate, channels, error);

        if (instance == nullptr)
            return fail (err, error);

        for (const auto& chunk : state)
        {
            const auto result = instance->restoreChunk (chunk);

            if (result != 0)
                return fail (err, "the effect rejected chunk '" + DescriptionJson::fourCharCode (chunk.id).toStdString()
                                      + "' of the state file: " + std::to_string (result));
        }

        for (const auto& [id, value] : options.sets)
        {
            if (! instance->hasParameter (id))
                return fail (err, "unknown parameter ID " + id);

            const auto result = instance->setParameter (id, value);

            if (result != 0)
                return fail (err, "the effect refused " + id + "=" + std::to_string (value) + ": " + std::to_string (result));
        }

        std::vector<const float*> in ((size_t) channels);
        std::vector<float*> outPointers ((size_t) channels);

        for (int start = 0; start < length; start += options.block)
        {
            const int n = std::min (options.block, length - start);

            for (int c = 0; c < channels; ++c)
            {
                in[(size_t) c] = input.getReadPointer (c, start);
                outPointers[(size_t) c] = output.getWritePointer (c, start);
            }

            instance->process (in.data(), outPointers.data(), n);
        }

        if (! options.stateOut.empty() && ! instance->saveChunks (finalState, error))
            return fail (err, error);

        instance.reset();
        host.unload();
    }

    // Both files appear, or neither: the state goes to a temporary file first and takes its
    // place only once the audio is written.
    const auto stateFile = juce::File::getCurrentWorkingDirectory().getChildFile (options.stateOut);
    juce::TemporaryFile stateTemp (stateFile);

    if (! options.stateOut.empty())
    {
        juce::String text;

        if (! StateFile::format (finalState, text, juceError))
            return fail (err, juceError.toStdString());

        if (! stateTemp.getFile().replaceWithText (text))
            return fail (err, "cannot write state file " + stateFile.getFullPathName().toStdString());
    }

    if (! WavFile::write (juce::File::getCurrentWorkingDirectory().getChildFile (options.out), output, rate, juceError))
        return fail (err, juceError.toStdString());

    if (! options.stateOut.empty() && ! stateTemp.overwriteTargetFileWithTemporary())
        return fail (err, "cannot write state file " + stateFile.getFullPathName().toStdString());

    out << "rendered " << length << " samples (" << channels << (channels == 1 ? " channel" : " channels") << ", "
        << rate << " Hz, blocks of " << options.block << ") to " << options.out << std::endl;
    return 0;
}
}

int HostCommand::run (const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    if (args.empty())
    {
        err << usage << std::endl;
        return exitUsage;
    }

    if (args[0] == "describe")
        return describe (args, out, err);

    if (args[0] == "render")
        return render (args, out, err);

    if (args[0] == "gui")
        return GuiCommand::run (args, out, err);

    return fail (err, "unknown command " + args[0] + " (describe, render or gui)", exitUsage);
}
