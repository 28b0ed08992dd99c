/*
 * Checks the screening that runs before the framework's XML parser sees any text. isSafeToParse
 * must accept what the parser handles well-formed. It must refuse extra instructions, document
 * types, undeclared, malformed or over-long references, bad UTF-8, a byte-order mark, and
 * documents past the size, depth, element, attribute and reference-copy bounds. Whatever it
 * accepts must also parse. parseUtf8 screens and then parses, while parseFile reads only regular
 * files within the size bound and takes a byte-order mark that parseUtf8 alone refuses. The
 * helpers in the anonymous namespace build documents that sit exactly at a bound or one past it.
 */
#include "DocumentScreening.h"
#include "ScratchFolder.h"
#include "XmlTreeSize.h"

#include <gtest/gtest.h>
#include <chrono>
#include <cmath>
#include <functional>
#include <future>
#include <limits>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace DocumentScreening;

namespace
{
// Concatenates times copies of piece, reserving the full length first so that runs of hundreds of
// thousands of pieces are built without repeated reallocation.
std::string repeated (const std::string& piece, int times)
{
    std::string text;
    text.reserve (piece.size() * (size_t) times);

    for (int i = 0; i < times; ++i)
        text += piece;

    return text;
}

// Puts depth opening tags before depth closing tags, so the innermost element sits depth levels
// down; for example, nested (2) is <a><a></a></a>.
std::string nested (int depth)
{
    return repeated ("<a>", depth) + repeated ("</a>", depth);
}

// A root holding children self-closing elements.
std::string withChildren (int children)
{
    // The root counts as one element too, so withChildren (n) gives a tree of n + 1 elements.
    return "<r>" + repeated ("<a/>", children) + "</r>";
}

// A root carrying attributes of distinct names.
std::string withAttributes (int attributes)
{
    // Names run a0, a1, a2 and so on, each with an empty value, so no two attributes share a name.
    std::string text = "<r";

    for (int i = 0; i < attributes; ++i)
        text += " a" + std::to_string (i) + "=\"\"";

    return text + "/>";
}

// A document of exactly the given size: a root padded with text.
std::string ofSize (size_t bytes)
{
    // The seven bytes of the two tags come out of the requested size, so ofSize (10) is
    // <r>xxx</r>. bytes must be at least 7.
    const std::string open = "<r>", close = "</r>";
    return open + std::string (bytes - open.size() - close.size(), 'x') + close;
}

bool parses (const std::string& text)
{
    // Calls parseUtf8, which screens before parsing, so a false result can come from either step.
    return parseUtf8 (text.data(), text.size()) != nullptr;
}
} // namespace

