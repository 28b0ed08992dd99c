#pragma once

#include <functional>

// SIGTERM and SIGINT end the app the way its close button does. The handler only writes a
// byte to a pipe; the message thread reads it and runs the quit there, so the settings are
// saved by the code that always saves them. A second signal, once the first has arrived, ends
// the process by default, so an app that no longer answers can still be stopped.
class QuitSignals
{
public:
    // Installs the handlers and calls onQuit on the message thread at the first signal.
    explicit QuitSignals (std::function<void()> onQuit);
    ~QuitSignals();

    QuitSignals (const QuitSignals&) = delete;
    QuitSignals& operator= (const QuitSignals&) = delete;

private:
    std::function<void()> quit;
};
