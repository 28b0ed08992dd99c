#include "HostCommand.h"

#include "CommandLine.h"
#include "DescriptionJson.h"
#include "GuiCommand.h"
#include "PluginHost.h"
#include "StateFile.h"
#include "WavFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

namespace
{
juce::String absolute (const std::string& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (path.c_str())).getFullPathName();
}

using CommandLine::exitFailure;
using CommandLine::exitUsage;
using CommandLine::fail;
using CommandLine::parseNumber;
constexpr int defaultBlockSize = 512;
constexpr int maxBlockSize = 1 << 16;
constexpr double minRate = 1000.0;
constexpr double maxRate = 768000.0;

const char* const usage =
    "usage: zbqx-host describe PLUGIN\n"
    "       zbqx-host render PLUGIN --in IN.wav --out OUT.wav [--rate HZ] [--block N]\n"
    "                        [--set ID=normalised]... [--state-in F] [--state-out F]\n"
    "       zbqx-host gui PLUGIN [--scale S] [--set ID=normalised]... [--state-in F] [--about]\n"
    "                     [--screenshot F.png]";

struct RenderOptions
{
    std::string plugin, in, out, stateIn, stateOut;
    double rate = 0.0; // 0: the input file's rate
    int block = defaultBlockSize;
    CommandLine::Settings sets;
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

    if (! options.stateOut.empty() && absolute (options.out) == absolute (options.stateOut))
    {
        error = "--out and --state-out name the same file " + options.out;
        return false;
    }

    return true;
}

// An output goes to a short-named temporary file next to it (names near the file system's
// limit stay valid) and takes its place only when everything was written.
class PendingOutput
{
public:
    explicit PendingOutput (const std::string& target) : path (absolute (target).toStdString()) {}
    ~PendingOutput()
    {
        if (! temp.empty())
            std::remove (temp.c_str());
    }

    PendingOutput (const PendingOutput&) = delete;
    PendingOutput& operator= (const PendingOutput&) = delete;

    // An existing directory, device or FIFO is never replaced.
    bool check (std::string& error) const
    {
        struct stat info {};

        if (::stat (path.c_str(), &info) == 0 && ! S_ISREG (info.st_mode))
        {
            error = "refusing to replace " + path + ": not a regular file";
            return false;
        }

        return true;
    }

    bool create (std::string& error)
    {
        const auto slash = path.find_last_of ('/');
        std::string pattern = path.substr (0, slash + 1) + ".zbqx-XXXXXX";
        const int fd = ::mkstemp (pattern.data());

        if (fd < 0)
        {
            error = "cannot write " + path + ": " + std::strerror (errno);
            return false;
        }

        ::close (fd);
        temp = pattern;
        return true;
    }

    juce::File tempFile() const { return juce::File (temp); }

    bool commit (std::string& error)
    {
        // The temporary file was made private; the result gets the usual permissions.
        const auto mask = ::umask (0);
        ::umask (mask);
        ::chmod (temp.c_str(), 0666 & ~mask);

        if (std::rename (temp.c_str(), path.c_str()) != 0)
        {
            error = "cannot write " + path + ": " + std::strerror (errno);
            return false;
        }

        temp.clear();
        return true;
    }

private:
    std::string path, temp;
};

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

bool sameExistingFile (const std::string& a, const std::string& b)
{
    struct stat first {}, second {};
    return ::stat (absolute (a).toRawUTF8(), &first) == 0 && ::stat (absolute (b).toRawUTF8(), &second) == 0
        && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

int render (const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    RenderOptions options;
    std::string error;

    if (! parseRender (args, options, error))
        return fail (err, error, exitUsage);

    if (! options.stateOut.empty() && sameExistingFile (options.out, options.stateOut))
        return fail (err, "--out and --state-out name the same file " + options.out, exitUsage);

    // Both outputs are checked before any work, so a refusal changes nothing.
    PendingOutput wavOut (options.out);
    std::unique_ptr<PendingOutput> stateOut;

    if (! options.stateOut.empty())
        stateOut = std::make_unique<PendingOutput> (options.stateOut);

    if (! wavOut.check (error) || (stateOut != nullptr && ! stateOut->check (error)))
        return fail (err, error);

    juce::AudioBuffer<float> input;
    double fileRate = 0.0;
    juce::String juceError, warning;

    if (! WavFile::read (juce::File (absolute (options.in)), input, fileRate, juceError, warning))
        return fail (err, juceError.toStdString());

    if (warning.isNotEmpty())
        err << "zbqx-host: warning: " << warning << std::endl;

    if (options.rate <= 0.0 && (fileRate < minRate || fileRate > maxRate))
        return fail (err, rateError (options.in, juce::String (fileRate).toStdString()));

    std::vector<ChunkData> state;

    if (! options.stateIn.empty() && ! StateFile::read (juce::File (absolute (options.stateIn)), state, juceError))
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

        if (const auto code = CommandLine::apply (*instance, state, options.sets, error); code != 0)
            return fail (err, error, code);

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

        // A render is a bounce: the effect is told it runs offline.
        instance->setOffline (true);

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

    if (! wavOut.create (error) || (stateOut != nullptr && ! stateOut->create (error)))
        return fail (err, error);

    {
        auto stream = wavOut.tempFile().createOutputStream();

        if (stream == nullptr || ! WavFile::write (*stream, output, rate) || stream->getStatus().failed())
            return fail (err, "cannot write " + absolute (options.out).toStdString());
    }

    if (stateOut != nullptr)
    {
        auto stream = stateOut->tempFile().createOutputStream();

        if (stream == nullptr || ! stream->writeText (stateText, false, false, nullptr) || (stream->flush(), stream->getStatus().failed()))
            return fail (err, "cannot write state file " + absolute (options.stateOut).toStdString());
    }

    if ((stateOut != nullptr && ! stateOut->commit (error)) || ! wavOut.commit (error))
        return fail (err, error);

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

    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h"))
    {
        out << usage << std::endl;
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
