/*
 * Checks the reading helpers that turn parsed documents into values. The processor's longest
 * possible state and preset documents must parse back equivalent to what was written, and the full
 * state must stay within an eighth of each screening bound. leadingInt reads a leading integer and
 * saturates it to the int range. readNumber agrees with the framework's getDoubleValue except that
 * NaN becomes zero and an overlong exponent is cut short. clampUnit maps any double into 0 to 1,
 * and attributeAt picks an attribute by its position.
 */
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
        // Each repeat of the piece is four bytes of UTF-8, so this path holds 1 + 4088 bytes
        // before the program number and the suffix.
        processor.programs[p].presetPath[0] = "/" + juce::String::repeatedString (juce::String::fromUTF8 ("d\xc3\xa9/"), 1022)
                                              + juce::String (p) + ".tbqxp";
        // 4087 ampersands plus the number and the six-byte suffix keep row B's path close to 4095
        // bytes. Each ampersand is stored as an entity several bytes long, so this row swells the
        // document far more than its length suggests.
        processor.programs[p].presetPath[1] = juce::String::repeatedString ("&", 4095 - 8) + juce::String (p) + ".tbqxp";
    }

    // The form built with false is the one measured against the bounds below; the form built with
    // true is only checked to read back.
    const auto full = processor.buildStateXml (false);
    const auto text = full.toString().toStdString();

    // A null result means screening refused the text or the parser failed, so the assertion covers
    // both.
    const auto read = parseUtf8 (text.data(), text.size());
    ASSERT_NE (read, nullptr);
    // The false argument keeps attribute order significant, so the reader must also keep
    // attributes in the order they were written.
    EXPECT_TRUE (read->isEquivalentTo (&full, false));

    const auto size = XmlTreeSize::of (full);
    // Multiplying each measure by eight before comparing keeps the largest real document at no
    // more than an eighth of what screening allows, for bytes, elements, attributes and depth
    // alike.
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

// Blanks before the number are skipped, one sign is taken, and reading stops at the first
// non-digit, so " 7x" gives 7 and "1.9" gives 1. Text with no digits gives 0. Past the int range
// the result sticks at the nearer limit instead of wrapping: "2147483648" and any longer run of
// digits give INT_MAX.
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
    // NaN is turned into zero, while the infinity from an overflowing exponent is kept.
    EXPECT_EQ (readNumber ("nan"), 0.0);
    EXPECT_EQ (readNumber ("junk"), 0.0);
    EXPECT_TRUE (std::isinf (readNumber ("1e999")));

    // Every non-finite or out-of-range input is narrowed to float within 0 to 1: NaN goes to 0,
    // each infinity goes to the nearer end, and -1 and 3 are clamped to 0 and 1.
    struct Case { double in; float out; };
    const Case cases[] = { { 0.5, 0.5f }, { -1.0, 0.0f }, { 3.0, 1.0f }, { std::numeric_limits<double>::quiet_NaN(), 0.0f },
                           { std::numeric_limits<double>::infinity(), 1.0f }, { -std::numeric_limits<double>::infinity(), 0.0f } };

    for (const auto& c : cases)
        EXPECT_EQ (clampUnit (c.in), c.out) << c.in;
}

TEST (DocumentReading, NumbersReadAsTheFrameworkReadsThem)
{
    // What our writers store, and texts around them, read exactly as the framework reads them.
    const char* const texts[] = {
        "0.17600", "0.00000", "1.00000", "0.50000", "0", "1", "3", "1.0", "1.5", "true", "false", "",
        " 0.25", "\t-0.75x", "+2", "-0", "1e3", "2.5E-2", "1e+2", "1e", "1e+", "1.2.3e4", "00012.5", ".5", "5.",
        "1e308", "1e309", "1e-308", "1e-309", "123456789012345678901234567890", "0.000000000000000000012345",
        "7e000000000000000000000002", "1e999999999", "-1e-999999999", "nan", "-inf", "Infinity", "0x10",
    };

    for (const auto* text : texts)
    {
        const auto framework = juce::String (text).getDoubleValue();
        const auto ours = readNumber (text);
        // Plain equality would let -0 pass for 0, so the sign bits are compared as well. Where the
        // framework yields NaN, readNumber must yield exactly 0 instead.
        EXPECT_TRUE (std::isnan (framework) ? ours == 0.0 : ours == framework && std::signbit (ours) == std::signbit (framework))
            << "'" << text << "': " << ours << " for " << framework;
    }

    // An exponent too long for the framework's reader reads as one just long enough.
    struct Case { std::string text; const char* same; };
    // Each exponent is too long for the framework to read, and some, such as 4294967297 (2^32 +
    // 1), would wrap a 32-bit count into a small one. The case must read like the same mantissa
    // with a nine-digit exponent of the same sign. This covers leading zeros, a 5000-digit
    // exponent, leading blanks and trailing text.
    const Case cases[] = {
        { "1e4294967297", "1e999999999" },
        { "5e4294967296", "5e999999999" },
        { "1e-4294967297", "1e-999999999" },
        { "-2.5E+" + std::string (5000, '9'), "-2.5e999999999" },
        { "0.1e0000" + std::string (40, '7'), "0.1e999999999" },
        { "   123456789012345678901234567890e-99999999999999", "1e-999999999" },
        { "1.5e9999999999 trailing", "1.5e999999999" },
    };

    for (const auto& c : cases)
    {
        const auto expected = juce::String (c.same).getDoubleValue();
        const auto ours = readNumber (juce::String (c.text));
        // Only the first 40 characters go into the message, so the 5000-digit case stays readable.
        EXPECT_TRUE (ours == expected && std::signbit (ours) == std::signbit (expected)) << c.text.substr (0, 40) << ": " << ours;
    }
}

// Positions follow the order in which the attributes were set, not their names. Any index outside
// 0 to count - 1, negative ones included, gives an empty string.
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
