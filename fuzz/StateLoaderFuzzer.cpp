// libFuzzer target for the processor's state and preset loaders. The first byte picks the
// entry point, the rest is its input. Any crash, hang or inconsistent processor is a finding.
#include "DocumentScreening.h"
#include "FuzzCheck.h"
#include "ProcessorCheck.h"
#include "ZemplarBrosnaQXAudioProcessor.h"

#include <cmath>
#include <cstdint>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 64;

// The framework's chunk layout: magic number, text length, then the bytes as they are.
juce::MemoryBlock chunkFromBytes (const char* bytes, size_t numBytes)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.writeInt (0x21324356);
    out.writeInt ((int) numBytes);
    out.write (bytes, numBytes);
    out.flush();
    return block;
}

// Prepared once, so that every load goes on to the amp model as it does in a running host.
ZemplarBrosnaQXAudioProcessor& preparedProcessor()
{
    static ZemplarBrosnaQXAudioProcessor processor;
    static const bool prepared = [] {
        processor.prepareToPlay (sampleRate, blockSize);
        return true;
    }();
    (void) prepared;
    return processor;
}

// One block of a loud tone through the model: whatever state was loaded, the output is finite.
void processOneBlock (ZemplarBrosnaQXAudioProcessor& processor)
{
    static juce::AudioBuffer<float> buffer (2, blockSize);
    static juce::MidiBuffer midi;

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < blockSize; ++i)
            buffer.setSample (ch, i, 0.8f * (float) std::sin (0.2 * (i + 7 * ch)));

    processor.processBlock (buffer, midi);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < blockSize; ++i)
            FUZZ_CHECK (std::isfinite (buffer.getSample (ch, i)));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& processor = preparedProcessor();

    if (size == 0)
        return 0;

    const auto* payload = reinterpret_cast<const char*> (data + 1);
    const auto payloadSize = size - 1;

    switch (data[0] % 4)
    {
        case 0:
            processor.setStateInformation (payload, (int) payloadSize);
            break;
        case 1:
        {
            const auto chunk = chunkFromBytes (payload, payloadSize);
            processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
            break;
        }
        case 2:
        {
            const auto xml = DocumentScreening::parseUtf8 (payload, payloadSize);
            processor.loadStateXml (xml.get(), true);
            processor.isPresetModified (xml.get());
            break;
        }
        default:
        {
            const auto chunk = chunkFromBytes (payload, payloadSize);
            processor.setCurrentProgramStateInformation (chunk.getData(), (int) chunk.getSize());
            break;
        }
    }

    checkProcessorConsistent (processor);
    processOneBlock (processor);
    return 0;
}
