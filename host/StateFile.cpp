/*
 * Turns an effect's chunk list into JSON text and back. format builds a JUCE object tree holding
 * the format name, the version and one entry per chunk (four-character id, version, name, Base64
 * data), then serialises it. read loads the file through FileReading under a size cap and parses
 * it with nlohmann::json, using a depth callback. It then checks the header and each entry in
 * order, decodes the data and appends chunks as it goes. The first problem ends the read with a
 * one-line reason.
 */
#include "StateFile.h"

#include "DescriptionJson.h"
#include "FileReading.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>
#include <string>

namespace
{
// format writes both of these, and read accepts a file only when both match exactly.
constexpr const char* formatName = "zbqx-host state";
constexpr int formatVersion = 1;

// Files are small; a state file beyond this is not one of ours.
constexpr size_t maxFileSize = 64 * 1024 * 1024;

// Ours nest three deep: the file, its chunk list, a chunk.
constexpr int maxDepth = 16;

// Thrown from the parse callback to abort parsing, so that excessive nesting gets its own message
// instead of the generic "not JSON".
struct TooDeep
{
};

// Packs four printable ASCII characters into the id with the first in the high byte, so "ABCD"
// becomes 0x41424344. Any byte outside 0x20–0x7E is rejected whether char is signed or unsigned.
bool parseChunkId (const std::string& text, AAX_CTypeID& id)
{
    if (text.size() != 4)
        return false;

    id = 0;

    for (const auto c : text)
    {
        if (c < 0x20 || c > 0x7E)
            return false;

        id = (id << 8) | (AAX_CTypeID) c;
    }

    return true;
}

// A whole number in the range of int, as the chunk versions are.
bool isInt (const nlohmann::json& value)
{
    // Non-negative integers are parsed as unsigned, so they are checked against int's maximum on
    // their own; 3000000000 fails, and a float such as 1.0 fails both tests.
    if (value.is_number_unsigned())
        return value.get<std::uint64_t>() <= (std::uint64_t) std::numeric_limits<int>::max();

    return value.is_number_integer() && value.get<std::int64_t>() >= std::numeric_limits<int>::min()
        && value.get<std::int64_t>() <= std::numeric_limits<int>::max();
}
}

// On an unprintable chunk id this returns false and leaves text unchanged.
bool StateFile::format (const std::vector<ChunkData>& chunks, juce::String& text, juce::String& error)
{
    // rootVar owns root through reference counting; each chunk object becomes owned by the var it
    // is added to in list.
    auto* root = new juce::DynamicObject();
    juce::var rootVar (root);
    root->setProperty ("format", formatName);
    root->setProperty ("version", formatVersion);

    juce::Array<juce::var> list;

    for (const auto& chunk : chunks)
    {
        auto* c = new juce::DynamicObject();
        const auto id = DescriptionJson::fourCharCode (chunk.id);

        if (id.isEmpty())
        {
            error = "the effect reported a chunk whose identifier is not four printable characters";
            return false;
        }

        c->setProperty ("id", id);
        c->setProperty ("version", chunk.version);
        c->setProperty ("name", juce::String (chunk.name));
        c->setProperty ("data", juce::Base64::toBase64 (chunk.data.data(), chunk.data.size()));
        list.add (c);
    }

    root->setProperty ("chunks", list);
    text = juce::JSON::toString (rootVar);
    return true;
}

bool StateFile::read (const juce::File& file, std::vector<ChunkData>& chunks, juce::String& error)
{
    // On failure, chunks still holds the entries that passed before the bad one.
    chunks.clear();
    const auto path = file.getFullPathName();
    const auto bad = "bad state file " + path;
    std::string text;

    if (const auto read = FileReading::readRegularFile (path.toStdString(), maxFileSize, text); read != FileReading::Result::ok)
    {
        error = FileReading::failure (read, "state file", path.toStdString());
        return false;
    }

    nlohmann::json root;

    try
    {
        // The parser keeps its own stack, and a limit keeps the document's size in check.
        root = nlohmann::json::parse (text, [] (int depth, nlohmann::json::parse_event_t event, nlohmann::json&)
        {
            // The parser reports its own depth, so this limit of 16 leaves room above the three
            // levels a valid file uses.
            if ((event == nlohmann::json::parse_event_t::object_start || event == nlohmann::json::parse_event_t::array_start)
                && depth > maxDepth)
                throw TooDeep();

            return true;
        }, false);
    }
    catch (const TooDeep&)
    {
        error = bad + ": nested too deeply";
        return false;
    }

    if (root.is_discarded() || ! root.is_object())
    {
        error = bad + ": not JSON";
        return false;
    }

    const auto format = root.find ("format");
    const auto version = root.find ("version");

    if (format == root.end() || ! format->is_string() || *format != formatName || version == root.end()
        || ! isInt (*version) || *version != formatVersion)
    {
        error = bad + ": not a zbqx-host state file of version " + juce::String (formatVersion);
        return false;
    }

    const auto list = root.find ("chunks");

    if (list == root.end() || ! list->is_array())
    {
        error = bad + ": no chunk list";
        return false;
    }

    for (const auto& entry : *list)
    {
        ChunkData chunk;

        // Every field is required with its type; parseChunkId also fills chunk.id here. Any extra
        // fields in an entry are ignored.
        if (! entry.is_object() || ! entry.contains ("id") || ! entry["id"].is_string()
            || ! parseChunkId (entry["id"].get<std::string>(), chunk.id) || ! entry.contains ("version")
            || ! isInt (entry["version"]) || ! entry.contains ("name") || ! entry["name"].is_string()
            || ! entry.contains ("data") || ! entry["data"].is_string())
        {
            error = bad + ": malformed chunk entry";
            return false;
        }

        chunk.version = entry["version"].get<int>();
        chunk.name = entry["name"].get<std::string>();

        juce::MemoryOutputStream data;

        const auto& text64 = entry["data"].get_ref<const std::string&>();

        if (! juce::Base64::convertFromBase64 (data, juce::String::fromUTF8 (text64.data(), (int) text64.size())))
        {
            error = bad + ": chunk data is not Base64";
            return false;
        }

        const auto* bytes = static_cast<const char*> (data.getData());
        // Copies the decoded bytes out of the stream; empty Base64 gives empty data.
        chunk.data.assign (bytes, bytes + data.getDataSize());
        chunks.push_back (std::move (chunk));
    }

    return true;
}