// Each case states whether screening must accept the text. Only the accepted cases are handed on
// to the parser, and each of those must parse, which keeps screening no looser than the parser.
// The nul cases use explicit lengths so that the bytes after the nul are part of the input.
TEST (DocumentScreening, ScreeningRefusesWhatTheParserCannotHandle)
{
    struct Case { const char* name; std::string text; bool safe; };
    const Case cases[] = {
        { "document with declaration", "<?xml version=\"1.0\"?>\n<tovrikPatch><a>x</a></tovrikPatch>", true },
        { "declaration after blanks", "  \r\n<?xml version=\"1.0\"?><a/>", true },
        { "comment and CDATA", "<a><!-- note --><![CDATA[x<y]]></a>", true },
        { "comments around the root", "<!-- a -->\n<a/>\n<!-- b -->", true },
        { "two-byte, three-byte and four-byte characters", "<a b=\"\xc3\xa9\">\xe2\x82\xac\xf0\x9f\x8e\xb8</a>", true },
        { "named references in any case", "<a b=\"&AMP;&lt;&Quot;\">&apos;&gt;</a>", true },
        { "character references", "<a b=\"&#10;&#x9;\">&#65;&#x1F3B8;&#x10FFFF;</a>", true },
        { "quotes and markup characters in values", "<a b='x>y\"z' c=\"<d>\"/>", true },
        { "an end tag closes whatever element is open", "<a><b></c></a>", true },
        { "what follows the root is never parsed", "<a/> junk <", true },
        { "instruction inside an element", "<a>x<?p?>y</a>", false },
        { "second instruction", "<?xml version=\"1.0\"?><?p?><a/>", false },
        { "document type", "<!DOCTYPE a [<!ENTITY x \"<b/>\">]><a>&x;</a>", false },
        { "self-referencing entity", "<!DOCTYPE r [<!ENTITY a \"&a;&a;\">]><r>&a;</r>", false },
        { "external document type", "<?xml version=\"1.0\"?>\n<!DOCTYPE r SYSTEM \"/dev/zero\"><r>&x;</r>", false },
        { "undeclared entity", "<a>&x;</a>", false },
        { "entity name holding markup", "<a>&<b><b><b>;</a>", false },
        { "reference without its semicolon", "<a>&amp</a>", false },
        { "reference to nul", "<a>&#0;</a>", false },
        { "reference to a surrogate", "<a>&#xD800;</a>", true },
        { "reference beyond U+10FFFF", "<a>&#x110000;</a>", true },
        { "reference with more decimal digits than the parser reads", "<a>&#0000000000065;</a>", false },
        { "reference with more hex digits than the parser reads", "<a>&#x000000041;</a>", false },
        { "reference with letters among decimal digits", "<a>&#6a;</a>", false },
        { "reference without digits", "<a>&#x;</a>", false },
        { "reference cut off by the end", "<a b=\"&#x41", false },
        { "unquoted attribute", "<a b=1/>", false },
        { "attribute without a value", "<a b/>", false },
        // The parser stops the tag at the quote and reads on as text, so the elements after it nest.
        { "quote where an attribute should be", "<r><a \"><a><a><a>\" /></r>", false },
        { "comment inside a tag", "<a <!-- c --> b=\"1\"/>", false },
        { "blank after the opening bracket", "< a/>", false },
        { "text before the root", "x<a/>", false },
        { "end tag before the root", "</a><a/>", false },
        { "CDATA before the root", "<![CDATA[x]]><a/>", false },
        { "root left open", "<a><b/>", false },
        { "unterminated comment", "<a><!-- x</a>", false },
        { "comment closed inside its own opening", "<a><!--></a>", false },
        { "unterminated CDATA", "<a><![CDATA[x</a>", false },
        { "end tag without its bracket", "<a></a", false },
        { "byte-order mark", "\xef\xbb\xbf<a/>", false },
        { "nothing but blanks", " \n ", false },
        { "truncated sequence at the end", "<a>\xe2\x82", false },
        { "lone continuation byte", "<a>\x80</a>", false },
        { "overlong form", "<a>\xc0\xaf</a>", false },
        { "surrogate", "<a>\xed\xa0\x80</a>", false },
        { "beyond U+10FFFF", "<a>\xf4\x90\x80\x80</a>", false },
        { "invalid lead byte", "<a>\xff</a>", false },
        { "invalid byte after a nul", std::string ("<a/>\0\xf0", 6), false },
        { "instruction after a nul is never parsed", std::string ("<a/>\0<?p?>", 10), true },
        { "root cut off by a nul", std::string ("<a>\0</a>", 8), false },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (isSafeToParse (c.text.data(), c.text.size()), c.safe) << c.name;

        // What passes is well-formed to the parser too.
        if (c.safe)
        {
            EXPECT_TRUE (parses (c.text)) << c.name;
        }
    }
}

// A numeric reference to a surrogate or to a number past 0x10FFFF parses as U+FFFD, both in an
// attribute and in text. The neighbouring numbers on each side of those ranges read as themselves.
TEST (DocumentScreening, ReferencesThatNameNoCharacterReadAsReplacementCharacter)
{
    // Our writer stores what a file name decoded to as a reference to its number, a surrogate
    // or a number up to 0x3FFFFF among them.
    const juce::String replacement = juce::String::charToString (0xfffd);
    struct Case { const char* name; std::string reference; juce::String read; };
    const Case cases[] = {
        { "first surrogate", "&#55296;", replacement },
        { "last surrogate", "&#57343;", replacement },
        { "surrogate in hexadecimal", "&#xDbFf;", replacement },
        { "first number beyond U+10FFFF", "&#1114112;", replacement },
        { "largest number the writer stores", "&#4194303;", replacement },
        { "most digits the parser reads", "&#999999999999;", replacement },
        { "most hexadecimal digits the parser reads", "&#xFFFFFFFF;", replacement },
        { "last character before the surrogates", "&#55295;", juce::String::charToString (0xd7ff) },
        { "first character after them", "&#57344;", juce::String::charToString (0xe000) },
        { "last character", "&#x10FFFF;", juce::String::charToString (0x10ffff) },
    };

    for (const auto& c : cases)
    {
        // The escaped ampersand in the attribute reads back as a bare one, placing the reference
        // right after a named entity to check that it is replaced there too.
        const juce::String expected = "a" + c.read + "b&" + c.read;
        const auto text = "<r path=\"a" + c.reference + "b&amp;" + c.reference + "\">x" + c.reference + "</r>";
        const auto xml = parseUtf8 (text.data(), text.size());
        ASSERT_NE (xml, nullptr) << c.name;
        EXPECT_EQ (xml->getStringAttribute ("path"), expected) << c.name;
        EXPECT_EQ (xml->getAllSubText(), "x" + c.read) << c.name;

        // What the parser built is well-formed: it writes and reads back the same.
        const auto written = xml->toString().toStdString();
        const auto again = parseUtf8 (written.data(), written.size());
        ASSERT_NE (again, nullptr) << c.name;
        EXPECT_TRUE (again->isEquivalentTo (xml.get(), false)) << c.name;

        // The framework's chunk reads the same way.
        juce::MemoryBlock chunk;
        // The chunk is a marker integer, then the text's length counting its terminating nul, then
        // the text with that nul. parseBinaryChunk must read such a chunk into the same attribute
        // value.
        juce::MemoryOutputStream out (chunk, false);
        out.writeInt (0x21324356);
        out.writeInt ((int) text.size() + 1);
        out.write (text.c_str(), text.size() + 1);
        out.flush();
        const auto fromChunk = parseBinaryChunk (chunk.getData(), (int) chunk.getSize());
        ASSERT_NE (fromChunk, nullptr) << c.name;
        EXPECT_EQ (fromChunk->getStringAttribute ("path"), expected) << c.name;
    }
}

