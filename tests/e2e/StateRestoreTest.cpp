// The framework's chunk carries the whole processor state from one instance to another.

#include "E2eSupport.h"
#include "WavFile.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
// Parses a chunk's bytes with the framework's binary-XML reader; the callers assert the result is
// non-null before they use it.
std::unique_ptr<juce::XmlElement> documentOf (const ChunkData& chunk)
{
    return juce::AudioProcessor::getXmlFromBinary (chunk.data.data(), (int) chunk.data.size());
}

// The inverse of documentOf: serialises the document with the framework's binary-XML writer and
// tags it with the framework's chunk id. Only id and data are filled; the other ChunkData members
// keep their default values.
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

// A failed save is recorded as a non-fatal expectation, and whatever chunks were collected are
// still returned, so the test carries on and its later checks show the effect.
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
    // An ASSERT inside a void helper returns only from this helper, so the calling test goes on
    // and reports its own mismatches too.
    auto* properties = document.getChildByName ("Properties");
    ASSERT_NE (properties, nullptr);
    properties->setAttribute ("activePreset", 7);
    int counter = 0;

    // Each program's active row follows the program's parity: program 3 gets row 1, program 4 gets
    // row 0.
    for (auto* preset : properties->getChildWithTagNameIterator ("Preset"))
    {
        const int program = preset->getIntAttribute ("preset");
        preset->setAttribute ("activeChannel", program % 2);

        for (auto* channel : preset->getChildWithTagNameIterator ("Channel"))
        {
            // Gives every row its own path built from its program and row, for example "Program 3
            // row 1.tbqxp", so a row restored into the wrong place would show.
            channel->setAttribute ("presetPath", "Program " + juce::String (program) + " row "
                                                     + channel->getStringAttribute ("channel") + ".tbqxp");

            for (auto* value : channel->getChildWithTagNameIterator ("Value"))
            {
                // The counter runs across every value of every row and program, so neighbouring
                // values differ and a value restored into the wrong slot is detected.
                ++counter;
                const auto type = value->getStringAttribute ("type");
                const auto text = value->getAllSubText();
                juce::String replacement;

                // Booleans alternate with the counter's parity. Values whose text has a decimal
                // point become multiples of 1/32, which five decimals hold exactly: counter 45
                // gives 45 % 32 = 13, and 13/32 = 0.40625. All other values become 0 or 1.
                if (type == "boolean")
                    replacement = counter % 2 == 0 ? "true" : "false";
                else if (text.containsChar ('.'))
                    replacement = juce::String ((float) (counter % 32) / 32.0f, 5);
                else
                    replacement = juce::String (counter % 2);

                // Deleting the children first leaves the replacement as the value's only text, so
                // getAllSubText would return just it.
                value->deleteAllChildElements();
                value->addTextElement (replacement);
            }
        }
    }

    // Only the VIEW and SCALE entries are moved; any other MISCELLANEOUS entry keeps its value.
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
        // Both instances live inside this inner scope, so they are destroyed before the host is
        // unloaded at the end of the test.
        auto first = host.createInstance (48000.0, 2, error);
        ASSERT_NE (first, nullptr) << error;
        auto document = documentOf (e2e::chunkWithId (saveAll (*first), e2e::juceChunk));
        ASSERT_NE (document, nullptr);
        ASSERT_EQ (document->getTagName(), "tovrikPatch");
        ASSERT_EQ (document->getChildByName ("Properties")->getNumChildElements(), 12);

        // The processor's product identifier is the one the effect is registered under.
        EXPECT_EQ (document->getChildByName ("Properties")->getStringAttribute ("deviceProductID").toStdString(),
                   host.description().effects.front().identifier);

        // The altered document is loaded back into the same instance; only the framework's chunk
        // is restored here.
        alterEverything (*document);
        ASSERT_EQ (first->restoreChunk (chunkOf (*document)), 0);

        // What the first instance now holds is the altered state, all 24 rows of it.
        altered = documentOf (e2e::chunkWithId (saveAll (*first), e2e::juceChunk));
        ASSERT_NE (altered, nullptr);
        // With false as the second argument, attributes must also appear in the same order. On a
        // mismatch, both documents are printed for comparison.
        EXPECT_TRUE (altered->isEquivalentTo (document.get(), false))
            << altered->toString().toStdString() << "\n----\n" << document->toString().toStdString();

        const auto saved = saveAll (*first);
        auto second = host.createInstance (48000.0, 2, error);
        ASSERT_NE (second, nullptr) << error;
        // The second instance gets only the framework's chunk from the first. Its controls chunk
        // and its host parameters are then checked to follow from that chunk alone.
        ASSERT_EQ (second->restoreChunk (e2e::chunkWithId (saved, e2e::juceChunk)), 0);

        const auto restored = saveAll (*second);
        auto restoredDocument = documentOf (e2e::chunkWithId (restored, e2e::juceChunk));
        ASSERT_NE (restoredDocument, nullptr);
        EXPECT_TRUE (restoredDocument->isEquivalentTo (altered.get(), false));

        // The host parameters follow the restored program: the controls chunks agree too.
        EXPECT_EQ (e2e::chunkWithId (restored, e2e::elck).data, e2e::chunkWithId (saved, e2e::elck).data);

        // Values are compared exactly rather than within a tolerance, since both instances should
        // reach them from the same document.
        for (const auto& id : e2e::expectedParameterIds())
            EXPECT_EQ (second->parameterValue (id), first->parameterValue (id)) << id;
    }

    EXPECT_TRUE (host.unload());
}

