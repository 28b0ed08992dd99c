#include "HostCommand.h"

#include <juce_events/juce_events.h>

#include <iostream>

int main (int argc, char* argv[])
{
    // The host's own copy of JUCE; the plug-in keeps its copy to itself.
    juce::ScopedJuceInitialiser_GUI juce;
    return HostCommand::run (std::vector<std::string> (argv + 1, argv + argc), std::cout, std::cerr);
}
