// The VST3 in a host that is careless or hostile: states from a damaged session file, rates no
// device runs at, and a host that reads its view of the values right after a program change.
// Cases that could end the process run in a child of their own, so one crash fails one case.

#include "Vst3Host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace
{
constexpr int blockSize = 256;

std::unique_ptr<Vst3Host::Instance> instantiate (Vst3Host& host, double rate)
{
    std::string reason;
    auto instance = host.instantiate (rate, blockSize, false, reason);
    EXPECT_NE (instance, nullptr) << reason;
    return instance;
}

// Runs blocks of a test signal with the on/off switch turned off and on again; the peak of
// the output, or NaN at the first sample that is no finite number.
float playWithSwitchFades (Vst3Host::Instance& instance, int blocks)
{
    std::vector<float> inL (blockSize), inR (blockSize), outL (blockSize), outR (blockSize);
    const float* in[] = { inL.data(), inR.data() };
    float* out[] = { outL.data(), outR.data() };
    float peak = 0.0f;
    long n = 0;

    for (int b = 0; b < blocks; ++b)
    {
        if (b == blocks / 3)
            instance.setParameter ("onBypass", 0.0);
        if (b == 2 * blocks / 3)
            instance.setParameter ("onBypass", 1.0);

        for (int i = 0; i < blockSize; ++i, ++n)
        {
            inL[(size_t) i] = 0.4f * std::sin (0.031f * (float) n);
            inR[(size_t) i] = 0.3f * std::sin (0.017f * (float) n);
        }

        instance.process (in, out, blockSize);

        for (int i = 0; i < blockSize; ++i)
        {
            if (! std::isfinite (outL[(size_t) i]) || ! std::isfinite (outR[(size_t) i]))
                return std::numeric_limits<float>::quiet_NaN();

            peak = std::max ({ peak, std::abs (outL[(size_t) i]), std::abs (outR[(size_t) i]) });
        }
    }

    return peak;
}

void appendLittleEndian (std::vector<char>& bytes, uint64_t value, int numBytes)
{
    for (int i = 0; i < numBytes; ++i)
        bytes.push_back ((char) ((value >> (8 * i)) & 0xff));
}

// A state as the client writes one: our chunk, a zero marker, the client's tree, the tree's
// length and the client's name for it.
std::vector<char> withClientTrailer (std::vector<char> chunk, const std::vector<char>& tree, uint64_t declaredTreeBytes)
{
    appendLittleEndian (chunk, 0, 8);
    chunk.insert (chunk.end(), tree.begin(), tree.end());
    appendLittleEndian (chunk, declaredTreeBytes, 8);
    const char name[] = "JUCEPrivateData";
    chunk.insert (chunk.end(), name, name + sizeof (name) - 1);
    return chunk;
}


// The framework's compressed integer.
std::vector<char> compressed (int32_t value)
{
    std::vector<char> bytes { 4 };
    appendLittleEndian (bytes, (uint32_t) value, 4);
    return bytes;
}

std::vector<char> concat (std::initializer_list<std::vector<char>> parts)
{
    std::vector<char> all;

    for (const auto& part : parts)
        all.insert (all.end(), part.begin(), part.end());

    return all;
}

std::vector<char> text (const char* s) { return std::vector<char> (s, s + std::strlen (s) + 1); }

// The client's tree: a name, property count, properties, child count.
std::vector<char> clientTree (const std::vector<char>& afterName)
{
    return concat ({ text ("JUCEPrivateData"), afterName });
}
} // namespace

