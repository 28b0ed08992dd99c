#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <sys/types.h>

struct _XDisplay;
class VirtualDisplay;

namespace e2e
{
// The host's gui command on a virtual X display of its own, driven as a user would: pointer
// and keys go in through the display's input simulation, and what the screen shows comes back
// as images. Points are in the host window's own coordinates unless a name says "screen".
// Anything that does not come up fails the running test.
class GuiSession
{
public:
    // Starts the display and "gui PLUGIN" with these extra arguments, and waits until the view
    // is attached and painted.
    explicit GuiSession (const std::vector<std::string>& arguments = {});
    ~GuiSession();

    GuiSession (const GuiSession&) = delete;
    GuiSession& operator= (const GuiSession&) = delete;

    // The view is on screen and the host still runs.
    bool isOpen() const;

    // The host window on the screen.
    juce::Rectangle<int> windowBounds() const;

    void click (juce::Point<int> point);
    // For menus and dialogs, which take a click only once they have seen the pointer over the
    // item: hovers a moment first.
    void hoverAndClick (juce::Point<int> point);
    void drag (juce::Point<int> from, juce::Point<int> to);
    void moveMouseTo (juce::Point<int> point);
    // Moves the pointer off the host window, so no hover state shows.
    void moveMouseAway();
    // Presses and releases the key of an X keysym.
    bool pressKey (unsigned long keysym);

    juce::Image capture();
    juce::Image captureScreen (juce::Rectangle<int> screenArea);

    // Captures the window until the condition holds; false when the time runs out.
    bool waitFor (const std::function<bool (const juce::Image&)>& condition, int timeoutMs = 20000);

    // The other top-level windows on screen (menus, dialogs), back to front.
    std::vector<juce::Rectangle<int>> otherWindows();
    // Waits for another top-level window (the frontmost the filter accepts) and answers where
    // it is; empty when none comes.
    juce::Rectangle<int> waitForOtherWindow (const std::function<bool (juce::Rectangle<int>)>& accept = {},
                                             int timeoutMs = 20000);
    // Waits until no other top-level window is shown.
    bool waitForNoOtherWindow (int timeoutMs = 20000);

    // Asks the host to end (SIGTERM) and answers its exit code, -1 when it had to be killed or
    // did not exit normally. The display stops too.
    int close();

    // Stops the display server under the running host and answers the host's exit code, -1
    // when it had to be killed or did not exit normally.
    int stopDisplay();

    // What the host printed on its error stream so far.
    std::string hostErrors() const;

private:
    bool openDisplay();
    bool startHost (const std::vector<std::string>& arguments);
    bool findWindow();
    static int waitForExit (pid_t pid, int timeoutMs);
    void pause (int milliseconds);
    void closeDisplay();

    std::unique_ptr<VirtualDisplay> server;
    pid_t hostPid = -1;
    _XDisplay* display = nullptr;
    unsigned long window = 0;
    juce::File hostErrorFile;
};
} // namespace e2e
