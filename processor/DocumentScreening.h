#pragma once

#include <juce_core/juce_core.h>
#include <cstddef>
#include <memory>
#include <string>

// The screening of the product's XML documents (state chunks, presets, editor settings) that
// come from files and hosts and may hold anything, before the framework's parser sees them.
namespace DocumentScreening
{
// Bounds of a document that is read at all, far above what a settings or state document needs
// (a few hundred elements, a few levels, some hundred kilobytes). Under these bounds any
// document parses within a fraction of a second.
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

// Text is screened before the framework's parser sees it. It must be well-formed UTF-8, which
// the framework's text handling assumes without checking, and within the bounds above. Its
// markup must take the plain form that our writers produce, which the parser reads exactly as
// the screening does: an optional leading declaration, comments, CDATA sections, elements with
// quoted attributes, and only the five named references and character references. A document
// type is refused (its entities expand into markup, and an external one names a file to read),
// and so is any other processing instruction: the parser never returns from one inside an
// element. The screening ends with the root element, where the parser ends.
//
// Our writer stores a character that a file name decoded to without being one (a surrogate,
// or a number beyond U+10FFFF) as a reference to its number. Such a reference reads as U+FFFD:
// the parsers below give the framework's parser a copy of the text with U+FFFD in its place,
// so no string of the tree ever holds what is not a character.
bool isSafeToParse (const char* utf8, size_t numBytes);

// The most state a plug-in client takes from a host: a document at its bound with room for the
// client's own data. A client reads no more than this from a host's stream.
constexpr size_t maxClientStateBytes = maxDocumentBytes + 64 * 1024;

// Whether the framework's VST3 client can decode a host's state of these bytes within them.
// The client appends data of its own to our chunk: a marker, a tree holding its bypass flag, the
// tree's length and a name at the very end; it trusts that length and the tree's counts and
// sizes, and allocates and reads by them. A state passes when it is at most
// maxClientStateBytes long, its last bytes are plain ASCII and, if they are that name, the
// length leaves room for the marker and the tree is one the client writes: a few named numbers
// or flags, no children, every count and size within the tree's bytes. Our own chunk in front
// is screened by parseBinaryChunk.
bool isDecodableVst3State (const void* data, int sizeInBytes);

// Parses the framework's binary XML chunk; null when it is not one or is not safe to parse.
std::unique_ptr<juce::XmlElement> parseBinaryChunk (const void* data, int sizeInBytes);

// Parses UTF-8 document text with the same screening.
std::unique_ptr<juce::XmlElement> parseUtf8 (const char* utf8, size_t numBytes);

// Reads and parses a document file with the same screening (a leading byte-order mark is
// skipped). Null when the file, after following links, is not a regular file, is larger than
// maxDocumentBytes or cannot be read: a FIFO or device is never read, so it cannot block or
// run without end.
std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file);
} // namespace DocumentScreening
