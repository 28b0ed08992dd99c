#include "CommandLine.h"

#include "DescriptionJson.h"
#include "DocumentScreening.h"

#include <cmath>
#include <cstdlib>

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

std::unique_ptr<juce::XmlElement> CommandLine::readFrameworkChunk (const ChunkData& chunk, std::string& error)
{
    auto xml = DocumentScreening::parseBinaryChunk (chunk.data.data(), (int) chunk.data.size());

    if (xml == nullptr)
        error = "the effect cannot read chunk '" + DescriptionJson::fourCharCode (chunk.id).toStdString()
                + "' of the state: not a whole, well-formed document within the reader's bounds";

    return xml;
}

int CommandLine::apply (EffectInstance& instance, const std::vector<ChunkData>& chunks, const Settings& settings,
                        std::string& error)
{
    // The framework takes a chunk whose document the effect cannot read and drops it without a
    // word, so the effect would go on at its factory settings. Such a chunk is refused first.
    for (const auto& chunk : chunks)
        if (chunk.id == frameworkChunk && readFrameworkChunk (chunk, error) == nullptr)
            return exitFailure;

    for (const auto& chunk : chunks)
    {
        if (const auto result = instance.restoreChunk (chunk); result != 0)
        {
            error = "the effect rejected chunk '" + DescriptionJson::fourCharCode (chunk.id).toStdString()
                    + "' of the state: " + std::to_string (result);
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