// A state file that is not what the render command wrote (a chunk's data not Base64, a
// format version other than its own) is refused before anything is rendered or written.
namespace
{
// A named change applied in place to the parsed state file; the name is used as the test's name
// and in failure output.
struct StateFileDamage
{
    const char* name;
    void (*apply) (juce::var& root);
};

void PrintTo (const StateFileDamage& d, std::ostream* os) { *os << d.name; }

// Reads the "data" member of the chunk at the given index as text.
juce::String dataOf (const juce::var& root, int chunk) { return root["chunks"][chunk]["data"].toString(); }

void setData (juce::var& root, int chunk, const juce::String& text)
{
    // Subscripting only reads, so the write goes through the chunk's shared DynamicObject, and the
    // change lands inside root itself.
    root["chunks"][chunk].getDynamicObject()->setProperty ("data", text);
}

class DamagedStateFile : public ::testing::TestWithParam<StateFileDamage>
{
protected:
    void SetUp() override
    {
        folder = e2e::scratchFolder().getNonexistentChildFile ("state", "", false);
        ASSERT_TRUE (folder.createDirectory());
        juce::String error;
        // The 4800-sample stereo input at 48 kHz is used by every render in the fixture.
        ASSERT_TRUE (WavFile::write (path ("in.wav"), e2e::testSignal (2, 4800, 48000.0), 48000.0, error)) << error;

        // A real state file of a session with a setting moved, so every chunk has data.
        const auto saved = e2e::runHost ({ "render", e2e::pluginPath(), "--in", arg ("in.wav"), "--out", arg ("first.wav"),
                                           "--set", "ZBQX_000300=0.9", "--state-out", arg ("saved.json") });
        ASSERT_EQ (saved.exitCode, 0) << saved.err;
        root = juce::JSON::parse (path ("saved.json").loadFileAsString());
        ASSERT_TRUE (root.isObject());
        // Exactly two chunks are expected. The tests address them as index 0 and index 1, and
        // index 1 is checked elsewhere to be the framework's chunk.
        ASSERT_EQ (root["chunks"].size(), 2);
    }

    void TearDown() override { folder.deleteRecursively(); }

    // Writes the given state to state.json and renders with it. Output audio and the state written
    // back go to their own names, so a test can tell whether either appeared.
    e2e::CommandResult renderWithState (const juce::var& state)
    {
        EXPECT_TRUE (path ("state.json").replaceWithText (juce::JSON::toString (state)));
        return e2e::runHost ({ "render", e2e::pluginPath(), "--in", arg ("in.wav"), "--out", arg ("out.wav"),
                               "--state-in", arg ("state.json"), "--state-out", arg ("state-out.json") });
    }

    juce::File path (const char* name) const { return folder.getChildFile (name); }
    std::string arg (const char* name) const { return path (name).getFullPathName().toStdString(); }

    juce::File folder;
    juce::var root;
};
} // namespace

TEST_F (DamagedStateFile, TheUndamagedFileAsWrittenAgainIsRestored)
{
    // Root is re-serialised unchanged. The host must then write back byte-for-byte the file it
    // wrote in SetUp.
    const auto result = renderWithState (root);
    ASSERT_EQ (result.exitCode, 0) << result.err;
    EXPECT_TRUE (path ("out.wav").existsAsFile());
    EXPECT_EQ (path ("state-out.json").loadFileAsString(), path ("saved.json").loadFileAsString());
}

