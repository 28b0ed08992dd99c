#include "DocumentReading.h"
#include "DocumentScreening.h"
#include "XmlTreeSize.h"
#include "ZemplarBrosnaQXAudioProcessor.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <string>

using namespace DocumentReading;
using namespace DocumentScreening;


TEST (DocumentReading, OurLargestDocumentIsFarInsideTheBounds)
{
    ZemplarBrosnaQXAudioProcessor processor;

    // The longest preset paths a file system takes, every character of some of them written
    // as a reference.
    for (int p = 0; p < ZemplarBrosnaQXAudioProcessor::numPrograms; ++p)
    {
        processor.programs[p].presetPath[0] = "/" + juce::String::repeatedString (juce::String::fromUTF8 ("d\xc3\xa9/"), 1022)
                                              + juce::String (p) + ".tbqxp";
        processor.programs[p].presetPath[1] = juce::String::repeatedString ("&", 4095 - 8) + juce::String (p) + ".tbqxp";
    }

    const auto full = processor.buildStateXml (false);
    const auto text = full.toString().toStdString();

    const auto read = parseUtf8 (text.data(), text.size());
    ASSERT_NE (read, nullptr);
    EXPECT_TRUE (read->isEquivalentTo (&full, false));

    const auto size = XmlTreeSize::of (full);
    EXPECT_LE ((size_t) text.size() * 8, maxDocumentBytes);
    EXPECT_LE (size.elements * 8, maxElements);
    EXPECT_LE (size.attributes * 8, maxAttributes);
    EXPECT_LE (size.depth * 8, maxNestingDepth);

    const auto preset = processor.buildStateXml (true);
    const auto presetText = preset.toString().toStdString();
    const auto presetRead = parseUtf8 (presetText.data(), presetText.size());
    ASSERT_NE (presetRead, nullptr);
    EXPECT_TRUE (presetRead->isEquivalentTo (&preset, false));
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
