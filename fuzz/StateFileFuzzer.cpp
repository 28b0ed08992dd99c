// libFuzzer target for the state files of the host command: the input is the file given to
// --state-in. Whatever it reads, written out again and read back, gives the same chunks.
#include "FuzzCheck.h"
#include "ScratchFile.h"
#include "StateFile.h"

#include <cstdint>
#include <vector>

namespace
{
bool sameChunks (const std::vector<ChunkData>& a, const std::vector<ChunkData>& b)
{
    if (a.size() != b.size())
        return false;

    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].id != b[i].id || a[i].version != b[i].version || a[i].name != b[i].name || a[i].data != b[i].data)
            return false;

    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static ScratchFile input ("input.json");
    static ScratchFile copy ("copy.json");

    std::vector<ChunkData> chunks;
    juce::String error;

    if (! StateFile::read (input.write (data, size), chunks, error))
    {
        FUZZ_CHECK (error.isNotEmpty());
        return 0;
    }

    juce::String text;
    FUZZ_CHECK (StateFile::format (chunks, text, error));

    std::vector<ChunkData> again;
    const auto utf8 = text.toUTF8();
    FUZZ_CHECK (StateFile::read (copy.write (utf8.getAddress(), utf8.sizeInBytes() - 1), again, error));
    FUZZ_CHECK (sameChunks (chunks, again));
    return 0;
}