// A host that changes the program through the program parameter and then, with no block in
// between, reads every parameter from the controller (to draw it, or to compare a restored
// state) sees the program's values: the plug-in restarts the component with its values changed.
TEST (Vst3HostileHost, AHostReadingRightAfterAProgramChangeSeesTheProgramsValues)
{
    Vst3Host host (ZBQX_VST3_BUNDLE);
    ASSERT_TRUE (host.ok()) << host.error();
    auto instance = instantiate (host, 48000.0);
    ASSERT_NE (instance, nullptr);
    ASSERT_TRUE (instance->hasProgramChange());

    // The host moves every knob of program 1 away from where every program starts.
    std::vector<float> inL (blockSize), inR (blockSize), outL (blockSize), outR (blockSize);
    const float* in[] = { inL.data(), inR.data() };
    float* out[] = { outL.data(), outR.data() };
    const char* const moved[] = { "inputVol", "cleanLevel", "driveGain", "driveLow", "driveHigh", "driveLevel", "dryWet" };

    for (const auto* title : moved)
    {
        const double value = instance->defaultValue (title) > 0.5 ? 0.125 : 0.875;
        ASSERT_TRUE (instance->setParameter (title, value));
        ASSERT_TRUE (instance->setHostValue (title, value));
    }

    instance->process (in, out, blockSize);

    for (const auto* title : moved)
        ASSERT_NE (instance->hostValue (title), instance->defaultValue (title)) << title;

    instance->waitForValuesChanged (0);

    // Program 2, chosen in the host's program list, still holds what every program starts with.
    ASSERT_TRUE (instance->setHostProgram (1));

    ASSERT_TRUE (instance->waitForValuesChanged (10000))
        << "the host was not told that the values changed";

    for (const auto& title : instance->titles())
        EXPECT_NEAR (instance->hostValue (title), instance->defaultValue (title), 1.0e-6) << title;
}

// A host announcing a rate no device runs at: the plug-in plays as at the nearest rate it is
// made for, and never gives a sample that is no finite number, fades of the switch included.
TEST (Vst3HostileHost, OddSampleRatesGiveOnlyFiniteSamples)
{
    const double rates[] = { 0.0, 1.0, 100.0, 222.0, -1.0, std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity(), 1e9 };

    for (const double rate : rates)
    {
        SCOPED_TRACE ("rate " + std::to_string (rate));

        const auto child = [rate]
        {
            Vst3Host host (ZBQX_VST3_BUNDLE);
            std::string reason;
            auto instance = host.instantiate (rate, blockSize, false, reason);

            // Refusing the setup is a sound answer too.
            if (instance == nullptr)
                std::_Exit (0);

            const float peak = playWithSwitchFades (*instance, 60);
            std::_Exit (std::isnan (peak) ? 3 : peak < 1.0e-3f ? 4 : 0);
        };

        EXPECT_EXIT (child(), testing::ExitedWithCode (0), "") << "exit 3: a sample that is no finite number, 4: silence";
    }
}

