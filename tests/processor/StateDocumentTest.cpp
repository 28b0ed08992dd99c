/*
 * Exercises the processor's state document. buildStateXml(true) writes the preset form: the
 * current program's active row as Value elements. buildStateXml(false) writes the full form:
 * activePreset, twelve Preset elements of two Channel rows each, and the MISCELLANEOUS editor
 * settings. loadStateXml reads either form back and returns a result code, and the chunk entry
 * points carry the same text. The helpers write documents as text, so malformed variants can be
 * fed through parseXML or through chunkFromText exactly as a host would hand them over. The tests
 * check which fields change, how text values are clamped and quantised, and that refused input
 * changes nothing.
 */
#include "ProcessorTestSupport.h"
#include "ProductInfo.h"

#include <gtest/gtest.h>

namespace
{
// Wraps document text in the framework's binary chunk: magic number, length, UTF-8 text, nul.
juce::MemoryBlock chunkFromText (const juce::String& text)
{
    juce::MemoryBlock block;
    // With false, the stream writes the block from its start instead of appending.
    juce::MemoryOutputStream out (block, false);
    out.writeInt (0x21324356);
    // The length counts the UTF-8 bytes plus the nul written below. For example, "<a/>" is 4
    // bytes, so the length is 5.
    out.writeInt ((int) text.getNumBytesAsUTF8() + 1);
    out << text;
    out.writeByte (0);
    // Flushing trims the block to the bytes written, so its size matches the header and the text.
    out.flush();
    return block;
}

void loadState (ZemplarBrosnaQXAudioProcessor& p, const juce::String& text)
{
    const auto chunk = chunkFromText (text);
    // The chunk's own size is passed, so the loader sees exactly the header, the text and the nul.
    p.setStateInformation (chunk.getData(), (int) chunk.getSize());
}

std::unique_ptr<juce::XmlElement> parse (const juce::String& text)
{
    // parseXML returns null for text it cannot parse. The tests assert non-null wherever they rely
    // on a document.
    return juce::parseXML (text);
}

// Read when used: another unit's constants may not be built yet while this one initialises.
juce::String productId() { return ProductInfo::productIdentifier; }

juce::String presetDocument (const juce::String& values, const juce::String& properties = {})
{
    // A non-empty properties string replaces all three default attributes. That lets a case drop
    // them, reorder them or change any of them.
    const auto attrs = properties.isEmpty()
                           ? "deviceProductID=\"" + productId() + "\" deviceVersion=\"1.0.0\" presetVersion=\"1.0\""
                           : properties;
    // This is the preset form: the root, DeviceName and one Properties element, with no
    // activePreset attribute.
    return "<tovrikPatch version=\"1.0\"><DeviceName>Zemplar Brosna QX</DeviceName><Properties " + attrs + ">"
           + values + "</Properties></tovrikPatch>";
}

juce::String valueElement (const juce::String& id, const juce::String& text)
{
    // The type attribute is always "number" here.
    // StateDocument.UnknownPropertiesAreIgnoredAndUnnamedParametersKept shows that the loader
    // names the parameter by the first attribute, whatever the tag.
    return "<Value property=\"" + id + "\" type=\"number\">" + text + "</Value>";
}

// One "Preset" element whose rows carry the given value elements.
juce::String programElement (int index, const juce::String& activeChannel, const juce::String& rowA, const juce::String& rowB)
{
    // Row paths are "A<index>.tbqxp" and "B<index>.tbqxp". ActivePresetAndRowSelectTheCurrentRow
    // relies on B10.tbqxp.
    return "<Preset preset=\"" + juce::String (index) + "\" activeChannel=\"" + activeChannel + "\">"
           + "<Channel channel=\"0\" presetPath=\"A" + juce::String (index) + ".tbqxp\">" + rowA + "</Channel>"
           + "<Channel channel=\"1\" presetPath=\"B" + juce::String (index) + ".tbqxp\">" + rowB + "</Channel></Preset>";
}

juce::String fullDocument (const juce::String& activePreset, const juce::String& programsText, const juce::String& misc = {})
{
    // The misc elements are placed after Properties as siblings, where buildStateXml(false) puts
    // its MISCELLANEOUS elements.
    return "<tovrikPatch version=\"1.0\"><DeviceName>Zemplar Brosna QX</DeviceName><Properties deviceProductID=\""
           + productId() + "\" deviceVersion=\"1.0.0\" presetVersion=\"1.0\" activePreset=\"" + activePreset + "\">"
           + programsText + "</Properties>" + misc + "</tovrikPatch>";
}

void fillDistinctRows (ZemplarBrosnaQXAudioProcessor& p)
{
    for (int prog = 0; prog < 12; ++prog)
        for (int r = 0; r < 2; ++r)
        {
            auto& row = p.programs[prog].values[r];
            // k runs from 0 to 23, one value per row, so no two of the 24 rows hold the same
            // values.
            const int k = prog * 2 + r;
            // Index 0 is on/off and alternates with k, giving 0 or 1.
            row[0] = (float) (k % 2);
            // Index 2 is a two-option choice: (k / 2) % 2. For k = 5, 5 / 2 = 2 and 2 % 2 = 0.
            row[2] = (float) ((k / 2) % 2);
            // Index 9 has four steps: 0, 1/3, 2/3 and 1. For k = 5, 5 % 4 = 1, giving 1/3.
            row[9] = (float) (k % 4) / 3.0f;

            for (int i : { 1, 3, 4, 5, 6, 7, 8 })
                row[i] = (float) ((k * 37 + i * 11) % 1000) / 1000.0f;

            // Every row gets its own path, so a row that loads from another row's element shows
            // up.
            p.programs[prog].presetPath[r] = "Folder " + juce::String (prog) + "/Row " + juce::String (r) + ".tbqxp";
        }
}

// What a row value reads back as after the document's text form.
float expectedAfterText (const ParamInfo& info, float written)
{
    // numSteps 0 marks an on/off parameter. Any value above 0 is written as true and reads back as
    // 1.
    if (info.numSteps == 0)
        return written > 0.0f ? 1.0f : 0.0f;
    if (info.isChoice)
        return (float) (juce::roundToInt ((float) info.numSteps * written) / (info.numSteps + 0.000001));
    // Continuous values are written with five decimals. The 5e-6 tolerance in the callers is half
    // of that last digit.
    return written;
}
} // namespace

