// Values no parameter can take, arriving through the host path: they change nothing, and no
// state saved afterwards carries them.

#include "E2eSupport.h"
#include "SameSamples.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// Overwrites the double record of one parameter in a controls chunk.
bool patchDouble (ChunkData& chunk, const std::string& id, double value)
{
    // Searches for the first occurrence of "d_" followed by the id; a later record with the same
    // tag is never reached.
    auto& data = chunk.data;
    const std::string tag = std::string ("d_") + id;
    const auto it = std::search (data.begin(), data.end(), tag.begin(), tag.end());

    if (it == data.end())
        return false;

    // The value starts one byte past the tag, rounded up to a multiple of four: a tag of 13 bytes
    // found at offset 10 gives 10 + 13 + 1 = 24, already aligned, while at offset 11 it gives 25,
    // rounded to 28.
    auto at = ((size_t) (it - data.begin()) + tag.size() + 1 + 3) & ~size_t (3);

    if (at + 8 > data.size())
        return false;

    // The double's bit pattern is taken through memcpy, so the exact bits, NaN included, are what
    // get written.
    uint64_t bits = 0;
    std::memcpy (&bits, &value, 8);

    // Writes the most significant byte first: the low byte of bits lands at at + 7 and the high
    // byte at at + 0.
    for (int i = 7; i >= 0; --i, bits >>= 8)
        data[at + (size_t) i] = (char) (bits & 0xff);

    return true;
}

}

TEST (HostileValues, UnusableControlsChunkValuesEndTheChunkThere)
{
    const auto input = e2e::testSignal (2, 9600, 48000.0);

    // Each pass uses a fresh effect, so a value left over from one bad record cannot reach the
    // next pass.
    for (const double bad : { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 5.0, -1.0 })
    {
        e2e::LoadedEffect effect;
        ASSERT_NE (effect.instance, nullptr);
        // The value is read before patching, so the test can show that the bad record leaves it as
        // it was.
        const auto before = effect.instance->parameterValue ("ZBQX_000300");
        std::vector<ChunkData> chunks;
        std::string error;
        ASSERT_TRUE (effect.instance->saveChunks (chunks, error)) << error;

        auto elck = e2e::chunkWithId (chunks, e2e::elck);
        ASSERT_TRUE (patchDouble (elck, "ZBQX_000200", 0.9)); // before the bad record: applied
        ASSERT_TRUE (patchDouble (elck, "ZBQX_000300", bad));
        ASSERT_TRUE (patchDouble (elck, "ZBQX_000800", 0.0)); // after it: not read
        // Restoring still reports success: the records before the bad one count, and the chunk
        // stops there.
        EXPECT_EQ (effect.instance->restoreChunk (elck), 0);

        EXPECT_EQ (effect.instance->parameterValue ("ZBQX_000300"), before) << bad;
        EXPECT_FLOAT_EQ ((float) effect.instance->parameterValue ("ZBQX_000200"), 0.9f) << bad;
        // ZBQX_000800 was patched to 0.0 but is expected to stay at 1.0, the value the fresh
        // instance holds.
        EXPECT_EQ (effect.instance->parameterValue ("ZBQX_000800"), 1.0) << bad;

        const auto output = e2e::render (*effect.instance, input, 512);
        EXPECT_EQ (e2e::firstNonFinite (output), -1) << bad;
        // The magnitude of 4800 samples from frame 4800 on must pass 1e-3, so the rendered output
        // is not silent.
        EXPECT_GT (output.getMagnitude (0, 4800, 4800), 1e-3f) << bad;

        ASSERT_TRUE (effect.instance->saveChunks (chunks, error)) << error;
        // Each saved value must lie in [0, 1]; a NaN fails both comparisons, so it cannot pass
        // this check.
        for (const auto& [id, value] : e2e::controlsValues (e2e::chunkWithId (chunks, e2e::elck)))
            EXPECT_TRUE (value >= 0.0 && value <= 1.0) << id << " = " << value;
    }
}

TEST (HostileValues, NotANumberFromTheHostChangesNothing)
{
    const auto input = e2e::testSignal (2, 9600, 48000.0);
    e2e::LoadedEffect reference;
    ASSERT_NE (reference.instance, nullptr);
    // An untouched instance renders the reference that the instance given NaN must match at the
    // end.
    const auto expected = e2e::render (*reference.instance, input, 512);

    e2e::LoadedEffect effect;
    ASSERT_NE (effect.instance, nullptr);

    for (const auto& id : e2e::expectedParameterIds())
    {
        const auto before = effect.instance->parameterValue (id);
        // NaN goes straight to the effect's own setter, and answerHostRequests then lets any
        // request it raised run before the value is read back.
        effect.instance->effect().SetParameterNormalizedValue (id.c_str(), std::numeric_limits<double>::quiet_NaN());
        effect.instance->answerHostRequests();
        // The master bypass is the framework's own object, which stores what it is given; what
        // is heard goes through the host parameter, checked by the render below.
        if (id != "MasterBypassID")
        {
            EXPECT_EQ (effect.instance->parameterValue (id), before) << id;
        }
    }

    // Besides every read-back value, the sound must match the reference, which also covers the
    // master bypass skipped above.
    EXPECT_TRUE (sameSamples (e2e::render (*effect.instance, input, 512), expected));
}

TEST (HostileValues, NullChunkPointersGetAnError)
{
    e2e::LoadedEffect effect;
    ASSERT_NE (effect.instance, nullptr);
    auto& fx = effect.instance->effect();
    AAX_CBoolean equal = 0;

    // Each chunk call given a null pointer where it would read or write must return a nonzero
    // result.
    EXPECT_NE (fx.SetChunk (e2e::elck, nullptr), 0);
    EXPECT_NE (fx.GetChunk (e2e::elck, nullptr), 0);
    EXPECT_NE (fx.GetChunkSize (e2e::elck, nullptr), 0);
    EXPECT_NE (fx.CompareActiveChunk (nullptr, &equal), 0);
}

TEST (HostileValues, ASecondInitializeStartsOverCleanly)
{
    const auto input = e2e::testSignal (2, 9600, 48000.0);
    e2e::LoadedEffect effect;
    ASSERT_NE (effect.instance, nullptr);
    // A parameter is changed before the second Initialize, so that call runs on an instance that
    // is not in its first state.
    ASSERT_EQ (effect.instance->setParameter ("ZBQX_000300", 0.8), 0);

    EXPECT_EQ (effect.instance->effect().Initialize (effect.instance->hostObject()), 0);
    effect.instance->answerHostRequests();

    // One registration per parameter, as after the first Initialize.
    EXPECT_EQ (effect.instance->parameterIds(), e2e::expectedParameterIds());
    // After the second Initialize the instance must still render finite, non-silent audio.
    const auto output = e2e::render (*effect.instance, input, 512);
    EXPECT_EQ (e2e::firstNonFinite (output), -1);
    EXPECT_GT (output.getMagnitude (0, 4800, 4800), 1e-3f);
}
