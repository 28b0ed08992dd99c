#pragma once

#include <juce_core/juce_core.h>
#include <cstddef>
#include <memory>
#include <string>

// Reading helpers for state and preset documents and the editor's settings file, which come
// from files and host chunks and may hold anything.
namespace DocumentReading
{
// Bounds of a document that is read at all, each far above what our writers produce: the full
// state, our largest document, holds 281 elements with 561 attributes, nests five levels deep
// and takes about 215 kB even when every preset path is as long as a file system allows. Under
// these bounds any document parses within a fraction of a second.
constexpr size_t maxDocumentBytes = 4 * 1024 * 1024;
// The parser and the element tree recurse once per level, so nesting is bounded by the stack.
constexpr int maxNestingDepth = 64;
// Elements and CDATA sections, each of which becomes an element.
constexpr int maxElements = 4096;
// The framework pools attribute names in one sorted list, which costs time with the square of
// the number of distinct names.
constexpr int maxAttributes = 8192;
// Each reference in an attribute value makes the framework copy the value read so far, so the
// time grows with a value's length times its references. The bytes so copied are bounded over
// the document; ours copy under 2e8 even with every character of the longest paths escaped.
constexpr size_t maxAttributeReferenceCopyBytes = size_t (1) << 29;

// What reading a whole file gave.
enum class FileRead
{
    ok,
    missing,
    notRegular, // after following links: a folder, a FIFO, a device
    tooLarge,
    failed
};

// Reads a whole file that is a regular file and holds at most maxBytes into bytes. A FIFO or a
// device is never opened for reading, so it cannot block or run without end.
FileRead readRegularFile (const juce::File& file, size_t maxBytes, std::string& bytes);

// Text is screened before the framework's parser sees it. It must be well-formed UTF-8, which
// the framework's text handling assumes without checking, and within the bounds above. Its
// markup must take the plain form that our writers produce, which the parser reads exactly as
// the screening does: an optional leading declaration, comments, CDATA sections, elements with
// quoted attributes, and only the five named references and character references of real
// characters. A document type is refused (its entities expand into markup, and an external one
// names a file to read), and so is any other processing instruction: the parser never returns
// from one inside an element. The screening ends with the root element, where the parser ends.
bool isSafeToParse (const char* utf8, size_t numBytes);

// Parses the framework's binary XML chunk; null when it is not one or is not safe to parse.
std::unique_ptr<juce::XmlElement> parseBinaryChunk (const void* data, int sizeInBytes);

// Parses UTF-8 document text with the same screening.
std::unique_ptr<juce::XmlElement> parseUtf8 (const char* utf8, size_t numBytes);

// Reads and parses a document file with the same screening (a leading byte-order mark is
// skipped). Null when the file, after following links, is not a regular file, is larger than
// maxDocumentBytes or cannot be read: a FIFO or device is never read, so it cannot block or
// run without end.
std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file);

// The attribute at a position in stored order, empty when there is none.
juce::String attributeAt (const juce::XmlElement& element, int position);

// The leading decimal integer of a text (after blanks, with an optional sign), 0 when there
// is none; saturates instead of overflowing.
int leadingInt (const juce::String& text);

// The number a text holds; 0 for text that is not a number.
double readNumber (const juce::String& text);

// v limited to 0..1; NaN gives 0.
float clampUnit (double v);
} // namespace DocumentReading