TEST (StateDocument, FullFormRoundTripRestoresEverything)
{
    ZemplarBrosnaQXAudioProcessor source;
    fillDistinctRows (source);
    // A path full of XML special characters must survive escaping in the attribute.
    source.programs[3].presetPath[1] = "/full/path/with <odd> & \"chars\".tbqxp";

    for (int prog = 0; prog < 12; ++prog)
        source.programs[prog].activeChannel = prog % 3 == 0 ? 1 : 0;

    source.programs[7].activeChannel = 1;
    source.setCurrentProgram (7);
    source.settingsVisible = true;
    source.guiScale = 1.37f;

    juce::MemoryBlock state;
    source.getStateInformation (state);

    ZemplarBrosnaQXAudioProcessor target;
    target.prepareToPlay (44100.0, 256);
    // The processor is prepared and programChanged cleared first, so the check below proves the
    // load itself set the flag.
    target.programChanged = false;
    target.setStateInformation (state.getData(), (int) state.getSize());

    ASSERT_NE (target.lastStateXml, nullptr);
    EXPECT_TRUE (target.lastStateXml->hasTagName ("tovrikPatch"));
    EXPECT_EQ (target.getCurrentProgram(), 7);
    EXPECT_TRUE (target.settingsVisible);
    EXPECT_FLOAT_EQ (target.guiScale, 1.37f);
    EXPECT_TRUE (target.programChanged);
    EXPECT_TRUE (target.dspSynced);

    for (int prog = 0; prog < 12; ++prog)
    {
        SCOPED_TRACE (prog);
        EXPECT_EQ (target.programs[prog].activeChannel.load(), source.programs[prog].activeChannel.load());

        for (int r = 0; r < 2; ++r)
        {
            EXPECT_EQ (target.programs[prog].presetPath[r], source.programs[prog].presetPath[r]);

            // Every parameter is compared with expectedAfterText, because the text form quantises
            // choices and on/off values.
            for (auto* info : source.paramInfos)
                EXPECT_NEAR (target.programs[prog].values[r][info->paramIndex],
                             expectedAfterText (*info, source.programs[prog].values[r][info->paramIndex]), 5.0e-6f)
                    << "row " << r << " " << info->paramID;
        }
    }

    // The live parameters must follow program 7, row B.
    expectParametersMatchRow (target, 7, 1);
}

TEST (StateDocument, PresetPathsOfOddFileNamesKeepTheWholeState)
{
    // File names as the framework decodes them: bytes of a legacy encoding, or an unpaired
    // surrogate of a Windows name, give a surrogate or a number beyond U+10FFFF, which the
    // writer stores as a reference to that number.
    const juce::juce_wchar unpaired[] = { 'C', ':', '\\', 'p', 0xdc80, '.', 't', 'b', 'q', 'x', 'p', 0 };
    struct Case { const char* name; juce::String path; };
    const Case cases[] = {
        { "encoded surrogate", juce::String::fromUTF8 ("/presets/\xed\xa0\x80.tbqxp") },
        { "unpaired surrogate", juce::String (juce::CharPointer_UTF32 (reinterpret_cast<const juce::CharPointer_UTF32::CharType*> (unpaired))) },
        { "beyond U+10FFFF", juce::String::fromUTF8 ("/presets/\xf4\x90\x80\x80.tbqxp") },
        { "largest number the decoder gives", juce::String::fromUTF8 ("/presets/\xff\xbf\xbf\xbf.tbqxp") },
        { "several among real characters", juce::String::fromUTF8 ("/caf\xc3\xa9\xed\xbf\xbf/\xf7\xbf\xbf\xbf & x.tbqxp") },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::String expected;

        for (auto p = c.path.getCharPointer(); ! p.isEmpty();)
        {
            const auto character = p.getAndAdvance();
            // Each character that is a Unicode scalar value is kept. Surrogates and anything above
            // U+10FFFF become U+FFFD.
            const bool named = character <= 0x10ffff && (character < 0xd800 || character > 0xdfff);
            expected += juce::String::charToString (named ? character : 0xfffd);
        }

        // This guard ensures every case really contains a character that gets replaced. Otherwise
        // the case would test nothing new.
        ASSERT_NE (expected, c.path);

        ZemplarBrosnaQXAudioProcessor source;
        fillDistinctRows (source);
        source.programs[5].presetPath[0] = c.path;
        source.programs[9].activeChannel = 1;
        source.setCurrentProgram (9);
        source.settingsVisible = true;
        source.guiScale = 1.6f;

        juce::MemoryBlock state;
        source.getStateInformation (state);

        ZemplarBrosnaQXAudioProcessor target;
        target.setStateInformation (state.getData(), (int) state.getSize());

        ASSERT_NE (target.lastStateXml, nullptr);
        EXPECT_EQ (target.getCurrentProgram(), 9);
        EXPECT_TRUE (target.settingsVisible);
        EXPECT_FLOAT_EQ (target.guiScale, 1.6f);
        // Only the odd path changes: it reads back with replacement characters. The loops below
        // prove that the rest of the state arrived whole.
        EXPECT_EQ (target.programs[5].presetPath[0], expected);
        expectParametersMatchRow (target, 9, 1);

        for (int prog = 0; prog < 12; ++prog)
            for (int r = 0; r < 2; ++r)
            {
                // The odd path itself is compared above, so it is skipped here.
                if (prog != 5 || r != 0)
                {
                    EXPECT_EQ (target.programs[prog].presetPath[r], source.programs[prog].presetPath[r]);
                }

                for (auto* info : source.paramInfos)
                    EXPECT_NEAR (target.programs[prog].values[r][info->paramIndex],
                                 expectedAfterText (*info, source.programs[prog].values[r][info->paramIndex]), 5.0e-6f)
                        << "program " << prog << " row " << r << " " << info->paramID;
            }
    }
}

