// Mutated documents and random bytes fed to every loader must never crash, never write
// outside the program table, and must leave the processor consistent. Runs under
// AddressSanitizer in the sanitizer build; the seed is fixed so a failure can be replayed.
#include "DocumentScreening.h"
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <random>

namespace
{
// Everything a caller or the editor may rely on after any load.
juce::String inconsistency (ZemplarBrosnaQXAudioProcessor& p)
{
    // Each check returns a description of the first problem it finds; an empty string means the
    // processor passed all of them.
    const int current = p.getCurrentProgram();

    // The bound 12 is the size of the program table walked below, and an out-of-range current
    // program would also make the lookup after the loop index outside it.
    if (current < 0 || current >= 12)
        return "current program " + juce::String (current);

    for (int prog = 0; prog < 12; ++prog)
    {
        const int active = p.programs[prog].activeChannel;

        // Only rows 0 and 1 exist in values, so any other activeChannel would index past the row
        // array.
        if (active != 0 && active != 1)
            return "program " + juce::String (prog) + " active row " + juce::String (active);

        for (int r = 0; r < 2; ++r)
            for (int i = 0; i < 10; ++i)
            {
                const float v = p.programs[prog].values[r][i];

                // Written as a negated range test so that a NaN, for which both comparisons are
                // false, is reported too.
                if (! (v >= 0.0f && v <= 1.0f))
                    return "program " + juce::String (prog) + " row " + juce::String (r) + " value " + juce::String (i)
                           + " = " + juce::String (v);
            }
    }

    // Indexing by current and row is in range here because both were checked above.
    const int row = p.programs[current].activeChannel;

    // Each entry in paramInfos must show the value held in the current program's active row, so
    // the host and editor see what a load stored.
    for (auto* info : p.paramInfos)
    {
        const float rowValue = p.programs[current].values[row][info->paramIndex];
        const float paramValue = p.getParameters()[info->paramIndex]->getValue();
        float expected = rowValue;

        // Choice parameters hold only whole steps, so the row value is snapped to the nearest step
        // first; with numSteps 4, a row value of 0.3 gives 1.2, which rounds to 1, so 0.25 is
        // expected.
        if (info->isChoice)
            expected = (float) juce::roundToInt (rowValue * (float) info->numSteps) / (float) info->numSteps;

        // The tolerance allows for float rounding between the stored value and the parameter's own
        // normalised value.
        if (std::abs (expected - paramValue) > 1.0e-5f)
            return "parameter " + info->paramID + " holds " + juce::String (paramValue) + " for row value "
                   + juce::String (rowValue);
    }

    const float scale = p.guiScale;

    // Only finiteness is required of the scale; any finite value passes.
    if (! std::isfinite (scale))
        return "GUI scale " + juce::String (scale);

    return {};
}

class Mutator
{
public:
    explicit Mutator (uint32_t seed) : rng (seed) {}

    // Returns a value in 0..n-1, and 0 for an empty range, so callers can pass a string or element
    // count of zero without a check.
    int below (int n) { return n <= 0 ? 0 : std::uniform_int_distribution<int> (0, n - 1) (rng); }

    juce::String token()
    {
        // Fragments that look like the processor's own markup, numbers that overflow or are not
        // numbers, odd booleans, XML specials and entities, and valid and truncated UTF-8
        // sequences.
        static const char* const tokens[] = {
            "<Preset preset=\"3\" activeChannel=\"1\">", "</Preset>", "<Channel channel=\"1\" presetPath=\"x\">",
            "</Channel>", "<Value property=\"ZBQX_000810\" type=\"number\">", "</Value>",
            "<Value property=\"ZBQX_000000\">", "<Properties deviceProductID=\"\">", "</Properties>",
            "nan", "NaN", "inf", "-inf", "1e999", "-1e999", "99999999999999999999", "-2147483649", "2147483648",
            "12", "-1", "7", "true", " true ", "True", "\"", "'", "<", ">", "/>", "&amp;", "&#0;", "&#xFFFF;",
            "<![CDATA[x]]>", "<!-- c -->", "<?pi x?>", "\xc3\xa9", "\xf0\x9f\x8e\xb8", "\xff", "\xc3", " a=\"1\"",
            "<MISCELLANEOUS id=\"SCALE\" value=\"1e300\"/>", "<MISCELLANEOUS id=\"VIEW\" value=\"true\"/>",
            "<MISCELLANEOUS id=\"SCALE\"/>", "ZBQX_000100", "ZBQX_000300", "activePreset=\"", "activeChannel=\"",
        };
        return juce::String::fromUTF8 (tokens[below ((int) std::size (tokens))]);
    }

