// Opening a WAV file whose samples are followed by a long stretch of zeros, as a recorder that
// preallocates its file leaves one: the reader walks every chunk after the samples, and the
// zeros read as empty chunks, 8 bytes each. The stretch is a hole, so it takes no disk.

#include "WavReader.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
void BM_WavOpenAfterZeros (benchmark::State& state)
{
    const char* base = std::getenv ("TMPDIR");
    std::string folder = std::string (base != nullptr && *base != '\0' ? base : "/tmp") + "/zbqx-wav-bench-XXXXXX";

    if (mkdtemp (folder.data()) == nullptr)
    {
        state.SkipWithError ("cannot make a folder");
        return;
    }

    const auto path = folder + "/tail.wav";
    juce::MemoryOutputStream wav;
    wav.write ("RIFF", 4);
    wav.writeInt (36 + 960);
    wav.write ("WAVEfmt ", 8);
    wav.writeInt (16);
    wav.writeShort (1);
    wav.writeShort (1);
    wav.writeInt (48000);
    wav.writeInt (96000);
    wav.writeShort (2);
    wav.writeShort (16);
    wav.write ("data", 4);
    wav.writeInt (960);

    for (int i = 0; i < 480; ++i)
        wav.writeShort ((short) (i * 64));

    const auto zeros = (juce::int64) state.range (0) << 20;
    const bool made = juce::File (path).replaceWithData (wav.getData(), wav.getDataSize())
                   && ::truncate (path.c_str(), (off_t) (wav.getDataSize() + (size_t) zeros)) == 0;

    for (auto _ : state)
    {
        WavReader reader;
        juce::String error, warning;

        if (! made || ! reader.open (juce::File (path), error, warning) || reader.numFrames() != 480)
        {
            state.SkipWithError ("cannot open the file");
            break;
        }
    }

    state.counters["zero_mb"] = (double) state.range (0);
    std::error_code ignored;
    std::filesystem::remove_all (folder, ignored);
}
} // namespace

BENCHMARK (BM_WavOpenAfterZeros)->Arg (64)->Arg (1024)->Unit (benchmark::kMillisecond)->UseRealTime();