TEST (StateDocument, PresetFormWritesTheActiveRowInTextForm)
{
    ZemplarBrosnaQXAudioProcessor p;
    p.setCurrentProgram (2);
    p.programs[2].activeChannel = 1;
    auto& row = p.programs[2].values[1];
    // The written values cover three kinds. Index 0 is on/off, index 2 is a two-option choice, and
    // index 9 is a four-step choice. The others test five-decimal rounding: 0.123456 and 0.000004
    // round, and 0.99999 stays exact.
    const float written[] = { 0.0f, 0.5f, 0.0f, 0.123456f, 1.0f, 0.000004f, 0.99999f, 0.25f, 0.3f, 2.0f / 3.0f };

    for (int i = 0; i < 10; ++i)
        row[i] = written[i];

    const auto doc = p.buildStateXml (true);
    EXPECT_TRUE (doc.hasTagName ("tovrikPatch"));
    EXPECT_EQ (doc.getAttributeName (0), juce::String ("version"));
    EXPECT_EQ (doc.getAttributeValue (0), juce::String ("1.0"));
    ASSERT_EQ (doc.getNumChildElements(), 2);
    EXPECT_TRUE (doc.getChildElement (0)->hasTagName ("DeviceName"));
    EXPECT_EQ (doc.getChildElement (0)->getAllSubText(), juce::String ("Zemplar Brosna QX"));

    const auto* props = doc.getChildElement (1);
    ASSERT_TRUE (props->hasTagName ("Properties"));
    // The preset form carries exactly three attributes and no activePreset.
    ASSERT_EQ (props->getNumAttributes(), 3);
    EXPECT_EQ (props->getAttributeName (0), juce::String ("deviceProductID"));
    EXPECT_EQ (props->getAttributeValue (0), productId());
    EXPECT_EQ (props->getAttributeName (1), juce::String ("deviceVersion"));
    EXPECT_EQ (props->getAttributeValue (1), juce::String ("1.0.0"));
    EXPECT_EQ (props->getAttributeName (2), juce::String ("presetVersion"));
    EXPECT_EQ (props->getAttributeValue (2), juce::String ("1.0"));
    // There are ten Value elements, one per parameter, in paramInfos order.
    ASSERT_EQ (props->getNumChildElements(), 10);

    // Traced: 0 on index 0 gives "false"; 0 on index 2 gives "0"; 0.123456 gives "0.12346"; 2/3 on
    // index 9 gives round(3 × 2/3) = 2.
    const char* expectedTexts[] = { "false", "0.50000", "0", "0.12346", "1.00000", "0.00000", "0.99999", "0.25000", "0.30000", "2" };
    const char* expectedTypes[] = { "boolean", "number", "number", "number", "number", "number", "number", "number", "number", "number" };

    for (int i = 0; i < 10; ++i)
    {
        const auto* v = props->getChildElement (i);
        SCOPED_TRACE (i);
        EXPECT_TRUE (v->hasTagName ("Value"));
        EXPECT_EQ (v->getAttributeName (0), juce::String ("property"));
        EXPECT_EQ (v->getAttributeValue (0), p.paramInfos[i]->paramID);
        EXPECT_EQ (v->getAttributeName (1), juce::String ("type"));
        EXPECT_EQ (v->getAttributeValue (1), juce::String (expectedTypes[i]));
        EXPECT_EQ (v->getAllSubText(), juce::String (expectedTexts[i]));
    }

    // 0.2 on the on/off parameter is above 0, so it writes "true". 1.0 on the four-step choice
    // writes round(3) = 3.
    row[0] = 0.2f;
    row[9] = 1.0f;
    const auto doc2 = p.buildStateXml (true);
    EXPECT_EQ (doc2.getChildElement (1)->getChildElement (0)->getAllSubText(), juce::String ("true"));
    EXPECT_EQ (doc2.getChildElement (1)->getChildElement (9)->getAllSubText(), juce::String ("3"));
}

