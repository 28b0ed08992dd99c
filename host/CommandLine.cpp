#include "CommandLine.h"

#include "DescriptionJson.h"
#include "FileReading.h"

#include <cmath>
#include <cstdlib>

namespace
{
std::string chunkName (const ChunkData& chunk)
{
    return "chunk '" + DescriptionJson::fourCharCode (chunk.id).toStdString() + "' of the state";
}

bool sameState (const std::vector<ChunkData>& a, const std::vector<ChunkData>& b)
{
    if (a.size() != b.size())
        return false;

    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].id != b[i].id || a[i].data != b[i].data)
            return false;

    return true;
}

// The framework answers success for a chunk whose document the effect drops (cut short, not
// its own, beyond its reader's bounds), and its chunk comparison calls every such chunk equal.
// What a host can see is what the restore changes in the state the effect reports. A chunk
// that changes nothing may still be the state the effect already holds, so it is restored a
// second time over other values: one the effect takes moves it from there, one it dropped
// leaves it. The probe is an instance of its own, so nothing of this reaches the real one.
bool takes (EffectInstance& probe, const ChunkData& chunk, std::string& error)
{
    std::vector<ChunkData> before, after;

    const auto restored = [&] (std::vector<ChunkData>& saved)
    {
        if (const auto result = probe.restoreChunk (chunk); result != 0)
        {
            error = "the effect rejected " + chunkName (chunk) + ": " + std::to_string (result);
            return false;
        }

        return probe.saveChunks (saved, error);
    };

    if (! probe.saveChunks (before, error) || ! restored (after))
        return false;

    if (! sameState (before, after))
        return true;

    for (const auto& held : before)
        if (held.id == chunk.id && held.data == chunk.data)
            return true;

    for (const auto& id : probe.parameterIds())
        probe.setParameter (id, probe.parameterValue (id) < 0.5 ? 1.0 : 0.0);

    if (! probe.saveChunks (before, error))
        return false;

    // Values the effect refuses or keeps out of its state leave nothing to tell by.
    if (sameState (before, after))
        return true;

    if (! restored (after))
        return false;

    if (! sameState (before, after))
        return true;

    error = "the effect did not take " + chunkName (chunk) + ": restoring it changed nothing";
    return false;
}
} // namespace

juce::File CommandLine::userFile (const std::string& path)
{
    return juce::File::createFileWithoutCheckingPath (juce::String::fromUTF8 (FileReading::absolutePath (path).c_str()));
}

int CommandLine::fail (std::ostream& err, const std::string& message, int code)
{
    err << "zbqx-host: error: " << message << std::endl;
    return code;
}

bool CommandLine::parseNumber (const std::string& text, double& value)
{
    if (text.empty())
        return false;

    char* end = nullptr;
    value = std::strtod (text.c_str(), &end);
    return end != nullptr && *end == 0 && std::isfinite (value);
}

bool CommandLine::checkOption (const std::vector<std::string>& args, size_t i, const std::set<std::string>& known,
                               std::string& error)
{
    if (known.count (args[i]) == 0)
    {
        error = "unknown option " + args[i];
        return false;
    }

    if (i + 1 >= args.size())
    {
        error = "option " + args[i] + " needs a value";
        return false;
    }

    return true;
}

bool CommandLine::parseSetting (const std::string& text, Settings& settings, std::string& error)
{
    const auto equals = text.find ('=');

    if (equals == std::string::npos || equals == 0)
    {
        error = "--set needs ID=value, not " + text;
        return false;
    }

    const auto id = text.substr (0, equals);
    double number = 0.0;

    if (! parseNumber (text.substr (equals + 1), number) || number < 0.0 || number > 1.0)
    {
        error = "value for " + id + " must be a number from 0 to 1, not " + text.substr (equals + 1);
        return false;
    }

    settings.emplace_back (id, number);
    return true;
}

int CommandLine::checkState (PluginHost& host, double sampleRate, int numChannels, const std::vector<ChunkData>& chunks,
                             std::string& error)
{
    // Otherwise the effect would go on at its factory settings without a word.
    for (const auto& chunk : chunks)
    {
        if (chunk.id != frameworkChunk)
            continue;

        const auto probe = host.createInstance (sampleRate, numChannels, error);

        if (probe == nullptr || ! takes (*probe, chunk, error))
            return exitFailure;
    }

    return 0;
}

int CommandLine::apply (EffectInstance& instance, const std::vector<ChunkData>& chunks, const Settings& settings,
                        std::string& error)
{
    for (const auto& chunk : chunks)
    {
        if (const auto result = instance.restoreChunk (chunk); result != 0)
        {
            error = "the effect rejected " + chunkName (chunk) + ": " + std::to_string (result);
            return exitFailure;
        }
    }

    for (const auto& [id, value] : settings)
    {
        if (! instance.hasParameter (id))
        {
            error = "unknown parameter ID " + id;
            return exitUsage;
        }

        if (const auto result = instance.setParameter (id, value); result != 0)
        {
            error = "the effect refused " + id + "=" + std::to_string (value) + ": " + std::to_string (result);
            return exitFailure;
        }
    }

    return 0;
}
