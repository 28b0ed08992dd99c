/*
 * Checks what a processor holds after a load and aborts through FUZZ_CHECK at the first breach:
 * the current program in range, each program's active channel 0 or 1, every stored value within 0
 * to 1, and a finite GUI scale.
 */
#include "ProcessorCheck.h"

#include "FuzzCheck.h"

#include <cmath>

void checkProcessorConsistent (ZemplarBrosnaQXAudioProcessor& processor)
{
    const int current = processor.getCurrentProgram();
    FUZZ_CHECK (current >= 0 && current < ZemplarBrosnaQXAudioProcessor::numPrograms);

    for (auto& program : processor.programs)
    {
        const int row = program.activeChannel;
        FUZZ_CHECK (row == 0 || row == 1);

        for (auto& values : program.values)
            for (auto& v : values)
                FUZZ_CHECK (v.load() >= 0.0f && v.load() <= 1.0f);
    }

    FUZZ_CHECK (std::isfinite (processor.guiScale.load()));
}