TEST (StateDocument, FullFormHoldsEveryProgramAndTheEditorSettings)
{
    ZemplarBrosnaQXAudioProcessor p;
    p.setCurrentProgram (4);
    p.settingsVisible = true;
    p.guiScale = 0.75f;
    p.programs[9].activeChannel = 1;

    const auto doc = p.buildStateXml (false);
    // The four children are DeviceName, Properties, and two MISCELLANEOUS elements.
    ASSERT_EQ (doc.getNumChildElements(), 4);
    const auto* props = doc.getChildElement (1);
    // The fourth attribute, activePreset, holds the current program, which is 4 here.
    ASSERT_EQ (props->getNumAttributes(), 4);
    EXPECT_EQ (props->getAttributeName (3), juce::String ("activePreset"));
    EXPECT_EQ (props->getAttributeValue (3), juce::String ("4"));
    ASSERT_EQ (props->getNumChildElements(), 12);

    int values = 0;

    for (int prog = 0; prog < 12; ++prog)
    {
        const auto* preset = props->getChildElement (prog);
        EXPECT_TRUE (preset->hasTagName ("Preset"));
        EXPECT_EQ (preset->getAttributeName (0), juce::String ("preset"));
        EXPECT_EQ (preset->getAttributeValue (0), juce::String (prog));
        EXPECT_EQ (preset->getAttributeName (1), juce::String ("activeChannel"));
        EXPECT_EQ (preset->getAttributeValue (1), juce::String (prog == 9 ? "1" : "0"));
        ASSERT_EQ (preset->getNumChildElements(), 2);

        for (int r = 0; r < 2; ++r)
        {
            const auto* channel = preset->getChildElement (r);
            EXPECT_TRUE (channel->hasTagName ("Channel"));
            EXPECT_EQ (channel->getAttributeName (0), juce::String ("channel"));
            EXPECT_EQ (channel->getAttributeValue (0), juce::String (r));
            EXPECT_EQ (channel->getAttributeName (1), juce::String ("presetPath"));
            // Every row of a fresh processor carries the same default path.
            EXPECT_EQ (channel->getAttributeValue (1), juce::String ("Sunny Sky.tbqxp"));
            values += channel->getNumChildElements();
        }
    }

    // The count is 12 programs × 2 rows × 10 values = 240.
    EXPECT_EQ (values, 240);

    const auto* view = doc.getChildElement (2);
    const auto* scale = doc.getChildElement (3);
    EXPECT_TRUE (view->hasTagName ("MISCELLANEOUS"));
    EXPECT_TRUE (scale->hasTagName ("MISCELLANEOUS"));
    EXPECT_EQ (view->getAttributeName (0), juce::String ("id"));
    EXPECT_EQ (view->getAttributeName (1), juce::String ("value"));
    EXPECT_EQ (view->getAttributeValue (0), juce::String ("VIEW"));
    // VIEW writes settingsVisible as 1. SCALE writes guiScale, 0.75 here.
    EXPECT_EQ (view->getAttributeValue (1), juce::String ("1"));
    EXPECT_EQ (scale->getAttributeValue (0), juce::String ("SCALE"));
    EXPECT_DOUBLE_EQ (scale->getDoubleAttribute ("value"), 0.75);
}

