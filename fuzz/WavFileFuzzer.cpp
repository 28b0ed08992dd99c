// libFuzzer target for the host command's WAV reader: the input is the file. What it reads must
// be mono or stereo at a positive rate, must be the same when read in small blocks as a render
// reads it, and must come back sample for sample when written as 32-bit float and read again.
#include "FuzzCheck.h"
#include "ScratchFile.h"
#include "WavFile.h"
#include "WavReader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static ScratchFile input ("input.wav");
    static ScratchFile copy ("copy.wav");

    juce::AudioBuffer<float> samples;
    double rate = 0.0;
    juce::String error, warning;

    const auto& file = input.write (data, size);

    if (! WavFile::read (file, samples, rate, error, warning))
    {
        FUZZ_CHECK (error.isNotEmpty());
        return 0;
    }

    FUZZ_CHECK (error.isEmpty());
    FUZZ_CHECK (samples.getNumChannels() == 1 || samples.getNumChannels() == 2);
    FUZZ_CHECK (rate > 0.0);

    // Blocks of a size the input picks, across the reader's buffered pieces.
    {
        WavReader reader;
        FUZZ_CHECK (reader.open (file, error, warning));
        FUZZ_CHECK (reader.numFrames() == samples.getNumSamples() && reader.numChannels() == samples.getNumChannels());
        const int block = 1 + data[size - 1] % 61;
        juce::AudioBuffer<float> part (samples.getNumChannels(), block);

        for (int start = 0; start < samples.getNumSamples(); start += block)
        {
            const int n = std::min (block, samples.getNumSamples() - start);
            FUZZ_CHECK (reader.read (part.getArrayOfWritePointers(), n, error));

            for (int ch = 0; ch < samples.getNumChannels(); ++ch)
                FUZZ_CHECK (std::memcmp (part.getReadPointer (ch), samples.getReadPointer (ch, start), sizeof (float) * (size_t) n) == 0);
        }
    }

    // The writer stores the rate as a whole number; files at rates it cannot store stop here.
    if (rate >= (double) std::numeric_limits<int>::max())
        return 0;

    juce::MemoryOutputStream written;
    FUZZ_CHECK (WavFile::write (written, samples, rate));

    juce::AudioBuffer<float> again;
    double rateAgain = 0.0;
    FUZZ_CHECK (WavFile::read (copy.write (written.getData(), written.getDataSize()), again, rateAgain, error, warning));
    FUZZ_CHECK (rateAgain == (double) juce::roundToInt (rate));
    FUZZ_CHECK (again.getNumChannels() == samples.getNumChannels());
    FUZZ_CHECK (again.getNumSamples() == samples.getNumSamples());

    for (int ch = 0; ch < samples.getNumChannels(); ++ch)
        FUZZ_CHECK (std::memcmp (again.getReadPointer (ch), samples.getReadPointer (ch),
                                 sizeof (float) * (size_t) samples.getNumSamples()) == 0);

    return 0;
}
