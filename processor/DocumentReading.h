#pragma once

#include <juce_core/juce_core.h>
#include <memory>

// Reading helpers for state and preset documents, which come from files and host chunks
// and may hold anything.
namespace DocumentReading
{
// Text is screened before the framework's parser sees it. It must be well-formed UTF-8,
// which the framework's text handling assumes without checking. The parser and the element tree
// recurse once per nesting level, so text with more markup than any document of ours is
// refused (our largest holds under 600 tags). The parser also never returns from a processing
// instruction inside an element, so one is accepted only as the leading declaration; and a
// document type, whose entities expand into markup, is never part of our documents.
constexpr int maxTagOpenings = 2048;

bool isSafeToParse (const char* utf8, size_t numBytes);

// Parses the framework's binary XML chunk; null when it is not one or is not safe to parse.
std::unique_ptr<juce::XmlElement> parseBinaryChunk (const void* data, int sizeInBytes);

// Parses UTF-8 document text with the same screening.
std::unique_ptr<juce::XmlElement> parseUtf8 (const char* utf8, size_t numBytes);

// Reads and parses a preset file with the same screening; null when it cannot be read.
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