// The effect's own document spelt otherwise (a comment after the declaration) is taken, also
// when it holds the state the effect already has, which restoring it changes in nothing. The
// effect then writes it again as it writes it.
TEST_F (DamagedStateFile, TheEffectsOwnDocumentIsTakenHoweverItIsSpelt)
{
    // A render with no settings produces a second state file that holds the factory state.
    const auto factory = e2e::runHost ({ "render", e2e::pluginPath(), "--in", arg ("in.wav"), "--out", arg ("first.wav"),
                                         "--state-out", arg ("factory.json") });
    ASSERT_EQ (factory.exitCode, 0) << factory.err;

    for (const char* source : { "saved.json", "factory.json" })
    {
        auto state = juce::JSON::parse (path (source).loadFileAsString());
        ASSERT_EQ (state["chunks"][1]["id"].toString(), "juce");
        juce::MemoryOutputStream chunk;
        ASSERT_TRUE (juce::Base64::convertFromBase64 (chunk, dataOf (state, 1)));
        const auto text = juce::String::fromUTF8 (static_cast<const char*> (chunk.getData()) + 8, (int) chunk.getDataSize() - 9);
        const auto respelt = text.replaceFirstOccurrenceOf ("?>", "?>\n<!-- spelt otherwise -->");
        // A difference proves the text had a "?>" declaration end, so the comment was actually
        // inserted.
        ASSERT_NE (respelt, text);

        juce::MemoryOutputStream data;
        data.writeInt (0x21324356);
        // The stored length counts the terminating zero byte, which is written on the next line.
        data.writeInt ((int) respelt.getNumBytesAsUTF8() + 1);
        data.write (respelt.toRawUTF8(), respelt.getNumBytesAsUTF8() + 1);
        setData (state, 1, juce::Base64::toBase64 (data.getData(), data.getDataSize()));

        const auto result = renderWithState (state);
        ASSERT_EQ (result.exitCode, 0) << source << ": " << result.err;
        // The written state equals the source file, so the effect wrote its own spelling again and
        // dropped the inserted comment.
        EXPECT_EQ (path ("state-out.json").loadFileAsString(), path (source).loadFileAsString()) << source;
    }
}

TEST_P (DamagedStateFile, OneErrorLineExitOneNothingWritten)
{
    GetParam().apply (root);
    const auto result = renderWithState (root);

    EXPECT_EQ (result.exitCode, 1) << result.err;
    EXPECT_EQ (result.out, "");
    // Exactly one newline means the error is a single line.
    EXPECT_EQ (std::count (result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_EQ (result.err.rfind ("zbqx-host: error: ", 0), 0u) << result.err;
    EXPECT_NE (result.err.find (arg ("state.json")), std::string::npos) << "names the file: " << result.err;
    EXPECT_FALSE (path ("out.wav").exists());
    EXPECT_FALSE (path ("state-out.json").exists());
    // The four entries are in.wav, first.wav and saved.json from SetUp, plus state.json from
    // renderWithState.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 4) << "nothing else appeared";
}

// Dropping one character leaves a final Base64 group of fewer than four characters; "*" is outside
// the Base64 alphabet. Versions 2, 0 and a missing version are each refused.
INSTANTIATE_TEST_SUITE_P (
    Damage, DamagedStateFile,
    ::testing::Values (
        StateFileDamage { "DataWithACharacterOutsideBase64",
                          [] (juce::var& r) { setData (r, 0, "*" + dataOf (r, 0).substring (1)); } },
        StateFileDamage { "DataCutShortOfAWholeGroup",
                          [] (juce::var& r) { setData (r, 1, dataOf (r, 1).dropLastCharacters (1)); } },
        StateFileDamage { "DataAsPlainText", [] (juce::var& r) { setData (r, 1, "<tovrikPatch/>"); } },
        StateFileDamage { "NextFormatVersion", [] (juce::var& r) { r.getDynamicObject()->setProperty ("version", 2); } },
        StateFileDamage { "FormatVersionZero", [] (juce::var& r) { r.getDynamicObject()->setProperty ("version", 0); } },
        StateFileDamage { "NoFormatVersion", [] (juce::var& r) { r.getDynamicObject()->removeProperty ("version"); } }),
    [] (const ::testing::TestParamInfo<StateFileDamage>& info) { return std::string (info.param.name); });