    // Text-level edits: anything, including broken markup and broken UTF-8.
    std::string mutateText (std::string s)
    {
        // One to eight edits per document.
        const int edits = 1 + below (8);

        for (int e = 0; e < edits; ++e)
        {
            const int n = (int) s.size();
            // at ranges over 0..n, so an insert may land at the very end.
            const int at = below (n + 1);

            switch (below (6))
            {
                // Overwrites one random byte with any value from 0 to 255, which can break UTF-8
                // or markup.
                case 0: if (n > 0) s[(size_t) below (n)] = (char) below (256); break;
                case 1: s.insert ((size_t) at, token().toStdString()); break;
                // std::string::erase clamps a count that runs past the end, so up to 63 characters
                // are removed.
                case 2: s.erase ((size_t) at, (size_t) below (64)); break;
                case 3:
                {
                    // Copies up to 4000 characters starting at at and inserts the copy at another
                    // random place; n - at is never negative because at is at most n.
                    const int len = below (std::min (n - at, 4000) + 1);
                    s.insert ((size_t) below (n + 1), s.substr ((size_t) at, (size_t) len));
                    break;
                }
                // Truncates to a random length from 0 to the full size.
                case 4: s.resize ((size_t) below (n + 1)); break;
                default:
                {
                    // Puts a token just after the next quote at or after at, usually inside or
                    // right after an attribute value; with no quote left, nothing changes.
                    const auto p = s.find ('"', (size_t) at);
                    if (p != std::string::npos)
                        s.insert (p + 1, token().toStdString());
                    break;
                }
            }
        }

        return s;
    }

    // Tree-level edits: well-formed documents with odd counts, orders and values.
    void mutateTree (juce::XmlElement& root)
    {
        // One to twelve edits per tree.
        const int edits = 1 + below (12);

        for (int e = 0; e < edits; ++e)
        {
            // Any non-text element, the root included.
            auto* target = pickElement (root);

            switch (below (7))
            {
                case 0:
                    // findParent returns null for the root, so the root is never duplicated or
                    // removed and the tree always keeps an element to edit.
                    if (auto* parent = findParent (root, target))
                        parent->addChildElement (new juce::XmlElement (*target));
                    break;
                case 1:
                    if (auto* parent = findParent (root, target))
                        parent->removeChildElement (target, true);
                    break;
                case 2:
                    if (target->getNumAttributes() > 0)
                        target->setAttribute (target->getAttributeName (below (target->getNumAttributes())), token());
                    break;
                case 3:
                    if (target->getNumAttributes() > 0)
                    {
                        // Moves an attribute to the end, shifting every later position.
                        const auto name = target->getAttributeName (below (target->getNumAttributes()));
                        const auto value = target->getStringAttribute (name);
                        target->removeAttribute (name);
                        target->setAttribute (name, value);
                    }
                    break;
                case 4:
                    // Replaces the element's text children with a single token.
                    target->deleteAllTextElements();
                    target->addTextElement (token());
                    break;
                case 5:
                    if (! target->isTextElement())
                        target->setTagName (below (2) == 0 ? "Value" : "x" + juce::String (below (9)));
                    break;
                default:
                    // Adds or overwrites one of extra0..extra2.
                    target->setAttribute ("extra" + juce::String (below (3)), token());
                    break;
            }
        }
    }

private:
    juce::XmlElement* pickElement (juce::XmlElement& root)
    {
        juce::Array<juce::XmlElement*> all;
        collect (root, all);
        // all holds at least the root, so below never receives zero here.
        return all[below (all.size())];
    }