// States a damaged or hostile session file hands over: each is refused whole, the process goes
// on, and the plug-in keeps the state it had.
TEST (Vst3HostileHost, HostileStatesAreRefusedAndTheStateStays)
{
    std::vector<char> good;
    {
        Vst3Host host (ZBQX_VST3_BUNDLE);
        ASSERT_TRUE (host.ok()) << host.error();
        auto instance = instantiate (host, 48000.0);
        ASSERT_NE (instance, nullptr);
        ASSERT_TRUE (instance->getState (good));
    }

    // Our chunk of that state, without the client's trailer, and the client's own tree.
    const size_t nameBytes = 15;
    ASSERT_GT (good.size(), nameBytes + 16);
    uint64_t treeBytes = 0;
    std::memcpy (&treeBytes, good.data() + good.size() - nameBytes - 8, 8);
    ASSERT_LT (treeBytes, good.size());
    const std::vector<char> chunk (good.begin(), good.end() - (long) (nameBytes + 16 + treeBytes));
    const std::vector<char> tree (good.end() - (long) (nameBytes + 8 + treeBytes), good.end() - (long) (nameBytes + 8));

    struct Case
    {
        const char* name;
        std::vector<char> state;
    };

    const std::vector<Case> cases = {
        { "tree length -1", withClientTrailer (chunk, tree, (uint64_t) -1) },
        { "tree length -5", withClientTrailer (chunk, tree, (uint64_t) -5) },
        { "tree length 3,000,000,000", withClientTrailer (chunk, tree, 3000000000ull) },
        { "tree length 2^32-1", withClientTrailer (chunk, tree, 0xffffffffull) },
        { "tree length 2^63", withClientTrailer (chunk, tree, 1ull << 63) },
        { "tree length past the chunk", withClientTrailer (chunk, tree, tree.size() + chunk.size() + 9) },
        { "tree of 2^31-1 children",
          withClientTrailer (chunk, clientTree (concat ({ compressed (0), compressed (0x7fffffff) })), 0)},
        { "tree of 2^31-1 properties",
          withClientTrailer (chunk, clientTree (concat ({ compressed (0x7fffffff), text ("Bypass") })), 0) },
        { "value of 2^31-1 bytes",
          withClientTrailer (chunk, clientTree (concat ({ compressed (1), text ("Bypass"), compressed (0x7fffffff), { 8 } })), 0) },
        { "array of 2^31-1 values",
          withClientTrailer (chunk, clientTree (concat ({ compressed (1), text ("Bypass"), compressed (2), { 7 },
                                                          compressed (0x7fffffff) })), 0) },
        { "random bytes", [] {
              std::vector<char> r (4096);
              uint32_t x = 12345;
              for (auto& c : r)
                  c = (char) ((x = x * 1664525u + 1013904223u) >> 24);
              return r;
          }() },
        { "the name alone", [] {
              const char name[] = "JUCEPrivateData";
              return std::vector<char> (name, name + sizeof (name) - 1);
          }() },
    };

    // The trees are well formed as the client writes them, with their length fixed up here.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto state = c.state;

        if (std::string (c.name).rfind ("tree of", 0) == 0 || std::string (c.name).rfind ("value of", 0) == 0
            || std::string (c.name).rfind ("array of", 0) == 0)
        {
            const auto length = state.size() - chunk.size() - 8 - 8 - nameBytes;
            std::memcpy (state.data() + state.size() - nameBytes - 8, &length, 8);
        }

        const auto child = [&state]
        {
            Vst3Host host (ZBQX_VST3_BUNDLE);
            std::string reason;
            auto instance = host.instantiate (48000.0, blockSize, false, reason);

            if (instance == nullptr)
                std::_Exit (5);

            // A different state first, so that a state kept is told from the default one.
            instance->setParameter ("driveGain", 0.9);
            std::vector<float> zeros (blockSize), outL (blockSize), outR (blockSize);
            const float* in[] = { zeros.data(), zeros.data() };
            float* out[] = { outL.data(), outR.data() };
            instance->process (in, out, blockSize);

            std::vector<char> before, after;
            instance->getState (before);
            instance->setState (state);
            instance->getState (after);
            std::_Exit (before == after ? 0 : 6);
        };

        EXPECT_EXIT (child(), testing::ExitedWithCode (0), "") << "exit 6: the state changed";
    }
}

// What the client wrote comes back whole through the screening.
TEST (Vst3HostileHost, AStateTheClientWroteIsRestored)
{
    Vst3Host host (ZBQX_VST3_BUNDLE);
    ASSERT_TRUE (host.ok()) << host.error();
    std::vector<char> saved, restored, fresh;
    std::vector<float> zeros (blockSize), outL (blockSize), outR (blockSize);
    const float* in[] = { zeros.data(), zeros.data() };
    float* out[] = { outL.data(), outR.data() };

    {
        auto source = instantiate (host, 48000.0);
        ASSERT_NE (source, nullptr);
        source->setParameter ("driveGain", 0.9);
        source->process (in, out, blockSize);
        ASSERT_TRUE (source->getState (saved));
    }

    auto target = instantiate (host, 48000.0);
    ASSERT_NE (target, nullptr);
    ASSERT_TRUE (target->getState (fresh));
    ASSERT_NE (fresh, saved);
    EXPECT_TRUE (target->setState (saved));
    ASSERT_TRUE (target->getState (restored));
    EXPECT_EQ (restored, saved);
}