// For each bound, make builds a document with the given count and measured reads that count back
// from the parsed tree.
TEST (DocumentScreening, BoundsHoldExactlyAndWhatPassesParses)
{
    struct Case
    {
        const char* name;
        std::function<std::string (int)> make;
        int bound;
        std::function<int (const XmlTreeSize&)> measured;
    };

    const Case cases[] = {
        { "nesting", nested, maxNestingDepth, [] (const XmlTreeSize& t) { return t.depth; } },
        { "elements", [] (int n) { return withChildren (n - 1); }, maxElements, [] (const XmlTreeSize& t) { return t.elements; } },
        { "attributes", withAttributes, maxAttributes, [] (const XmlTreeSize& t) { return t.attributes; } },
    };

    for (const auto& c : cases)
    {
        // At the bound the document must parse and measure exactly the bound, and one more must be
        // refused, so each bound is inclusive.
        const auto atBound = c.make (c.bound);
        const auto xml = parseUtf8 (atBound.data(), atBound.size());
        ASSERT_NE (xml, nullptr) << c.name;
        EXPECT_EQ (c.measured (XmlTreeSize::of (*xml)), c.bound) << c.name;

        const auto beyond = c.make (c.bound + 1);
        EXPECT_FALSE (isSafeToParse (beyond.data(), beyond.size())) << c.name;
    }

    // A long literal run, then references, each of which makes the parser copy the run again.
    const auto run = (maxAttributeReferenceCopyBytes - 255 * 256 / 2) / 256;
    const auto copying = [run] (int references)
    {
        return "<r a=\"" + std::string (run, 'x') + repeated ("&amp;", references) + "\"/>";
    };
    const auto atCopyBound = copying (256);
    const auto copied = parseUtf8 (atCopyBound.data(), atCopyBound.size());
    ASSERT_NE (copied, nullptr);
    // Each escaped ampersand decodes to one '&', so the value is the run followed by 256 of them.
    EXPECT_EQ (copied->getStringAttribute ("a"), juce::String (std::string (run, 'x') + std::string (256, '&')));
    const auto beyondCopyBound = copying (257);
    EXPECT_FALSE (isSafeToParse (beyondCopyBound.data(), beyondCopyBound.size()));

    const auto largest = ofSize (maxDocumentBytes);
    const auto xml = parseUtf8 (largest.data(), largest.size());
    ASSERT_NE (xml, nullptr);
    // Everything but the seven bytes of the two tags is text, so the sub-text length is the bound
    // less 7.
    EXPECT_EQ ((size_t) xml->getAllSubText().length(), maxDocumentBytes - 7);

    const auto larger = ofSize (maxDocumentBytes + 1);
    // One byte over the size bound is refused even though the content is as plain as at the bound.
    EXPECT_FALSE (isSafeToParse (larger.data(), larger.size()));
}

