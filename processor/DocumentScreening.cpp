#include "DocumentScreening.h"

#include "FileReading.h"

#include <juce_core/juce_core.h>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace DocumentScreening
{
namespace
{
constexpr long long replacementCharacter = 0xfffd;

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

bool isBlank (char c)
{
    return c == ' ' || (c >= 9 && c <= 13);
}

char asciiLower (char c)
{
    return c >= 'A' && c <= 'Z' ? (char) (c - 'A' + 'a') : c;
}

// The parser's name characters among ASCII; a name holding any other character is refused.
bool isNameChar (char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'
        || c == ':' || c == '.';
}

// Walks the markup as the framework's parser does, without recursion, and accepts only what
// that parser reads the same way; everything else is refused rather than guessed at.
class MarkupScreen
{
public:
    MarkupScreen (const char* begin, const char* end) : begin (begin), p (begin), end (end) {}

    // Character references that name no character (a surrogate or a number beyond U+10FFFF):
    // where each starts in the text, and its length.
    std::vector<std::pair<size_t, size_t>> unnamed;

    bool passes()
    {
        skipBlanks();

        if (startsWith ("<?xml") && ! skipSection ("<?xml", "?>"))
            return false;

        for (;;)
        {
            // Text inside the root; nothing but blanks and comments before it.
            while (p < end && *p != '<')
            {
                if (depth == 0 && ! isBlank (*p))
                    return false;

                if (*p == '&')
                {
                    if (skipReference() == 0)
                        return false;
                }
                else
                {
                    ++p;
                }
            }

            if (p == end)
                return false;

            if (startsWith ("<!--"))
            {
                if (! skipSection ("<!--", "-->"))
                    return false;
            }
            else if (startsWith ("<![CDATA["))
            {
                // Each section becomes an element of its own.
                if (depth == 0 || ++elements > maxElements || ! skipSection ("<![CDATA[", "]]>"))
                    return false;
            }
            else if (startsWith ("</"))
            {
                // The parser closes the open element at any end tag, whatever its name.
                if (depth == 0 || ! skipSection ("</", ">"))
                    return false;

                if (--depth == 0)
                    return true;
            }
            else
            {
                ++p;

                if (! readStartTag())
                    return false;

                if (depth == 0)
                    return true;
            }
        }
    }

private:
    const char* const begin;
    const char* p;
    const char* const end;
    int depth = 0, elements = 0, attributes = 0;
    size_t referenceCopyBytes = 0;

    bool startsWith (const char* literal) const
    {
        const auto length = std::strlen (literal);
        return (size_t) (end - p) >= length && std::memcmp (p, literal, length) == 0;
    }

    // From an opening at the current position past the first closing after it.
    bool skipSection (const char* opening, const char* closing)
    {
        const auto length = std::strlen (closing);
        const auto* found = std::search (p + std::strlen (opening), end, closing, closing + length);

        if (found == end)
            return false;

        p = found + length;
        return true;
    }

    void skipBlanks()
    {
        while (p < end && isBlank (*p))
            ++p;
    }

    bool readName()
    {
        const auto* start = p;

        while (p < end && isNameChar (*p))
            ++p;

        return p != start;
    }

    // After the '<': the name, the attributes and the tag's end. A tag that is not closed by
    // "/>" leaves the element open.
    bool readStartTag()
    {
        if (++elements > maxElements || ++depth > maxNestingDepth || ! readName())
            return false;

        for (;;)
        {
            skipBlanks();

            if (startsWith ("/>"))
            {
                p += 2;
                --depth;
                return true;
            }

            if (startsWith (">"))
            {
                ++p;
                return true;
            }

            if (++attributes > maxAttributes || ! readName())
                return false;

            skipBlanks();

            if (p == end || *p != '=')
                return false;

            ++p;
            skipBlanks();

            if (p == end || (*p != '"' && *p != '\''))
                return false;

            const char quote = *p++;
            size_t valueBytes = 0;

            while (p < end && *p != quote)
            {
                if (*p == '&')
                {
                    referenceCopyBytes += valueBytes;
                    const auto length = skipReference();

                    if (length == 0 || referenceCopyBytes > maxAttributeReferenceCopyBytes)
                        return false;

                    valueBytes += length;
                }
                else
                {
                    ++p;
                    ++valueBytes;
                }
            }

            if (p == end)
                return false;

            ++p;
        }
    }

    // A reference that names one character: one of the five named ones (the parser ignores
    // their case) or a character reference with the digits the parser reads. Any other name
    // would be looked up in a document type. Our writer stores a character that a file name
    // decoded to without being one (a surrogate, or a number beyond U+10FFFF) as a reference
    // to its number; such a reference is kept in unnamed and reads as U+FFFD. Gives the
    // character's length in UTF-8, 0 for a refused reference.
    int skipReference()
    {
        const auto* start = p++;

        for (const char* name : { "amp;", "quot;", "apos;", "lt;", "gt;" })
        {
            const auto length = std::strlen (name);

            if ((size_t) (end - p) >= length
                && std::equal (p, p + length, name, [] (char c, char lower) { return asciiLower (c) == lower; }))
            {
                p += length;
                return 1;
            }
        }

        if (p == end || *p != '#')
            return 0;

        ++p;
        const bool hex = p < end && (*p == 'x' || *p == 'X');

        if (hex)
            ++p;

        const int maxDigits = hex ? 8 : 12;
        int digits = 0;
        long long code = 0;

        for (; p < end && *p != ';'; ++p, ++digits)
        {
            const int value = hex ? juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) *p)
                                  : (*p >= '0' && *p <= '9' ? *p - '0' : -1);

            if (value < 0 || digits >= maxDigits)
                return 0;

            code = code * (hex ? 16 : 10) + value;
        }

        if (p == end || digits == 0 || code < 1)
            return 0;

        ++p;

        if (code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
        {
            unnamed.emplace_back ((size_t) (start - begin), (size_t) (p - start));
            code = replacementCharacter;
        }

        return code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
    }
};

// The text up to where the framework's text ends (the first nul), with every reference that
// names no character replaced by U+FFFD, so that the parser never builds a string holding
// one; false when the screening refuses the text.
bool screen (const char* utf8, size_t numBytes, std::string& text)
{
    if (utf8 == nullptr || numBytes > maxDocumentBytes
        || ! isValidUtf8 (reinterpret_cast<const unsigned char*> (utf8), numBytes))
        return false;

    const auto* nul = static_cast<const char*> (std::memchr (utf8, 0, numBytes));
    const auto* end = nul != nullptr ? nul : utf8 + numBytes;
    MarkupScreen markup (utf8, end);

    if (! markup.passes())
        return false;

    text.clear();
    size_t done = 0;

    for (const auto& [offset, length] : markup.unnamed)
    {
        text.append (utf8 + done, offset - done);
        text += "\xef\xbf\xbd";
        done = offset + length;
    }

    text.append (utf8 + done, (size_t) (end - utf8) - done);
    return true;
}
} // namespace

