#include "QuitSignals.h"

#include <juce_events/juce_events.h>

#include <csignal>
#include <pthread.h>
#include <utility>
#include <fcntl.h>
#include <unistd.h>

namespace
{
// Written by the handler (async-signal-safe), read on the message thread.
int pipeEnds[2] = { -1, -1 };

void setHandler (int signal, void (*handler) (int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = SA_RESTART;
    sigemptyset (&action.sa_mask);
    ::sigaction (signal, &action, nullptr);
}

// Only async-signal-safe calls: the byte for the message thread, then the default action back
// for both signals, so the next one ends the process.
extern "C" void onQuitSignal (int)
{
    const char byte = 'q';
    [[maybe_unused]] const auto written = ::write (pipeEnds[1], &byte, 1);

    for (const auto signal : { SIGTERM, SIGINT })
        setHandler (signal, SIG_DFL);
}
} // namespace

QuitSignals::QuitSignals (std::function<void()> onQuit) : quit (std::move (onQuit))
{
    if (::pipe2 (pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;

    juce::LinuxEventLoop::registerFdCallback (pipeEnds[0], [this] (int fd)
    {
        char bytes[16];

        while (::read (fd, bytes, sizeof (bytes)) > 0) {}

        if (quit != nullptr)
            std::exchange (quit, nullptr)();
    });

    for (const auto signal : { SIGTERM, SIGINT })
        setHandler (signal, onQuitSignal);

    // A signal held until now (from the process's start, or by the parent) arrives now.
    sigset_t held;
    sigemptyset (&held);
    sigaddset (&held, SIGTERM);
    sigaddset (&held, SIGINT);
    pthread_sigmask (SIG_UNBLOCK, &held, nullptr);
}

QuitSignals::~QuitSignals()
{
    if (pipeEnds[0] < 0)
        return;

    for (const auto signal : { SIGTERM, SIGINT })
        setHandler (signal, SIG_DFL);

    juce::LinuxEventLoop::unregisterFdCallback (pipeEnds[0]);
    ::close (pipeEnds[0]);
    ::close (pipeEnds[1]);
    pipeEnds[0] = pipeEnds[1] = -1;
}
