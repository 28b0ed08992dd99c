#include "MQXPreamp.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

// Pins the amp model's output bit for bit over the grid of host rates, oversampling factors,
// channels, mono and stereo, block sizes and knob settings. The recorded hashes come from an
// earlier build; any change in the order or the kind of arithmetic shows up here. To record
// the table anew after a deliberate change of sound, run the test with
// ZBQX_RECORD_RENDER_HASHES=<file> and commit that file in place of the old one.
namespace
{
const double pi = 3.14159265358979323846;

struct GridCase
{
    float rate;
    int oversampling;
    int channel;
    bool stereo;
    int blockSize;
    int knobSet;

    std::string key() const
    {
        std::ostringstream s;
        s << (int) rate << "Hz_x" << (1 << oversampling) << (channel == 0 ? "_clean" : "_drive")
          << (stereo ? "_stereo" : "_mono") << "_block" << blockSize << "_knobs" << knobSet;
        return s.str();
    }
};

// Three knob settings (clean level, gain, low, high, level) and the input volume.
struct KnobSet
{
    float knobs[5];
    float volume;
};

const KnobSet knobSets[3] = {
    { { 0.5f, 0.5f, 0.5f, 0.5f, 0.5f }, 0.5f },
    { { 0.9f, 1.0f, 0.15f, 0.8f, 0.3f }, 1.0f },
    { { 0.05f, 0.25f, 1.0f, 0.0f, 0.95f }, 0.35f },
};

std::vector<GridCase> gridCases()
{
    std::vector<GridCase> cases;
    const float rates[] = { 44100.0f, 48000.0f, 88200.0f, 96000.0f, 176400.0f, 192000.0f };
    const int blocks[] = { 1, 7, 512, 4096 };
    for (float rate : rates)
        for (int oversampling = 0; oversampling < 4; ++oversampling)
            for (int channel = 0; channel < 2; ++channel)
                for (int stereo = 0; stereo < 2; ++stereo)
                    for (int b = 0; b < 4; ++b)
                        cases.push_back ({ rate, oversampling, channel, stereo != 0, blocks[b], (b + oversampling) % 3 });
    return cases;
}

// A different signal on each side, with a loud stretch that drives the tubes to the ends of
// their tables.
float inputSample (int side, int n, float rate)
{
    const double t = (double) n / (double) rate;
    const double hz = side == 0 ? 220.0 : 347.0;
    double x = 0.3 * std::sin (2.0 * pi * hz * t) + 0.1 * std::sin (2.0 * pi * 3.7 * hz * t + side);
    uint32_t noise = (uint32_t) n * 1664525u + 1013904223u + (uint32_t) side * 22695477u;
    noise ^= noise >> 15;
    x += 0.02 * ((double) (noise & 0xffffu) / 65535.0 - 0.5);
    if (n > 3000 && n < 4200)
        x *= 3.5;
    return (float) x;
}

void hashFloats (uint64_t& h, const float* x, int n)
{
    for (int i = 0; i < n; ++i)
    {
        uint32_t bits;
        std::memcpy (&bits, &x[i], sizeof bits);
        for (int k = 0; k < 4; ++k)
        {
            h ^= (bits >> (8 * k)) & 0xffu;
            h *= 1099511628211ull;
        }
    }
}

// Renders one case the way the processor drives the model: a full push, then blocks, with
// knob, volume and dry/wet changes on the way and a switch to the other channel and back.
uint64_t renderHash (const GridCase& c)
{
    const KnobSet& k = knobSets[c.knobSet];
    auto p = std::make_unique<MQXPreamp>();
    p->setSampleRate (c.rate);
    p->setBlockSize (512, true);
    p->reset();
    const float values[MQXPreamp::numParams] = { 1.0f, k.volume, (float) c.channel, k.knobs[0], k.knobs[1],
                                                 k.knobs[2], k.knobs[3], k.knobs[4], 1.0f, (float) c.oversampling / 3.0f };
    for (int i = 0; i < MQXPreamp::numParams; ++i)
        p->setParameter (i, values[i]);
    p->applyAllParameters();

    const int length = 9000;
    std::vector<float> left ((size_t) c.blockSize), right ((size_t) c.blockSize);
    uint64_t h = 14695981039346656037ull;
    int changes = 0;
    for (int start = 0; start < length; start += c.blockSize)
    {
        // Changes land between blocks, as they do from another thread.
        if (changes == 0 && start >= 1500)
        {
            for (int i = 3; i <= 7; ++i)
            {
                p->setParameter (i, 1.0f - values[i]);
                p->commitParameter (i);
            }
            p->setParameter (1, 0.8f);
            ++changes;
        }
        else if (changes == 1 && start >= 2600)
        {
            p->setParameter (8, 0.7f);
            p->setParameter (2, (float) (1 - c.channel));
            p->commitParameter (2);
            ++changes;
        }
        else if (changes == 2 && start >= 6000)
        {
            p->setParameter (2, (float) c.channel);
            p->commitParameter (2);
            ++changes;
        }

        const int n = std::min (c.blockSize, length - start);
        for (int i = 0; i < n; ++i)
        {
            left[(size_t) i] = inputSample (0, start + i, c.rate);
            right[(size_t) i] = inputSample (1, start + i, c.rate);
        }
        if (c.stereo)
        {
            p->processBlockStereo (left.data(), right.data(), n);
            hashFloats (h, left.data(), n);
            hashFloats (h, right.data(), n);
        }
        else
        {
            p->processBlockMono (left.data(), n);
            hashFloats (h, left.data(), n);
        }
    }
    return h;
}

std::map<std::string, uint64_t> readRecordedHashes()
{
    std::map<std::string, uint64_t> table;
    std::ifstream in (ZBQX_RENDER_HASHES_FILE);
    std::string key, value;
    while (in >> key >> value)
        table[key] = std::stoull (value, nullptr, 16);
    return table;
}

std::string hex (uint64_t h)
{
    std::ostringstream s;
    s << std::hex << h;
    return s.str();
}
} // namespace