bool isSafeToParse (const char* utf8, size_t numBytes)
{
    std::string text;
    return screen (utf8, numBytes, text);
}

namespace
{
// Walks the framework's binary value tree as its reader would, accepting only the flat form the
// VST3 client writes.
class ClientTreeScreen
{
public:
    ClientTreeScreen (const unsigned char* begin, size_t size) : p (begin), end (begin + size) {}

    bool passes()
    {
        constexpr int maxProperties = 16;
        int properties = 0;

        if (! skipName() || ! readCount (properties) || properties < 0 || properties > maxProperties)
            return false;

        for (int i = 0; i < properties; ++i)
            if (! skipName() || ! skipPlainValue())
                return false;

        int children = 0;
        return readCount (children) && children == 0;
    }

private:
    const unsigned char* p;
    const unsigned char* const end;

    // A non-empty, nul-terminated name.
    bool skipName()
    {
        const auto* nul = static_cast<const unsigned char*> (std::memchr (p, 0, (size_t) (end - p)));

        if (nul == nullptr || nul == p)
            return false;

        p = nul + 1;
        return true;
    }

    // The framework's compressed integer: a byte count (the top bit a sign), then the bytes.
    bool readCount (int& value)
    {
        if (p == end)
            return false;

        const auto sizeByte = *p++;
        const auto numBytes = (size_t) (sizeByte & 0x7f);

        if (numBytes > 4 || (size_t) (end - p) < numBytes)
            return false;

        unsigned char bytes[4] = {};
        std::memcpy (bytes, p, numBytes);
        p += numBytes;
        const auto magnitude = (int) juce::ByteOrder::littleEndianInt (bytes);
        value = (sizeByte & 0x80) != 0 ? -magnitude : magnitude;
        return true;
    }

