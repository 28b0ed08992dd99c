#pragma once

#include <memory>
#include <string>

#include <sys/types.h>

// A virtual X display server (Xvfb) owned by the test process that starts it. It runs in a
// folder of the test's own (working directory, TMPDIR and its log), on the first free display
// number from 200 up: never :0, where the framework connects when DISPLAY is unset. It stops
// with this object, and with the thread that started it when the test is killed, so start it
// on a thread that outlives it.
class VirtualDisplay
{
public:
    // Starts the server and waits until it accepts clients; name() tells whether it did.
    explicit VirtualDisplay (const std::string& folder);
    ~VirtualDisplay();

    VirtualDisplay (const VirtualDisplay&) = delete;
    VirtualDisplay& operator= (const VirtualDisplay&) = delete;

    // ":N" for DISPLAY; empty when no server came up (the log in the folder says why).
    const std::string& name() const { return displayName; }

    // Ends the server and waits for it.
    void stop();

private:
    pid_t pid = -1;
    std::string displayName;
};

// For a test program's main: a display in the folder "display" under the given one, made the
// process's DISPLAY. Null, with the server's log on stderr, when it did not start.
std::unique_ptr<VirtualDisplay> startProcessDisplay (const std::string& parent);
