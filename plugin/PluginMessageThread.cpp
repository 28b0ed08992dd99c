#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_audio_plugin_client/utility/juce_LinuxMessageThread.h>

#include "PluginMessageThread.h"

#include "AAX_CGUIThread.h"

#include <memory>
#include <mutex>

namespace
{
std::mutex holderMutex;

// Owned by JUCE's shutdown list: the framework deletes it before the message manager, when
// its last initialiser (effect, GUI or description) goes away.
class MessageThreadHolder : public juce::DeletedAtShutdown
{
public:
    explicit MessageThreadHolder (std::unique_ptr<juce::MessageThread> t) : thread (std::move (t)) {}
    ~MessageThreadHolder() override;

    static MessageThreadHolder* instance;

private:
    std::unique_ptr<juce::MessageThread> thread;
};

MessageThreadHolder* MessageThreadHolder::instance = nullptr;

// Carries a host call into the GUI object over to the message thread and waits for it.
void runOnMessageThread (void (*call) (void*), void* context)
{
    PluginMessageThread::ensureRunning();
    auto* messageManager = juce::MessageManager::getInstance();

    if (messageManager->isThisTheMessageThread())
    {
        call (context);
        return;
    }

    struct Job
    {
        void (*call) (void*);
        void* context;
    } job { call, context };

    messageManager->callFunctionOnMessageThread (
        [] (void* j) -> void*
        {
            auto* pending = static_cast<Job*> (j);
            pending->call (pending->context);
            return nullptr;
        },
        &job);
}

// Installed when the library loads, before a host can create a GUI object.
const bool guiRunnerInstalled = (AAX_CGUIThread::SetRunner (&runOnMessageThread), true);

MessageThreadHolder::~MessageThreadHolder()
{
    std::lock_guard<std::mutex> lock (holderMutex);
    thread.reset();
    instance = nullptr;
}
}

void PluginMessageThread::ensureRunning()
{
    std::lock_guard<std::mutex> lock (holderMutex);

    if (MessageThreadHolder::instance != nullptr)
        return;

    // The thread registers its own shutdown objects while it starts; the holder is registered
    // after them so the shutdown stops the thread before it deletes what the thread uses.
    auto thread = std::make_unique<juce::MessageThread>();
    MessageThreadHolder::instance = new MessageThreadHolder (std::move (thread));
}

juce::AudioProcessor* zbqxCreatePluginFilterWithMessageThread()
{
    PluginMessageThread::ensureRunning();
    return createPluginFilter();
}
