#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "PluginMessageThread.h"

#include "AAX_CGUIThread.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <new>

namespace juce
{
// One step of the framework's Linux message loop (juce_linux_Messaging.cpp).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
std::mutex holderMutex;

// The framework's plug-in message thread, run the same way, except that a thread the system
// cannot start (no memory left for its stack) is said at once: the framework's own would wait
// ten seconds for it, then go on without one.
class MessageThread : public juce::Thread
{
public:
    MessageThread() : juce::Thread ("JUCE Plugin Message Thread") {}

    ~MessageThread() override
    {
        // The flag first, then the message that wakes the blocked loop to read it.
        signalThreadShouldExit();

        if (ready)
            juce::MessageManager::getInstance()->stopDispatchLoop();

        stopThread (-1);
    }

    // Whether the thread runs and has made itself the message thread.
    bool start()
    {
        return startThread (Priority::high) && initialised.wait (10000) && ready;
    }

    void run() override
    {
        try
        {
            // No display here: the first editor opens it.
            juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
            ready = true;
        }
        catch (const std::bad_alloc&)
        {
        }

        initialised.signal();

        // Blocks in poll() on the message socket and the display's connection until one of
        // them has something, so an idle process is never woken.
        while (ready && ! threadShouldExit())
            juce::dispatchNextMessageOnSystemQueue (false);
    }

private:
    juce::WaitableEvent initialised;
    std::atomic<bool> ready { false };
};

// Owned by JUCE's shutdown list: the framework deletes it before the message manager, when
// its last initialiser (effect, GUI or description) goes away.
class MessageThreadHolder : public juce::DeletedAtShutdown
{
public:
    explicit MessageThreadHolder (std::unique_ptr<MessageThread> t) : thread (std::move (t)) {}
    ~MessageThreadHolder() override;

    // The display and the desktop are shutdown objects that the first editor makes, after the
    // holder: the holder moves behind them, so that the shutdown still stops the thread before
    // it deletes what the thread uses.
    static void moveBehindNewerShutdownObjects();

    static MessageThreadHolder* instance;

private:
    std::unique_ptr<MessageThread> thread;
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
    MessageThreadHolder::moveBehindNewerShutdownObjects();
}

// Installed when the library loads, before a host can create a GUI object.
const bool guiRunnerInstalled = (AAX_CGUIThread::SetRunner (&runOnMessageThread), true);

MessageThreadHolder::~MessageThreadHolder()
{
    std::lock_guard<std::mutex> lock (holderMutex);
    thread.reset();

    if (instance == this)
        instance = nullptr;
}

void MessageThreadHolder::moveBehindNewerShutdownObjects()
{
    MessageThreadHolder* previous = nullptr;

    {
        std::lock_guard<std::mutex> lock (holderMutex);
        previous = instance;

        if (previous == nullptr)
            return;

        // A shutdown object joins the end of the framework's list when it is made.
        instance = new MessageThreadHolder (std::move (previous->thread));
    }

    delete previous;
}
}

void PluginMessageThread::ensureRunning()
{
    std::lock_guard<std::mutex> lock (holderMutex);

    if (MessageThreadHolder::instance != nullptr)
        return;

    // The thread registers its own shutdown objects while it starts; the holder is registered
    // after them so the shutdown stops the thread before it deletes what the thread uses.
    auto thread = std::make_unique<MessageThread>();

    // Thrown like any other allocation that fails, so that the caller's failure says what it is.
    if (! thread->start())
        throw std::bad_alloc();

    MessageThreadHolder::instance = new MessageThreadHolder (std::move (thread));
}

juce::AudioProcessor* zbqxCreatePluginFilterWithMessageThread()
{
    PluginMessageThread::ensureRunning();
    return createPluginFilter();
}
