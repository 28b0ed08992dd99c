#pragma once

// Where the GUI object's host calls run. A host may call the GUI object from any thread, but
// the framework's components live on the plug-in's message thread: the plug-in installs a
// runner that carries a call over to that thread and waits for it. Without a runner, calls run
// on the caller's thread.
class AAX_CGUIThread
{
public:
    // Runs call (context) on the GUI thread and returns once it has run.
    using Runner = void (*) (void (*call) (void*), void* context);

    static void SetRunner (Runner runner) noexcept;

    template <typename Function>
    static void Run (Function&& function)
    {
        RunCall ([] (void* f) { (*static_cast<Function*> (f))(); }, &function);
    }

private:
    static void RunCall (void (*call) (void*), void* context);
};