    static void collect (juce::XmlElement& e, juce::Array<juce::XmlElement*>& all)
    {
        // Text elements are skipped as targets.
        if (! e.isTextElement())
            all.add (&e);

        for (auto* child : e.getChildIterator())
            collect (*child, all);
    }

    static juce::XmlElement* findParent (juce::XmlElement& root, juce::XmlElement* child)
    {
        // The root has no parent inside the tree, so it is answered directly instead of searched
        // for.
        return child == &root ? nullptr : root.findParentElementOf (child);
    }

    std::mt19937 rng;
};

struct Seeds
{
    // The three serialised forms built by makeSeeds.
    juce::String full, preset, program;
};

Seeds makeSeeds()
{
    ZemplarBrosnaQXAudioProcessor p;

    for (int prog = 0; prog < 12; ++prog)
    {
        // Alternates the active row between 0 and 1 across programs.
        p.programs[prog].activeChannel = prog % 2;

        for (int r = 0; r < 2; ++r)
            for (int i = 0; i < 10; ++i)
                p.programs[prog].values[r][i] = (float) ((prog * 7 + r * 3 + i) % 10) / 9.0f;
    }

    // A non-zero current program, so a loader that changes or ignores it shows up.
    p.setCurrentProgram (5);
    // All three texts come from the same processor state: buildStateXml with false, buildStateXml
    // with true, and buildProgramXml.
    return { p.buildStateXml (false).toString(), p.buildStateXml (true).toString(), p.buildProgramXml().toString() };
}

// The bytes go to the loaders as a host chunk and as a preset file would: unchecked.
juce::MemoryBlock chunkFromBytes (const std::string& bytes)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    // Header word written before the length and the bytes; the random-bytes test places the same
    // constant by hand.
    out.writeInt (0x21324356);
    // The length field equals the byte count that follows.
    out.writeInt ((int) bytes.size());
    out.write (bytes.data(), bytes.size());
    // Flushed before returning so the block holds every written byte.
    out.flush();
    return block;
}

// Returns whether the host chunk parsed, so a run can show that it reached the loaders.
bool feedAll (ZemplarBrosnaQXAudioProcessor& p, const std::string& text)
{
    const auto chunk = chunkFromBytes (text);
    p.setStateInformation (chunk.getData(), (int) chunk.getSize());
    // lastStateXml is read straight after the host-chunk load, before the other loaders run.
    const bool parsed = p.lastStateXml != nullptr;

    // The same bytes treated as a document, screened and parsed; a null result is passed on to
    // loadStateXml unchanged.
    auto xml = DocumentScreening::parseUtf8 (text.data(), text.size());
    p.loadStateXml (xml.get(), true);
    p.isPresetModified (xml.get());
    // The same chunk also goes through the single-program loader.
    p.setCurrentProgramStateInformation (chunk.getData(), (int) chunk.getSize());
    return parsed;
}
} // namespace

TEST (StateRobustness, MutatedDocumentTextLeavesTheProcessorConsistent)
{
    const auto seeds = makeSeeds();
    const std::string seedTexts[] = { seeds.full.toStdString(), seeds.preset.toStdString(), seeds.program.toStdString() };
    // A fixed seed, so a failing case number can be replayed.
    Mutator mutator (20261212u);
    ZemplarBrosnaQXAudioProcessor p;
    int parsed = 0;

    for (int i = 0; i < 3000; ++i)
    {
        // Seeds rotate through full, preset and program, and each case starts again from the
        // unmutated text.
        const auto text = mutator.mutateText (seedTexts[i % 3]);
        parsed += feedAll (p, text) ? 1 : 0;
        const auto problem = inconsistency (p);
        ASSERT_TRUE (problem.isEmpty()) << "case " << i << ": " << problem;
    }

    // Enough edits keep a document that passes the screening, so the loaders themselves were
    // exercised (the screening refuses damaged markup that the parser would still half read).
    EXPECT_GT (parsed, 150);
}

