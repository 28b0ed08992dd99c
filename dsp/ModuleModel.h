#pragma once

#include "FxBase.h"
#include <juce_events/juce_events.h>

// Base of a complete model that a processor owns and drives.
class ModuleModel : public FxBase, public juce::ActionBroadcaster
{
public:
    ModuleModel() { name = "ModuleModel"; }

    void processBlockStereo (float*, float*, int) override {}
    void processBlockMono (float*, int) override {}
};
