#include "DocumentReading.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <cmath>
#include <cstring>
#include <limits>

namespace DocumentReading
{
namespace
{
// Strict UTF-8: the framework's text pointers trust every lead byte's count of continuation
// bytes and would step past the end of a truncated or malformed sequence.
bool isValidUtf8 (const unsigned char* bytes, size_t numBytes)
{
    for (size_t i = 0; i < numBytes;)
    {
        const auto lead = bytes[i];
        size_t extra = 0;
        unsigned char min = 0x80, max = 0xbf;

        if (lead < 0x80)            extra = 0;
        else if (lead >= 0xc2 && lead <= 0xdf) extra = 1;
        else if (lead == 0xe0)      { extra = 2; min = 0xa0; }
        else if (lead >= 0xe1 && lead <= 0xec) extra = 2;
        else if (lead == 0xed)      { extra = 2; max = 0x9f; }
        else if (lead >= 0xee && lead <= 0xef) extra = 2;
        else if (lead == 0xf0)      { extra = 3; min = 0x90; }
        else if (lead >= 0xf1 && lead <= 0xf3) extra = 3;
        else if (lead == 0xf4)      { extra = 3; max = 0x8f; }
        else                        return false;

        if (numBytes - i - 1 < extra)
            return false;

        for (size_t k = 1; k <= extra; ++k)
        {
            const auto c = bytes[i + k];

            if (c < (k == 1 ? min : 0x80) || c > (k == 1 ? max : 0xbf))
                return false;
        }

        i += extra + 1;
    }

    return true;
}
} // namespace

bool isSafeToParse (const char* utf8, size_t numBytes)
{
    if (! isValidUtf8 (reinterpret_cast<const unsigned char*> (utf8), numBytes))
        return false;

    size_t start = 0;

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

std::unique_ptr<juce::XmlElement> parseUtf8 (const char* utf8, size_t numBytes)
{
    if (utf8 == nullptr || numBytes == 0 || numBytes > (size_t) std::numeric_limits<int>::max()
        || ! isSafeToParse (utf8, numBytes))
        return {};

    return juce::parseXML (juce::String::fromUTF8 (utf8, (int) numBytes));
}

std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file)
{
    juce::MemoryBlock bytes;

    if (! file.loadFileAsData (bytes))
        return {};

    auto* data = static_cast<const char*> (bytes.getData());
    auto size = bytes.getSize();

    // A byte-order mark is not part of the text.
    if (size >= 3 && std::memcmp (data, "\xef\xbb\xbf", 3) == 0)
    {
        data += 3;
        size -= 3;
    }

    return parseUtf8 (data, size);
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
