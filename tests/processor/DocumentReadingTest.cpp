#include "DocumentReading.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <string>

using namespace DocumentReading;

TEST (DocumentReading, ScreeningRefusesWhatTheParserCannotHandle)
{
    struct Case { const char* name; std::string text; bool safe; };
    const Case cases[] = {
        { "document with declaration", "<?xml version=\"1.0\"?>\n<tovrikPatch><a>x</a></tovrikPatch>", true },
        { "declaration after blanks", "  \r\n<?xml version=\"1.0\"?><a/>", true },
        { "comment and CDATA", "<a><!-- note --><![CDATA[x<y]]></a>", true },
        { "two-byte, three-byte and four-byte characters", "<a b=\"\xc3\xa9\">\xe2\x82\xac\xf0\x9f\x8e\xb8</a>", true },
        { "instruction inside an element", "<a>x<?p?>y</a>", false },
        { "second instruction", "<?xml version=\"1.0\"?><?p?><a/>", false },
        { "document type", "<!DOCTYPE a [<!ENTITY x \"<b/>\">]><a>&x;</a>", false },
        { "truncated sequence at the end", "<a>\xe2\x82", false },
        { "lone continuation byte", "<a>\x80</a>", false },
        { "overlong form", "<a>\xc0\xaf</a>", false },
        { "surrogate", "<a>\xed\xa0\x80</a>", false },
        { "beyond U+10FFFF", "<a>\xf4\x90\x80\x80</a>", false },
        { "invalid lead byte", "<a>\xff</a>", false },
        { "invalid byte after a nul", std::string ("<a/>\0\xf0", 6), false },
        { "instruction after a nul is never parsed", std::string ("<a/>\0<?p?>", 10), true },
    };

    for (const auto& c : cases)
        EXPECT_EQ (isSafeToParse (c.text.data(), c.text.size()), c.safe) << c.name;
}

TEST (DocumentReading, MarkupIsBoundedBelowTheParsersRecursion)
{
    std::string nested;

    for (int i = 0; i < maxTagOpenings; ++i)
        nested += "<a>";

    EXPECT_TRUE (isSafeToParse (nested.data(), nested.size()));
    nested += "<a>";
    EXPECT_FALSE (isSafeToParse (nested.data(), nested.size()));

    // The deepest text that passes the screening parses and frees without trouble.
    std::string deep;

    for (int i = 0; i < maxTagOpenings / 2; ++i)
        deep += "<a>";

    for (int i = 0; i < maxTagOpenings / 2; ++i)
        deep += "</a>";

    ASSERT_TRUE (isSafeToParse (deep.data(), deep.size()));
    const auto xml = parseUtf8 (deep.data(), deep.size());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getNumChildElements(), 1);
}

TEST (DocumentReading, ParseUtf8ScreensBeforeParsing)
{
    const std::string good = "<tovrikPatch a=\"1\"/>";
    const auto xml = parseUtf8 (good.data(), good.size());
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("tovrikPatch"));

    const std::string hang = "<tovrikPatch>x<?p?>y</tovrikPatch>";
    EXPECT_EQ (parseUtf8 (hang.data(), hang.size()), nullptr);
    EXPECT_EQ (parseUtf8 (nullptr, 4), nullptr);
    EXPECT_EQ (parseUtf8 (good.data(), 0), nullptr);
}

TEST (DocumentReading, ParseFileReadsPresetFiles)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("zbqx-document-reading", "", false);
    ASSERT_TRUE (folder.createDirectory().wasOk());

    const auto plain = folder.getChildFile ("plain.tbqxp");
    ASSERT_TRUE (plain.replaceWithText ("<?xml version=\"1.0\"?>\n<tovrikPatch/>"));
    auto xml = parseFile (plain);
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("tovrikPatch"));

    const auto withMark = folder.getChildFile ("mark.tbqxp");
    const std::string marked = "\xef\xbb\xbf<?xml version=\"1.0\"?><tovrikPatch/>";
    ASSERT_TRUE (withMark.replaceWithData (marked.data(), marked.size()));
    xml = parseFile (withMark);
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("tovrikPatch"));

    const auto broken = folder.getChildFile ("broken.tbqxp");
    const std::string bad = "<tovrikPatch>\xc3</tovrikPatch>";
    ASSERT_TRUE (broken.replaceWithData (bad.data(), bad.size()));
    EXPECT_EQ (parseFile (broken), nullptr);
    EXPECT_EQ (parseFile (folder.getChildFile ("missing.tbqxp")), nullptr);

    EXPECT_TRUE (folder.deleteRecursively());
}

TEST (DocumentReading, LeadingIntegerSaturates)
{
    struct Case { const char* text; int value; };
    const Case cases[] = {
        { "12", 12 }, { " 7x", 7 }, { "-3", -3 }, { "+4", 4 }, { "", 0 }, { "x1", 0 }, { "-", 0 }, { "1.9", 1 },
        { "2147483647", std::numeric_limits<int>::max() }, { "2147483648", std::numeric_limits<int>::max() },
        { "99999999999999999999999", std::numeric_limits<int>::max() },
        { "-2147483648", std::numeric_limits<int>::min() }, { "-99999999999999999999", std::numeric_limits<int>::min() },
    };

    for (const auto& c : cases)
        EXPECT_EQ (leadingInt (c.text), c.value) << "'" << c.text << "'";
}

TEST (DocumentReading, NumbersAndUnitRange)
{
    EXPECT_EQ (readNumber ("0.25"), 0.25);
    EXPECT_EQ (readNumber ("nan"), 0.0);
    EXPECT_EQ (readNumber ("junk"), 0.0);
    EXPECT_TRUE (std::isinf (readNumber ("1e999")));

    struct Case { double in; float out; };
    const Case cases[] = { { 0.5, 0.5f }, { -1.0, 0.0f }, { 3.0, 1.0f }, { std::numeric_limits<double>::quiet_NaN(), 0.0f },
                           { std::numeric_limits<double>::infinity(), 1.0f }, { -std::numeric_limits<double>::infinity(), 0.0f } };

    for (const auto& c : cases)
        EXPECT_EQ (clampUnit (c.in), c.out) << c.in;
}

TEST (DocumentReading, AttributesByPosition)
{
    juce::XmlElement e ("x");
    e.setAttribute ("b", "second");
    e.setAttribute ("a", "first");
    EXPECT_EQ (attributeAt (e, 0), juce::String ("second"));
    EXPECT_EQ (attributeAt (e, 1), juce::String ("first"));
    EXPECT_EQ (attributeAt (e, 2), juce::String());
    EXPECT_EQ (attributeAt (e, -1), juce::String());
}
