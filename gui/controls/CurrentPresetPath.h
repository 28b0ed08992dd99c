#pragma once

#include <juce_core/juce_core.h>

namespace Tovrik
{
// The preset the editor shows and saves to: the current program's, in the row of its active
// channel.
template <class Processor>
juce::String currentPresetPath (const Processor& processor)
{
    const int program = processor.currentProgram.load();
    return processor.getPresetPath (program, processor.programs[program].activeChannel == 1 ? 1 : 0);
}

template <class Processor>
void setCurrentPresetPath (Processor& processor, const juce::String& path)
{
    const int program = processor.currentProgram.load();
    processor.setPresetPath (program, processor.programs[program].activeChannel == 1 ? 1 : 0, path);
}
} // namespace Tovrik
