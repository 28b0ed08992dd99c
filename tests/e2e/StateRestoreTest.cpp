// The framework's chunk carries the whole processor state from one instance to another.

#include "E2eSupport.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
std::unique_ptr<juce::XmlElement> documentOf (const ChunkData& chunk)
{
    return juce::AudioProcessor::getXmlFromBinary (chunk.data.data(), (int) chunk.data.size());
}

ChunkData chunkOf (const juce::XmlElement& document)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (document, block);

    ChunkData chunk;
    chunk.id = e2e::juceChunk;
    const auto* bytes = static_cast<const char*> (block.getData());
    chunk.data.assign (bytes, bytes + block.getSize());
    return chunk;
}

std::vector<ChunkData> saveAll (EffectInstance& instance)
{
    std::vector<ChunkData> chunks;
    std::string error;
    EXPECT_TRUE (instance.saveChunks (chunks, error)) << error;
    return chunks;
}

// Every program, row, path and setting moved away from the factory state, with values that
// the document's five decimals carry exactly.
void alterEverything (juce::XmlElement& document)
{
    auto* properties = document.getChildByName ("Properties");
    ASSERT_NE (properties, nullptr);
    properties->setAttribute ("activePreset", 7);
    int counter = 0;

    for (auto* preset : properties->getChildWithTagNameIterator ("Preset"))
    {
        const int program = preset->getIntAttribute ("preset");
        preset->setAttribute ("activeChannel", program % 2);

        for (auto* channel : preset->getChildWithTagNameIterator ("Channel"))
        {
            channel->setAttribute ("presetPath", "Program " + juce::String (program) + " row "
                                                     + channel->getStringAttribute ("channel") + ".tbqxp");

            for (auto* value : channel->getChildWithTagNameIterator ("Value"))
            {
                ++counter;
                const auto type = value->getStringAttribute ("type");
                const auto text = value->getAllSubText();
                juce::String replacement;

                if (type == "boolean")
                    replacement = counter % 2 == 0 ? "true" : "false";
                else if (text.containsChar ('.'))
                    replacement = juce::String ((float) (counter % 32) / 32.0f, 5);
                else
                    replacement = juce::String (counter % 2);

                value->deleteAllChildElements();
                value->addTextElement (replacement);
            }
        }
    }

    for (auto* misc : document.getChildWithTagNameIterator ("MISCELLANEOUS"))
    {
        if (misc->getStringAttribute ("id") == "VIEW")
            misc->setAttribute ("value", 1);
        else if (misc->getStringAttribute ("id") == "SCALE")
            misc->setAttribute ("value", 1.5);
    }
}
}

TEST (FrameworkChunk, RestoresASecondInstanceCompletely)
{
    PluginHost host;
    std::string error;
    ASSERT_TRUE (host.load (e2e::pluginPath(), error)) << error;

    std::unique_ptr<juce::XmlElement> altered;

    {
        auto first = host.createInstance (48000.0, 2, error);
        ASSERT_NE (first, nullptr) << error;
        auto document = documentOf (e2e::chunkWithId (saveAll (*first), e2e::juceChunk));
        ASSERT_NE (document, nullptr);
        ASSERT_EQ (document->getTagName(), "tovrikPatch");
        ASSERT_EQ (document->getChildByName ("Properties")->getNumChildElements(), 12);

        // The processor's product identifier is the one the effect is registered under.
        EXPECT_EQ (document->getChildByName ("Properties")->getStringAttribute ("deviceProductID").toStdString(),
                   host.description().effects.front().identifier);

        alterEverything (*document);
        ASSERT_EQ (first->restoreChunk (chunkOf (*document)), 0);

        // What the first instance now holds is the altered state, all 24 rows of it.
        altered = documentOf (e2e::chunkWithId (saveAll (*first), e2e::juceChunk));
        ASSERT_NE (altered, nullptr);
        EXPECT_TRUE (altered->isEquivalentTo (document.get(), false))
            << altered->toString().toStdString() << "\n----\n" << document->toString().toStdString();

        const auto saved = saveAll (*first);
        auto second = host.createInstance (48000.0, 2, error);
        ASSERT_NE (second, nullptr) << error;
        ASSERT_EQ (second->restoreChunk (e2e::chunkWithId (saved, e2e::juceChunk)), 0);

        const auto restored = saveAll (*second);
        auto restoredDocument = documentOf (e2e::chunkWithId (restored, e2e::juceChunk));
        ASSERT_NE (restoredDocument, nullptr);
        EXPECT_TRUE (restoredDocument->isEquivalentTo (altered.get(), false));

        // The host parameters follow the restored program: the controls chunks agree too.
        EXPECT_EQ (e2e::chunkWithId (restored, e2e::elck).data, e2e::chunkWithId (saved, e2e::elck).data);

        for (const auto& id : e2e::expectedParameterIds())
            EXPECT_EQ (second->parameterValue (id), first->parameterValue (id)) << id;
    }

    EXPECT_TRUE (host.unload());
}
