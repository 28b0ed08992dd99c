// The processor's entry points for a raw state, which every client hands a host's bytes to:
// whatever the size given and whatever the bytes say of their own length, nothing is read
// beyond the size given, nothing is allocated by a length the bytes claim, and a state that is
// not whole changes nothing.
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>
#include <climits>
#include <cstring>
#include <functional>
#include <vector>

namespace
{
// A full state of a processor whose drive gain was turned up, as a host saved it.
std::vector<char> savedState()
{
    ZemplarBrosnaQXAudioProcessor source;
    source.driveGain->setValueNotifyingHost (0.9f);
    juce::MemoryBlock block;
    source.getStateInformation (block);
    return std::vector<char> ((const char*) block.getData(), (const char*) block.getData() + block.getSize());
}

std::vector<char> withDeclaredLength (std::vector<char> chunk, juce::uint32 length)
{
    const auto little = juce::ByteOrder::swapIfBigEndian (length);
    std::memcpy (chunk.data() + 4, &little, 4);
    return chunk;
}

std::vector<char> stateOf (ZemplarBrosnaQXAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return std::vector<char> ((const char*) block.getData(), (const char*) block.getData() + block.getSize());
}
} // namespace

TEST (RawState, SizesAndLengthsABrokenHostOrFileGivesChangeNothing)
{
    const auto good = savedState();
    const auto textLength = (juce::uint32) good.size() - 8;

    std::vector<char> garbage (4096);
    juce::Random random (7);

    for (auto& c : garbage)
        c = (char) random.nextInt (256);

    struct Case
    {
        const char* name;
        std::vector<char> bytes;
        int size; // the size the caller gives; INT_MAX for the bytes' own
        bool applies;
    };

    const Case cases[] = {
        { "the saved state whole", good, INT_MAX, true },
        { "size -1", good, -1, false },
        { "size INT_MIN", good, INT_MIN, false },
        { "size 0", good, 0, false },
        { "size 8: the header alone", good, 8, false },
        { "size ending inside the text", good, (int) good.size() / 2, false },
        { "length -1", withDeclaredLength (good, 0xffffffffu), INT_MAX, false },
        { "length -5", withDeclaredLength (good, (juce::uint32) -5), INT_MAX, false },
        { "length 3,000,000,000", withDeclaredLength (good, 3000000000u), INT_MAX, false },
        { "length 2^31-1", withDeclaredLength (good, 0x7fffffffu), INT_MAX, true },
        { "length 0", withDeclaredLength (good, 0), INT_MAX, false },
        { "length ending inside the text", withDeclaredLength (good, textLength / 2), INT_MAX, false },
        { "random bytes", garbage, INT_MAX, false },
    };

    using Load = std::function<void (ZemplarBrosnaQXAudioProcessor&, const void*, int)>;
    const std::pair<const char*, Load> loaders[] = {
        { "state", [] (auto& p, const void* d, int n) { p.setStateInformation (d, n); } },
        { "program state", [] (auto& p, const void* d, int n) { p.setCurrentProgramStateInformation (d, n); } },
    };

    for (const auto& [loaderName, load] : loaders)
        for (const auto& c : cases)
        {
            SCOPED_TRACE (std::string (loaderName) + ": " + c.name);
            ZemplarBrosnaQXAudioProcessor p;
            const auto before = stateOf (p);

            // The bytes past a size given are there, the rest of a whole state: a reader that
            // went past the size would apply it.
            load (p, c.bytes.data(), c.size == INT_MAX ? (int) c.bytes.size() : c.size);

            if (c.applies)
                EXPECT_NE (stateOf (p), before) << "a whole state was not applied";
            else
                EXPECT_EQ (stateOf (p), before);
        }
}
