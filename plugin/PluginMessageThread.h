#pragma once

namespace juce { class AudioProcessor; }

// A host on Linux pumps no message queue for its plug-ins, so the library runs its own
// message thread: JUCE timers (the amp model's among them) and asynchronous work need one.
// It starts with the first processor an effect object creates and stops when the last JUCE
// user of the library shuts the framework down, before the message manager goes away.
class PluginMessageThread
{
public:
    // Starts the thread unless it already runs. Safe from any thread. Throws std::bad_alloc when
    // the system cannot start it or it runs out of memory while it starts.
    static void ensureRunning();
};

// The processor factory as the client layer calls it: message thread first, then the processor.
juce::AudioProcessor* zbqxCreatePluginFilterWithMessageThread();