// Both documents are far past their bounds, so screening must refuse them from their counts
// without handing them to the parser.
TEST (DocumentScreening, HostileDocumentsAreRefused)
{
    // Deep enough to overflow the parser's stack, and enough distinct attribute names to keep
    // the framework's name pool busy for half a minute.
    const auto deep = nested (100000);
    EXPECT_FALSE (isSafeToParse (deep.data(), deep.size()));
    const auto names = withAttributes (400000);
    EXPECT_FALSE (isSafeToParse (names.data(), names.size()));
}


// Screening must stop bad input before any parsing happens. The instruction inside an element is
// refused by screening, so the parser never sees it. A null pointer or a zero length gives null
// without reading anything.
TEST (DocumentScreening, ParseUtf8ScreensBeforeParsing)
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

// A byte-order mark that parseUtf8 refuses is accepted here, so parseFile must drop it before
// screening. A lead byte cut off by the end tag fails screening, and a file that does not exist
// gives null.
TEST (DocumentScreening, ParseFileReadsPresetFiles)
{
    const ScratchFolder scratch;
    const auto folder = scratch.file();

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

}

// Only regular files are read: a symbolic link to a regular file is followed, while a FIFO, a link
// to one, a link to a device, a folder and a file one byte over the bound must all give null.
TEST (DocumentScreening, ParseFileReadsOnlyRegularFilesWithinTheBound)
{
    const ScratchFolder scratch;
    const auto folder = scratch.file();
    const auto path = [&] (const char* name) { return folder.getChildFile (name).getFullPathName().toStdString(); };

    const std::string document = "<tovrikPatch version=\"1.0\"/>";
    ASSERT_TRUE (folder.getChildFile ("plain.tbqxp").replaceWithText (document));
    ASSERT_EQ (::symlink (path ("plain.tbqxp").c_str(), path ("link.tbqxp").c_str()), 0);
    ASSERT_EQ (::mkfifo (path ("pipe.tbqxp").c_str(), 0600), 0);
    ASSERT_EQ (::symlink (path ("pipe.tbqxp").c_str(), path ("pipe-link.tbqxp").c_str()), 0);
    // The link points at a character device whose reads never end, so the refusal cannot depend on
    // reaching the end of the file.
    ASSERT_EQ (::symlink ("/dev/zero", path ("zero.tbqxp").c_str()), 0);
    ASSERT_TRUE (folder.getChildFile ("folder.tbqxp").createDirectory().wasOk());

    // Sparse files: one just inside the bound, one just beyond it.
    const auto sized = [&] (const char* name, size_t size)
    {
        const auto text = ofSize (size);
        ASSERT_TRUE (folder.getChildFile (name).replaceWithData (text.data(), text.size()));
    };
    sized ("largest.tbqxp", maxDocumentBytes);
    ASSERT_TRUE (folder.getChildFile ("huge.tbqxp").replaceWithText (document));
    // Extending the file with truncate leaves the valid document followed by zero bytes, one byte
    // past the bound, so its size is what sets it apart from plain.tbqxp.
    ASSERT_EQ (::truncate (path ("huge.tbqxp").c_str(), (off_t) maxDocumentBytes + 1), 0);

    struct Case { const char* name; bool read; };
    const Case cases[] = {
        { "plain.tbqxp", true },       { "link.tbqxp", true },        { "largest.tbqxp", true },
        { "pipe.tbqxp", false },       { "pipe-link.tbqxp", false },  { "zero.tbqxp", false },
        { "folder.tbqxp", false },     { "huge.tbqxp", false },       { "missing.tbqxp", false },
    };

    for (const auto& c : cases)
    {
        // A reader stuck on the FIFO is let go by a writer that comes and goes at once.
        auto reading = std::async (std::launch::async, [&] { return parseFile (folder.getChildFile (c.name)) != nullptr; });

        if (reading.wait_for (std::chrono::seconds (10)) != std::future_status::ready)
        {
            ADD_FAILURE() << c.name << ": reading blocked";
            // Opening the FIFO for writing without blocking succeeds while a reader is waiting.
            // Closing it at once then gives that reader an empty end of file, so the stuck thread
            // returns and get () can finish.
            const int writer = ::open (path ("pipe.tbqxp").c_str(), O_WRONLY | O_NONBLOCK);

            if (writer >= 0)
                ::close (writer);
        }

        // get () waits for the reading thread, released above if it was blocked, and then compares
        // its answer with the expected one.
        EXPECT_EQ (reading.get(), c.read) << c.name;
    }

    // Reading or refusing the FIFO must leave it in place rather than remove or replace it.
    EXPECT_TRUE (folder.getChildFile ("pipe.tbqxp").exists());
}



