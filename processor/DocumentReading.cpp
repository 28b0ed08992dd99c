#include "DocumentReading.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <cmath>
#include <cstring>
#include <limits>

namespace DocumentReading
{
bool isSafeToParse (const char* utf8, size_t numBytes)
{
    size_t start = 0;

    if (numBytes >= 3 && (unsigned char) utf8[0] == 0xef && (unsigned char) utf8[1] == 0xbb && (unsigned char) utf8[2] == 0xbf)
        start = 3;

    while (start < numBytes && juce::CharacterFunctions::isWhitespace (utf8[start]))
        ++start;

    int openings = 0;

    for (size_t i = start; i < numBytes && utf8[i] != 0; ++i)
    {
        if (utf8[i] != '<')
            continue;

        if (++openings > maxTagOpenings)
            return false;

        const auto follows = [&] (const char* literal)
        {
            const auto length = std::strlen (literal);
            return numBytes - (i + 1) >= length && std::memcmp (utf8 + i + 1, literal, length) == 0;
        };

        if (follows ("?") && i != start)
            return false;

        if (follows ("!") && ! follows ("!--") && ! follows ("![CDATA["))
            return false;
    }

    return true;
}

std::unique_ptr<juce::XmlElement> parseBinaryChunk (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8)
        return {};

    // The chunk is a magic number, a text length and the UTF-8 text, as the framework writes it.
    const auto* bytes = static_cast<const char*> (data);
    const auto stringLength = (int) juce::ByteOrder::littleEndianInt (bytes + 4);

    if (stringLength > 0
        && ! isSafeToParse (bytes + 8, (size_t) juce::jmin (sizeInBytes - 8, stringLength)))
        return {};

    return juce::AudioProcessor::getXmlFromBinary (data, sizeInBytes);
}

std::unique_ptr<juce::XmlElement> parseText (const juce::String& text)
{
    const auto utf8 = text.toRawUTF8();

    if (! isSafeToParse (utf8, text.getNumBytesAsUTF8()))
        return {};

    return juce::parseXML (text);
}

juce::String attributeAt (const juce::XmlElement& element, int position)
{
    if (position < 0 || position >= element.getNumAttributes())
        return {};

    return element.getAttributeValue (position);
}

int leadingInt (const juce::String& text)
{
    auto p = text.getCharPointer();

    while (p.isWhitespace())
        ++p;

    bool negative = false;

    if (*p == '-' || *p == '+')
    {
        negative = (*p == '-');
        ++p;
    }

    long long result = 0;
    constexpr long long limit = (long long) std::numeric_limits<int>::max() + 1;

    while (p.isDigit())
    {
        result = juce::jmin (limit, result * 10 + (long long) (*p - '0'));
        ++p;
    }

    if (negative)
        return (int) juce::jmax ((long long) std::numeric_limits<int>::min(), -result);

    return (int) juce::jmin ((long long) std::numeric_limits<int>::max(), result);
}

double readNumber (const juce::String& text)
{
    const auto v = text.getDoubleValue();
    return std::isnan (v) ? 0.0 : v;
}

float clampUnit (double v)
{
    if (std::isnan (v))
        return 0.0f;

    return (float) juce::jlimit (0.0, 1.0, v);
}
} // namespace DocumentReading
