// libFuzzer target for preset files: the input is the file, read through the guarded reader
// and loaded and compared as a preset the way the editor's preset list does, parsed or not.
#include "DocumentScreening.h"
#include "ProcessorCheck.h"
#include "ScratchFile.h"
#include "ZemplarBrosnaQXAudioProcessor.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static ScratchFile scratch ("input.tbqxp");
    static ZemplarBrosnaQXAudioProcessor processor;

    const auto xml = DocumentScreening::parseFile (scratch.write (data, size));

    processor.loadStateXml (xml.get(), true);
    processor.isPresetModified (xml.get());

    checkProcessorConsistent (processor);
    return 0;
}