    // A number or a flag, whose stored size is exactly its marker and its bytes.
    bool skipPlainValue()
    {
        int size = 0;

        if (! readCount (size) || size < 1 || p == end)
            return false;

        size_t payload = 0;

        switch (*p)
        {
            case 1: payload = 4; break;             // int
            case 2: case 3: payload = 0; break;     // true, false
            case 4: case 6: payload = 8; break;     // double, 64-bit int
            default: return false;
        }

        if ((size_t) size != payload + 1 || (size_t) (end - p) < payload + 1)
            return false;

        p += payload + 1;
        return true;
    }
};
} // namespace

bool isDecodableVst3State (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0 || (size_t) sizeInBytes > maxClientStateBytes)
        return false;

    static constexpr char trailerName[] = "JUCEPrivateData";
    constexpr size_t nameBytes = sizeof (trailerName) - 1;
    constexpr size_t lengthBytes = 8, markerBytes = 8;
    const auto* bytes = static_cast<const unsigned char*> (data);
    const auto size = (size_t) sizeInBytes;

    if (size < nameBytes + lengthBytes)
        return true;

    // The client reads the end as UTF-8 to compare it with the name, a byte past a lead byte
    // at the very end.
    for (size_t i = size - nameBytes; i < size; ++i)
        if (bytes[i] >= 0x80)
            return false;

    if (std::memcmp (bytes + size - nameBytes, trailerName, nameBytes) != 0)
        return true;

    const auto treeBytes = (juce::uint64) juce::ByteOrder::littleEndianInt64 (bytes + size - nameBytes - lengthBytes);

    if (treeBytes > size - nameBytes - lengthBytes - markerBytes)
        return false;

    const auto* tree = bytes + size - nameBytes - lengthBytes - treeBytes;
    return treeBytes == 0 || ClientTreeScreen (tree, (size_t) treeBytes).passes();
}

std::unique_ptr<juce::XmlElement> parseBinaryChunk (const void* data, int sizeInBytes)
{
    // The chunk is a magic number, a text length and the UTF-8 text, as the framework writes it
    // and reads it back.
    constexpr juce::uint32 magic = 0x21324356;

    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != magic)
        return {};

    const auto* bytes = static_cast<const char*> (data);
    const auto stringLength = (int) juce::ByteOrder::littleEndianInt (bytes + 4);

    if (stringLength <= 0)
        return {};

    return parseUtf8 (bytes + 8, (size_t) juce::jmin (sizeInBytes - 8, stringLength));
}

std::unique_ptr<juce::XmlElement> parseUtf8 (const char* utf8, size_t numBytes)
{
    std::string text;

    if (numBytes == 0 || ! screen (utf8, numBytes, text))
        return {};

    return juce::parseXML (juce::String::fromUTF8 (text.data(), (int) text.size()));
}

std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file)
{
    std::string bytes;

    if (FileReading::readRegularFile (file.getFullPathName().toStdString(), maxDocumentBytes, bytes)
        != FileReading::Result::ok)
        return {};

    const auto* data = bytes.data();
    auto size = bytes.size();

    // A byte-order mark is not part of the text.
    if (size >= 3 && std::memcmp (data, "\xef\xbb\xbf", 3) == 0)
    {
        data += 3;
        size -= 3;
    }

    return parseUtf8 (data, size);
}
} // namespace DocumentScreening
