// libFuzzer target for the processor's state and preset loaders. The first byte picks the
// entry point, the rest is its input. Any crash, hang or inconsistent processor is a finding.
#include "DocumentReading.h"
#include "ZemplarBrosnaQXAudioProcessor.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace
{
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

void check (bool condition)
{
    if (! condition)
        std::abort();
}

void checkConsistent (ZemplarBrosnaQXAudioProcessor& p)
{
    const int current = p.getCurrentProgram();
    check (current >= 0 && current < ZemplarBrosnaQXAudioProcessor::numPrograms);

    for (auto& program : p.programs)
    {
        const int row = program.activeChannel;
        check (row == 0 || row == 1);

        for (auto& values : program.values)
            for (auto& v : values)
                check (v.load() >= 0.0f && v.load() <= 1.0f);
    }

    check (std::isfinite (p.guiScale.load()));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static ZemplarBrosnaQXAudioProcessor processor;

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
            const auto xml = DocumentReading::parseUtf8 (payload, payloadSize);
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

    checkConsistent (processor);
    return 0;
}