TEST (StateDocument, PresetLoadResultCodes)
{
    const auto values = valueElement ("ZBQX_000300", "0.61000");
    struct Case { const char* name; juce::String text; int code; bool applied; };
    // The codes: 0 means no usable document (wrong root, no Properties, or null). 2 means the
    // product identifier is not the first attribute or does not match exactly. 1 means applied. 4
    // means applied from a presetVersion above 1.0. A missing version, a textual one or an
    // unreadable one counts as 1.
    const Case cases[] = {
        { "wrong root", "<otherPatch><Properties deviceProductID=\"" + productId() + "\">" + values + "</Properties></otherPatch>", 0, false },
        { "no Properties", "<tovrikPatch version=\"1.0\"><DeviceName/></tovrikPatch>", 0, false },
        { "identifier second", presetDocument (values, "deviceVersion=\"1.0.0\" deviceProductID=\"" + productId() + "\" presetVersion=\"1.0\""), 2, false },
        { "other product", presetDocument (values, "deviceProductID=\"com.example.other\" deviceVersion=\"1.0.0\" presetVersion=\"1.0\""), 2, false },
        { "identifier with blank", presetDocument (values, "deviceProductID=\" " + productId() + "\" presetVersion=\"1.0\""), 2, false },
        { "version 1.0", presetDocument (values), 1, true },
        { "version missing", presetDocument (values, "deviceProductID=\"" + productId() + "\""), 1, true },
        { "version 1.5", presetDocument (values, "deviceProductID=\"" + productId() + "\" deviceVersion=\"1.0.0\" presetVersion=\"1.5\""), 4, true },
        { "version text", presetDocument (values, "deviceProductID=\"" + productId() + "\" deviceVersion=\"1.0.0\" presetVersion=\"new\""), 1, true },
        { "version with a long exponent", presetDocument (values, "deviceProductID=\"" + productId() + "\" deviceVersion=\"1.0.0\" presetVersion=\"2e-4294967296\""), 1, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ZemplarBrosnaQXAudioProcessor p;
        // The processor is prepared, so the checks below see a load that runs against a playing
        // setup.
        p.prepareToPlay (44100.0, 256);
        const auto xml = parse (c.text);
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (p.loadStateXml (xml.get(), true), c.code);
        // ZBQX_000300 is parameter 4, whose fresh value is 0.176. A refused document must leave it
        // there.
        EXPECT_FLOAT_EQ (p.getProgramValue (4), c.applied ? 0.61f : 0.176f);
        EXPECT_NEAR (normalised (p.driveGain), c.applied ? 0.61f : 0.176f, 1.0e-5f);
        // Whatever the code, every load ends with the DSP synced and the processor not suspended.
        EXPECT_TRUE (p.dspSynced);
        EXPECT_FALSE (p.isSuspended());
    }

    ZemplarBrosnaQXAudioProcessor p;
    EXPECT_EQ (p.loadStateXml (nullptr, true), 0);
    EXPECT_EQ (p.loadStateXml (nullptr, false), 0);
}

TEST (StateDocument, PresetLoadTouchesOnlyTheActiveRow)
{
    ZemplarBrosnaQXAudioProcessor p;
    p.setCurrentProgram (6);
    p.programs[6].activeChannel = 1;
    p.programs[6].presetPath[1] = "Mine.tbqxp";
    p.settingsVisible = true;
    p.guiScale = 1.5f;

    // ZBQX_000400 is parameter 5 and ZBQX_000810 is parameter 9. The text "2" on the four-step
    // choice reads as 2 / 3.000001.
    const auto xml = parse (presetDocument (valueElement ("ZBQX_000400", "0.25000") + valueElement ("ZBQX_000810", "2")));
    EXPECT_EQ (p.loadStateXml (xml.get(), true), 1);

    EXPECT_FLOAT_EQ (p.programs[6].values[1][5], 0.25f);
    EXPECT_FLOAT_EQ (p.programs[6].values[1][9], (float) (2.0 / 3.000001));
    // The oversampling parameter follows index 9, taking its index 2.
    EXPECT_EQ (p.oversampling->getIndex(), 2);
    EXPECT_FLOAT_EQ (p.programs[6].values[0][5], 0.691f);
    // A parameter the preset does not name keeps its old value in the row; it is not reset.
    EXPECT_FLOAT_EQ (p.programs[6].values[1][4], 0.176f);
    // The path, the current program and the editor settings are never touched by a preset load.
    EXPECT_EQ (p.programs[6].presetPath[1], juce::String ("Mine.tbqxp"));
    EXPECT_EQ (p.getCurrentProgram(), 6);
    EXPECT_TRUE (p.settingsVisible);
    EXPECT_FLOAT_EQ (p.guiScale, 1.5f);

    for (int prog = 0; prog < 12; ++prog)
    {
        EXPECT_FLOAT_EQ (p.programs[prog].values[0][5], 0.691f) << prog;
        // Only row B of program 6 received the value.
        EXPECT_FLOAT_EQ (p.programs[prog].values[1][5], prog == 6 ? 0.25f : 0.691f) << prog;
    }
}

TEST (StateDocument, OnOffTextIsExactlyTrueAfterTrimming)
{
    struct Case { const char* text; bool on; };
    const Case cases[] = { { "true", true }, { " true ", true }, { "\n\ttrue\n", true }, { "True", false },
                           { "TRUE", false }, { "1", false }, { "yes", false }, { "", false }, { "truer", false } };

    for (const auto& c : cases)
    {
        ZemplarBrosnaQXAudioProcessor p;
        // Each case starts opposite to its expected result, so the load must really set the value.
        p.programs[0].values[0][0] = c.on ? 0.0f : 1.0f;
        p.setCurrentProgram (0);
        auto xml = parse (presetDocument ("<Value property=\"ZBQX_000000\" type=\"boolean\"/>"));
        // The text is added after parsing, so whitespace-only and empty texts reach the loader
        // exactly as written.
        xml->getChildByName ("Properties")->getChildElement (0)->addTextElement (c.text);
        EXPECT_EQ (p.loadStateXml (xml.get(), true), 1);
        // The text is trimmed and then must equal "true" exactly, with the same case. Everything
        // else reads as off.
        EXPECT_EQ (p.onBypass->get(), c.on) << "'" << c.text << "'";
        EXPECT_FLOAT_EQ (p.getProgramValue (0), c.on ? 1.0f : 0.0f) << "'" << c.text << "'";
    }
}

TEST (StateDocument, ChoiceTextsReadJustBelowTheirStep)
{
    struct Case { const char* id; const char* text; int paramIndex; int index; double expected; };
    const Case cases[] = {
        { "ZBQX_000810", "3", 9, 3, 3.0 / 3.000001 },
        { "ZBQX_000810", "1", 9, 1, 1.0 / 3.000001 },
        { "ZBQX_000810", "0", 9, 0, 0.0 },
        { "ZBQX_000100", "0", 2, 0, 0.0 },
        { "ZBQX_000100", "1", 2, 1, 1.0 / 1.000001 },
    };

    for (const auto& c : cases)
    {
        ZemplarBrosnaQXAudioProcessor p;
        const auto xml = parse (presetDocument (valueElement (c.id, c.text)));
        EXPECT_EQ (p.loadStateXml (xml.get(), true), 1);
        EXPECT_FLOAT_EQ (p.getProgramValue (c.paramIndex), (float) c.expected) << c.id << " " << c.text;
        // The parameter at the same index is a choice, and its index must equal the text.
        auto* choice = dynamic_cast<juce::AudioParameterChoice*> (p.getParameters()[c.paramIndex]);
        EXPECT_EQ (choice->getIndex(), c.index);
    }
}

TEST (StateDocument, UnknownPropertiesAreIgnoredAndUnnamedParametersKept)
{
    ZemplarBrosnaQXAudioProcessor p;
    // Parameter 1 is set to 0.9 first. Neither unknown id names it, so it must keep 0.9.
    p.setParameterValue (1, 0.9f);
    const auto xml = parse (presetDocument (valueElement ("ZBQX_999999", "0.1") + valueElement ("inputVol", "0.1")
                                            + "<Other property=\"ZBQX_000600\">0.44000</Other>"
                                            + valueElement ("ZBQX_000200", "0.3") + valueElement ("ZBQX_000200", "0.35000")));
    EXPECT_EQ (p.loadStateXml (xml.get(), true), 1);
    EXPECT_FLOAT_EQ (p.getProgramValue (1), 0.9f);
    EXPECT_FLOAT_EQ (p.getProgramValue (7), 0.44f) << "any tag counts, the first attribute names the parameter";
    EXPECT_FLOAT_EQ (p.getProgramValue (3), 0.35f) << "a parameter named twice takes the later value";
    // Parameter 4 is not in the document and stays at its fresh 0.176.
    EXPECT_FLOAT_EQ (p.getProgramValue (4), 0.176f);
}

TEST (StateDocument, ValuesFromADocumentAreNumbersWithinRange)
{
    struct Case { const char* text; int paramIndex; const char* id; float expected; };
    const Case cases[] = {
        { "nan", 3, "ZBQX_000200", 0.0f },
        { "NaN", 3, "ZBQX_000200", 0.0f },
        { "abc", 3, "ZBQX_000200", 0.0f },
        { "", 3, "ZBQX_000200", 0.0f },
        { "1e999", 3, "ZBQX_000200", 1.0f },
        { "-1e999", 3, "ZBQX_000200", 0.0f },
        { "inf", 3, "ZBQX_000200", 1.0f },
        { "7.5", 3, "ZBQX_000200", 1.0f },
        { "-0.2", 3, "ZBQX_000200", 0.0f },
        { "0.4abc", 3, "ZBQX_000200", 0.4f },
        { "99", 9, "ZBQX_000810", 1.0f },
        { "-2", 9, "ZBQX_000810", 0.0f },
        { "nan", 9, "ZBQX_000810", 0.0f },
        { "123456789012345678901234567890", 2, "ZBQX_000100", 1.0f },
        // Exponents too long for the framework's reader.
        { "4e-4294967297", 3, "ZBQX_000200", 0.0f },
        { "2e-00000000000000000000000000000000000004294967296", 9, "ZBQX_000810", 0.0f },
        { "0.001e4294967297", 3, "ZBQX_000200", 1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);

        ZemplarBrosnaQXAudioProcessor presetTarget;
        // The value starts at 0.5, so the cases expecting 0 prove that a change happened.
        presetTarget.setParameterValue (c.paramIndex, 0.5f);
        const auto xml = parse (presetDocument (valueElement (c.id, c.text)));
        EXPECT_EQ (presetTarget.loadStateXml (xml.get(), true), 1);
        EXPECT_FLOAT_EQ (presetTarget.getProgramValue (c.paramIndex), c.expected);

        ZemplarBrosnaQXAudioProcessor stateTarget;
        // The same text goes through the full form, as program 0, row A, and must give the same
        // value there.
        loadState (stateTarget, fullDocument ("0", programElement (0, "0", valueElement (c.id, c.text), {})));
        EXPECT_FLOAT_EQ (stateTarget.programs[0].values[0][c.paramIndex], c.expected);
        expectParametersMatchRow (stateTarget, 0, 0);
    }
}

// "activePreset" is read as its leading integer (0 when there is none); a value naming no
// program selects program 0, row A.
TEST (StateDocument, ActivePresetOutsideTheTableSelectsProgramZeroRowA)
{
    struct Case { const char* active; int row; };
    // "12", "-1" and the 20-digit values name no program, so program 0 falls back to row A. "x",
    // "", and "0abc" read as 0, which names program 0 itself, so its row B survives.
    const Case cases[] = { { "12", 0 }, { "-1", 0 }, { "99999999999999999999", 0 }, { "-99999999999999999999", 0 },
                           { "x", 1 }, { "", 1 }, { "0abc", 1 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.active);
        ZemplarBrosnaQXAudioProcessor p;
        // Program 5 is selected first, so getting program 0 afterwards proves the load chose it.
        p.setCurrentProgram (5);

        juce::String programsText;

        for (int i = 0; i < 12; ++i)
            programsText += programElement (i, "1", {}, {});

        loadState (p, fullDocument (c.active, programsText));
        EXPECT_EQ (p.getCurrentProgram(), 0);
        EXPECT_EQ (p.programs[0].activeChannel.load(), c.row);
        // Only program 0's row is forced. Program 1 keeps row B either way.
        EXPECT_EQ (p.programs[1].activeChannel.load(), 1);
    }
}

TEST (StateDocument, ActivePresetAndRowSelectTheCurrentRow)
{
    ZemplarBrosnaQXAudioProcessor p;
    juce::String programsText;

    for (int i = 0; i < 12; ++i)
        programsText += programElement (i, i == 10 ? "1" : "0", valueElement ("ZBQX_000300", "0.10000"),
                                        valueElement ("ZBQX_000300", "0.90000"));

    loadState (p, fullDocument ("10", programsText));
    EXPECT_EQ (p.getCurrentProgram(), 10);
    EXPECT_EQ (p.programs[10].activeChannel.load(), 1);
    // The drive gain follows program 10, row B, which holds 0.9.
    EXPECT_NEAR (normalised (p.driveGain), 0.9f, 1.0e-5f);
    EXPECT_EQ (p.programs[10].presetPath[1], juce::String ("B10.tbqxp"));
}

TEST (StateDocument, EditorSettingsFollowTheMiscellaneousElements)
{
    struct Case { const char* name; juce::String misc; bool visible; float scale; };
    const Case cases[] = {
        { "absent", {}, true, 1.25f },
        { "scale without value", "<MISCELLANEOUS id=\"SCALE\"/>", true, 0.0f },
        { "view off", "<MISCELLANEOUS id=\"VIEW\" value=\"0\"/>", false, 1.25f },
        { "both", "<MISCELLANEOUS id=\"VIEW\" value=\"1\"/><MISCELLANEOUS id=\"SCALE\" value=\"1.8\"/>", true, 1.8f },
        { "first view wins", "<MISCELLANEOUS id=\"VIEW\" value=\"0\"/><MISCELLANEOUS id=\"VIEW\" value=\"1\"/>", false, 1.25f },
        { "scale nan", "<MISCELLANEOUS id=\"SCALE\" value=\"nan\"/>", true, 0.0f },
        { "scale huge", "<MISCELLANEOUS id=\"SCALE\" value=\"1e300\"/>", true, 10.0f },
        { "scale with a long exponent", "<MISCELLANEOUS id=\"SCALE\" value=\"15e-4294967297\"/>", true, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ZemplarBrosnaQXAudioProcessor p;
        p.settingsVisible = true;
        p.guiScale = 1.25f;
        loadState (p, fullDocument ("0", {}, c.misc));
        EXPECT_EQ (p.settingsVisible.load(), c.visible);
        EXPECT_FLOAT_EQ (p.guiScale, c.scale);
    }
}

TEST (StateDocument, WrongRootChangesNothing)
{
    ZemplarBrosnaQXAudioProcessor p;
    p.setCurrentProgram (3);
    p.settingsVisible = true;
    p.programChanged = false;

    auto doc = fullDocument ("0", programElement (0, "1", valueElement ("ZBQX_000300", "0.9"), {}),
                             "<MISCELLANEOUS id=\"VIEW\" value=\"0\"/>");
    doc = doc.replace ("tovrikPatch", "otherPatch");
    const auto xml = parse (doc);
    // A full-form document with the wrong root returns 5 and changes nothing, not even the current
    // program.
    EXPECT_EQ (p.loadStateXml (xml.get(), false), 5);
    EXPECT_EQ (p.getCurrentProgram(), 3);
    EXPECT_TRUE (p.settingsVisible);
    EXPECT_FALSE (p.programChanged);
    EXPECT_FLOAT_EQ (p.programs[0].values[0][4], 0.176f);
    EXPECT_EQ (p.programs[0].activeChannel.load(), 0);
}

TEST (StateDocument, UnparsableChunkClearsTheLastDocumentOnly)
{
    ZemplarBrosnaQXAudioProcessor p;
    // There are no Preset elements, so activePreset 2 matches nothing and program 0 is selected.
    loadState (p, fullDocument ("2", {}));
    ASSERT_NE (p.lastStateXml, nullptr);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    p.setCurrentProgram (4);

    const char garbage[] = "not a chunk at all";
    // An unparsable chunk clears lastStateXml but keeps the program selection.
    p.setStateInformation (garbage, (int) sizeof (garbage));
    EXPECT_EQ (p.lastStateXml, nullptr);
    EXPECT_EQ (p.getCurrentProgram(), 4);

    // A null pointer with size 0 is accepted and clears the document in the same way.
    p.setStateInformation (nullptr, 0);
    EXPECT_EQ (p.lastStateXml, nullptr);
}

TEST (StateDocument, SurplusProgramsAndRowsAreSkipped)
{
    ZemplarBrosnaQXAudioProcessor p;
    juce::String programsText;

    // There are 20 programs of three rows each. Only the first 12 programs and rows 0 and 1 are
    // read.
    for (int i = 0; i < 20; ++i)
        programsText += "<Preset preset=\"" + juce::String (i) + "\" activeChannel=\"0\">"
                        + "<Channel channel=\"0\" presetPath=\"a.tbqxp\">" + valueElement ("ZBQX_000300", "0.30000") + "</Channel>"
                        + "<Channel channel=\"1\" presetPath=\"b.tbqxp\">" + valueElement ("ZBQX_000300", "0.40000") + "</Channel>"
                        + "<Channel channel=\"2\" presetPath=\"c.tbqxp\">" + valueElement ("ZBQX_000300", "0.50000") + "</Channel>"
                        + "</Preset>";

    loadState (p, fullDocument ("15", programsText));
    // activePreset 15 lies beyond the 12 programs, so program 0 is selected.
    EXPECT_EQ (p.getCurrentProgram(), 0);

    for (int i = 0; i < 12; ++i)
    {
        EXPECT_FLOAT_EQ (p.programs[i].values[0][4], 0.3f) << i;
        EXPECT_FLOAT_EQ (p.programs[i].values[1][4], 0.4f) << i;
        // The path c.tbqxp of channel 2 never overwrote row B.
        EXPECT_EQ (p.programs[i].presetPath[1], juce::String ("b.tbqxp"));
    }
}

TEST (StateDocument, ActiveRowsOutsideTwoReadAsRowA)
{
    ZemplarBrosnaQXAudioProcessor p;
    loadState (p, fullDocument ("1", programElement (0, "1", {}, {}) + programElement (1, "7", {}, {})
                                         + programElement (2, "-1", {}, {}) + programElement (3, "2147483648", {}, {})
                                         + programElement (4, "1", {}, {})));

    // Active rows 7, -1 and 2147483648 are not 0 or 1, so they read as row A.
    EXPECT_EQ (p.programs[1].activeChannel.load(), 0);
    EXPECT_EQ (p.programs[2].activeChannel.load(), 0);
    EXPECT_EQ (p.programs[3].activeChannel.load(), 0);
    EXPECT_EQ (p.programs[4].activeChannel.load(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0) << "program 1 names no existing row";
    EXPECT_EQ (p.programs[0].activeChannel.load(), 0) << "without a match program 0 plays row A";
}

TEST (StateDocument, ProgramsNotMentionedKeepTheirContents)
{
    ZemplarBrosnaQXAudioProcessor p;
    p.programs[5].values[1][6] = 0.77f;
    p.programs[5].presetPath[0] = "Kept.tbqxp";
    p.programs[0].values[0][3] = 0.12f;
    // Only program 0, row A, parameter 4 is named. Every other stored value must survive.
    loadState (p, fullDocument ("0", programElement (0, "0", valueElement ("ZBQX_000300", "0.2"), {})));
    EXPECT_FLOAT_EQ (p.programs[5].values[1][6], 0.77f);
    EXPECT_EQ (p.programs[5].presetPath[0], juce::String ("Kept.tbqxp"));
    EXPECT_FLOAT_EQ (p.programs[0].values[0][3], 0.12f);
    EXPECT_FLOAT_EQ (p.programs[0].values[0][4], 0.2f);
}

TEST (StateDocument, ComparisonFollowsTheCurrentRow)
{
    ZemplarBrosnaQXAudioProcessor p;
    p.setParameterValue (3, 0.123456f);
    p.setParameterValue (9, 1.0f / 3.0f);
    p.setParameterValue (0, 0.0f);

    const auto saved = p.buildStateXml (true);
    // Comparison uses the document's text form. A document just built from the row is not
    // modified.
    EXPECT_FALSE (p.isPresetModified (&saved));

    const auto loaded = parse (saved.toString());
    EXPECT_EQ (p.loadStateXml (loaded.get(), true), 1);
    EXPECT_FALSE (p.isPresetModified (&saved)) << "a row just loaded is not modified";

    // Adding 0.0001 changes the five-decimal text, so the row counts as modified.
    p.setParameterValue (3, p.getProgramValue (3) + 0.0001f);
    EXPECT_TRUE (p.isPresetModified (&saved));

    // 0.12346 equals the saved text for 0.123456, so the row counts as unmodified again.
    p.setParameterValue (3, 0.12346f);
    EXPECT_FALSE (p.isPresetModified (&saved));
    p.setParameterValue (0, 1.0f);
    EXPECT_TRUE (p.isPresetModified (&saved));
    p.setParameterValue (0, 0.0f);
    // The saved choice wrote 1/3 as index 1. 2/3 gives index 2, which differs.
    p.setParameterValue (9, 2.0f / 3.0f);
    EXPECT_TRUE (p.isPresetModified (&saved));

    const auto other = parse ("<otherPatch><Properties>" + valueElement ("ZBQX_000300", "0.9") + "</Properties></otherPatch>");
    // A wrong root, a null pointer, and a document naming no known parameter all report
    // unmodified.
    EXPECT_FALSE (p.isPresetModified (other.get()));
    EXPECT_FALSE (p.isPresetModified (nullptr));
    const auto unknown = parse (presetDocument (valueElement ("ZBQX_777777", "0.9")));
    EXPECT_FALSE (p.isPresetModified (unknown.get()));
}

TEST (StateDocument, ProgramFormRoundTripIntoTheCurrentProgram)
{
    ZemplarBrosnaQXAudioProcessor source;
    fillDistinctRows (source);
    source.setCurrentProgram (3);
    source.programs[3].activeChannel = 1;

    const auto doc = source.buildProgramXml();
    const auto* props = doc.getChildByName ("Properties");
    ASSERT_NE (props, nullptr);
    // The program form puts activeChannel as the fourth attribute of Properties, which holds the
    // two Channel rows.
    EXPECT_EQ (props->getAttributeName (3), juce::String ("activeChannel"));
    EXPECT_EQ (props->getAttributeValue (3), juce::String ("1"));
    EXPECT_EQ (props->getNumChildElements(), 2);
    EXPECT_EQ (doc.getNumChildElements(), 2);

    juce::MemoryBlock block;
    source.getCurrentProgramStateInformation (block);

    ZemplarBrosnaQXAudioProcessor target;
    target.setCurrentProgram (8);
    // The program chunk loads into the current program, 8, not the program it came from.
    target.setCurrentProgramStateInformation (block.getData(), (int) block.getSize());
    ASSERT_NE (target.lastStateXml, nullptr);
    EXPECT_EQ (target.getCurrentProgram(), 8);
    EXPECT_EQ (target.programs[8].activeChannel.load(), 1);

    for (int r = 0; r < 2; ++r)
    {
        EXPECT_EQ (target.programs[8].presetPath[r], source.programs[3].presetPath[r]);

        for (auto* info : source.paramInfos)
            EXPECT_NEAR (target.programs[8].values[r][info->paramIndex],
                         expectedAfterText (*info, source.programs[3].values[r][info->paramIndex]), 5.0e-6f);
    }

    expectParametersMatchRow (target, 8, 1);
    // Program 0 keeps its fresh value, so only the current program was written.
    EXPECT_FLOAT_EQ (target.programs[0].values[0][4], 0.176f);
}

TEST (StateDocument, ProgramFormCountsAtMostTwoRows)
{
    ZemplarBrosnaQXAudioProcessor p;
    // Each Properties element is padded with three attributes, so activeChannel sits fourth, where
    // buildProgramXml writes it. Rows are counted across both Properties elements up to two, and
    // channel 2 is dropped.
    const auto text = juce::String ("<tovrikPatch><Properties a=\"\" b=\"\" c=\"\" activeChannel=\"5\">")
                      + "<Channel channel=\"0\" presetPath=\"x.tbqxp\">" + valueElement ("ZBQX_000300", "0.1") + "</Channel>"
                      + "</Properties><Properties a=\"\" b=\"\" c=\"\" activeChannel=\"1\">"
                      + "<Channel channel=\"1\" presetPath=\"y.tbqxp\">" + valueElement ("ZBQX_000300", "0.2") + "</Channel>"
                      + "<Channel channel=\"2\" presetPath=\"z.tbqxp\">" + valueElement ("ZBQX_000300", "0.3") + "</Channel>"
                      + "</Properties></tovrikPatch>";
    const auto chunk = chunkFromText (text);
    p.setCurrentProgramStateInformation (chunk.getData(), (int) chunk.getSize());

    EXPECT_EQ (p.programs[0].activeChannel.load(), 1);
    EXPECT_EQ (p.programs[0].presetPath[0], juce::String ("x.tbqxp"));
    EXPECT_EQ (p.programs[0].presetPath[1], juce::String ("y.tbqxp"));
    EXPECT_FLOAT_EQ (p.programs[0].values[0][4], 0.1f);
    EXPECT_FLOAT_EQ (p.programs[0].values[1][4], 0.2f);
    // The resulting active row is B, so the live drive gain follows its 0.2.
    EXPECT_NEAR (normalised (p.driveGain), 0.2f, 1.0e-5f);
}

TEST (StateDocument, DeeplyNestedTextIsRefusedBeforeParsing)
{
    ZemplarBrosnaQXAudioProcessor p;
    p.setCurrentProgram (2);
    // There are 200,000 nested, unclosed elements. The load leaves no document and keeps the
    // program selection.
    const auto deep = juce::String::repeatedString ("<a>", 200000);
    loadState (p, "<tovrikPatch>" + deep + "</tovrikPatch>");
    EXPECT_EQ (p.lastStateXml, nullptr);
    EXPECT_EQ (p.getCurrentProgram(), 2);
}
