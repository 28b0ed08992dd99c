#include "StateFile.h"

#include "DescriptionJson.h"

namespace
{
constexpr const char* formatName = "zbqx-host state";
constexpr int formatVersion = 1;

// Files are small; a state file beyond this is not one of ours.
constexpr juce::int64 maxFileSize = 64 * 1024 * 1024;

bool parseChunkId (const juce::String& text, AAX_CTypeID& id)
{
    if (text.length() != 4)
        return false;

    id = 0;

    for (int i = 0; i < 4; ++i)
    {
        const auto c = text[i];

        if (c < 0x20 || c > 0x7E)
            return false;

        id = (id << 8) | (AAX_CTypeID) c;
    }

    return true;
}
}

bool StateFile::format (const std::vector<ChunkData>& chunks, juce::String& text, juce::String& error)
{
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
    chunks.clear();
    const auto bad = "bad state file " + file.getFullPathName();

    if (! file.existsAsFile())
    {
        error = "state file not found: " + file.getFullPathName();
        return false;
    }

    if (file.getSize() > maxFileSize)
    {
        error = bad + ": too large";
        return false;
    }

    juce::var root;
    const auto parsed = juce::JSON::parse (file.loadFileAsString(), root);

    if (parsed.failed() || ! root.isObject())
    {
        error = bad + ": not JSON";
        return false;
    }

    if (root["format"].toString() != formatName || ! root["version"].isInt() || (int) root["version"] != formatVersion)
    {
        error = bad + ": not a zbqx-host state file of version " + juce::String (formatVersion);
        return false;
    }

    const auto* list = root["chunks"].getArray();

    if (list == nullptr)
    {
        error = bad + ": no chunk list";
        return false;
    }

    for (const auto& entry : *list)
    {
        ChunkData chunk;
        const auto& version = entry["version"];

        if (! entry.isObject() || ! parseChunkId (entry["id"].toString(), chunk.id) || ! version.isInt()
            || ! entry["name"].isString() || ! entry["data"].isString())
        {
            error = bad + ": malformed chunk entry";
            return false;
        }

        chunk.version = (int) version;
        chunk.name = entry["name"].toString().toStdString();

        juce::MemoryOutputStream data;

        if (! juce::Base64::convertFromBase64 (data, entry["data"].toString()))
        {
            error = bad + ": chunk data is not Base64";
            return false;
        }

        const auto* bytes = static_cast<const char*> (data.getData());
        chunk.data.assign (bytes, bytes + data.getDataSize());
        chunks.push_back (std::move (chunk));
    }

    return true;
}