// Each host rate is one test, so that ctest can run them side by side.
class RenderGrid : public ::testing::TestWithParam<float>
{
};

TEST_P (RenderGrid, OutputMatchesTheRecordedHashesBitForBit)
{
    std::vector<GridCase> cases;
    for (const auto& c : gridCases())
        if (c.rate == GetParam())
            cases.push_back (c);
    ASSERT_FALSE (cases.empty());

    const char* recordPath = std::getenv ("ZBQX_RECORD_RENDER_HASHES");
    if (recordPath != nullptr)
    {
        // Appends, so that the runs for all rates fill one file.
        std::ofstream out (recordPath, std::ios::app);
        for (const auto& c : cases)
            out << c.key() << ' ' << hex (renderHash (c)) << '\n';
        ASSERT_TRUE (out.good()) << recordPath;
        GTEST_SKIP() << "recorded " << cases.size() << " hashes to " << recordPath;
    }

    const auto recorded = readRecordedHashes();
    ASSERT_EQ (recorded.size(), gridCases().size()) << "hash table " << ZBQX_RENDER_HASHES_FILE;
    int mismatches = 0;
    for (const auto& c : cases)
    {
        const auto it = recorded.find (c.key());
        ASSERT_NE (it, recorded.end()) << c.key();
        const uint64_t h = renderHash (c);
        if (h != it->second)
        {
            ++mismatches;
            ADD_FAILURE() << c.key() << ": " << hex (h) << ", recorded " << hex (it->second);
        }
    }
    EXPECT_EQ (mismatches, 0);
}

INSTANTIATE_TEST_SUITE_P (HostRates, RenderGrid,
                          ::testing::Values (44100.0f, 48000.0f, 88200.0f, 96000.0f, 176400.0f, 192000.0f),
                          [] (const ::testing::TestParamInfo<float>& info) { return std::to_string ((int) info.param) + "Hz"; });

TEST (RenderGridHash, SeesEveryChannelAndSample)
{
    // The hash reacts to a one-bit change anywhere, so a match means the same output.
    std::vector<float> a (64, 0.25f);
    uint64_t h1 = 14695981039346656037ull, h2 = h1;
    hashFloats (h1, a.data(), 64);
    uint32_t bits;
    std::memcpy (&bits, &a[63], sizeof bits);
    bits ^= 1u;
    std::memcpy (&a[63], &bits, sizeof bits);
    hashFloats (h2, a.data(), 64);
    EXPECT_NE (h1, h2);

    // Left and right differ in the grid's input, so a swap of the sides changes the output.
    EXPECT_NE (inputSample (0, 100, 48000.0f), inputSample (1, 100, 48000.0f));
}
