// libFuzzer target for the controls chunk: the input is the data of an 'elck' chunk, which the
// effect base parses and applies to its parameters, registered as the framework registers them.
// Whatever the data, every value stays normalised, and the chunk the effect then saves restores
// and compares equal.
#include "EffectTestDoubles.h"
#include "FuzzCheck.h"

#include <cmath>
#include <cstdint>
#include <vector>

using namespace effect_tests;

namespace
{
constexpr AAX_CTypeID controlsChunkID = 0x656C636B; // 'elck'

class InitialisedEffect : public EffectFixtureBase
{
public:
    InitialisedEffect() { FUZZ_CHECK (effect->Initialize (&host) == AAX_SUCCESS); }
    ~InitialisedEffect() { effect->Uninitialize(); }

    // The fakes log every host call; a fuzzing run makes millions.
    void forgetHostCalls()
    {
        host.automation.events.clear();
        host.controller.posts.clear();
    }

    std::vector<double> values() const
    {
        std::vector<double> result;

        for (const char* id : kParameterIDs)
        {
            result.push_back (valueOf (id));
            FUZZ_CHECK (result.back() >= 0.0 && result.back() <= 1.0);
        }

        return result;
    }

    ChunkBlock save()
    {
        uint32_t size = 0;
        FUZZ_CHECK (effect->GetChunkSize (controlsChunkID, &size) == AAX_SUCCESS);
        ChunkBlock block (size);
        block.chunk()->fChunkID = controlsChunkID;
        FUZZ_CHECK (effect->GetChunk (controlsChunkID, block.chunk()) == AAX_SUCCESS);
        return block;
    }

    TestEffect& target() { return *effect; }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static InitialisedEffect instance;
    auto& effect = instance.target();

    ChunkBlock input (controlsChunkID, std::vector<unsigned char> (data, data + size));
    FUZZ_CHECK (effect.SetChunk (controlsChunkID, input.chunk()) == AAX_SUCCESS);

    AAX_CBoolean equal = false;
    FUZZ_CHECK (effect.CompareActiveChunk (input.chunk(), &equal) == AAX_SUCCESS);

    const auto applied = instance.values();
    auto saved = instance.save();
    FUZZ_CHECK (effect.SetChunk (controlsChunkID, saved.chunk()) == AAX_SUCCESS);
    FUZZ_CHECK (instance.values() == applied);
    FUZZ_CHECK (effect.CompareActiveChunk (saved.chunk(), &equal) == AAX_SUCCESS && equal);

    instance.forgetHostCalls();
    return 0;
}