TEST (StateRobustness, MutatedDocumentTreesLeaveTheProcessorConsistent)
{
    const auto seeds = makeSeeds();
    const juce::String seedTexts[] = { seeds.full, seeds.preset, seeds.program };
    Mutator mutator (7u);
    ZemplarBrosnaQXAudioProcessor p;

    for (int i = 0; i < 3000; ++i)
    {
        auto xml = juce::parseXML (seedTexts[i % 3]);
        // The seeds are well formed, so parsing must succeed before mutation.
        ASSERT_NE (xml, nullptr);
        mutator.mutateTree (*xml);

        // The check after the false load runs on its own, so a failure names which load caused it.
        p.loadStateXml (xml.get(), false);
        ASSERT_TRUE (inconsistency (p).isEmpty()) << "case " << i << " full: " << inconsistency (p);
        p.loadStateXml (xml.get(), true);
        p.isPresetModified (xml.get());
        // The mutated tree is also serialised and sent through every text loader.
        feedAll (p, xml->toString().toStdString());
        ASSERT_TRUE (inconsistency (p).isEmpty()) << "case " << i << ": " << inconsistency (p);
    }
}

TEST (StateRobustness, RandomBytesLeaveTheProcessorConsistent)
{
    std::mt19937 rng (424242u);
    ZemplarBrosnaQXAudioProcessor p;
    p.setCurrentProgram (9);

    for (int i = 0; i < 3000; ++i)
    {
        // 0 to 600 random bytes per case.
        std::vector<unsigned char> bytes ((size_t) std::uniform_int_distribution<int> (0, 600) (rng));

        for (auto& b : bytes)
            b = (unsigned char) std::uniform_int_distribution<int> (0, 255) (rng);

        // Half the cases carry a valid chunk header so the bytes reach the parser, some with
        // a length field that overstates or understates the data.
        if (i % 2 == 0 && bytes.size() >= 8)
        {
            // For a block of size n the five choices are n - 8 (exact), n (eight too many), 1 (too
            // few), 0x7fffffff (far too many) and -5, which becomes 4294967291 as uint32_t.
            const int lengths[] = { (int) bytes.size() - 8, (int) bytes.size(), 1, 0x7fffffff, -5 };
            const uint32_t magic = 0x21324356;
            // Even cases step through the five lengths in turn because (i / 2) % 5 cycles.
            const auto length = (uint32_t) lengths[(i / 2) % 5];
            // memcpy writes both values in the machine's own byte order.
            std::memcpy (bytes.data(), &magic, 4);
            std::memcpy (bytes.data() + 4, &length, 4);
        }

        p.setStateInformation (bytes.data(), (int) bytes.size());
        p.setCurrentProgramStateInformation (bytes.data(), (int) bytes.size());
        // Neither load may change the current program set before the loop.
        ASSERT_EQ (p.getCurrentProgram(), 9) << "case " << i;
        ASSERT_TRUE (inconsistency (p).isEmpty()) << "case " << i << ": " << inconsistency (p);
    }
}

// With a prepared model every load also re-synchronises it; blocks between loads must run.
TEST (StateRobustness, PreparedProcessorKeepsProcessingBetweenMutatedLoads)
{
    const auto seeds = makeSeeds();
    Mutator mutator (99u);
    ZemplarBrosnaQXAudioProcessor p;
    // Preparing creates the model that each load must resynchronise.
    p.prepareToPlay (44100.0, 64);
    const auto in = testSignal (64);

    for (int i = 0; i < 60; ++i)
    {
        // Alternates the full and preset seeds, mutated as text.
        feedAll (p, mutator.mutateText ((i % 2 == 0 ? seeds.full : seeds.preset).toStdString()));
        ASSERT_TRUE (inconsistency (p).isEmpty()) << "case " << i << ": " << inconsistency (p);
        // dspSynced must hold after every load, including one whose text failed to parse.
        EXPECT_TRUE (p.dspSynced);

        // Runs one 64-sample block with the test signal on both channels.
        const auto out = runBlock (p, { in, in });

        for (int ch = 0; ch < 2; ++ch)
            for (int s = 0; s < 64; ++s)
                ASSERT_TRUE (std::isfinite (out.getSample (ch, s))) << "case " << i;
    }
}
