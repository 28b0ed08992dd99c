#pragma once

#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <memory>
#include <string>

// The host's own top-level X11 window, into which a plug-in view is attached. Everything but
// requestSize runs on the thread that opened it; requestSize may come from any thread and is
// carried out by the next pump.
class HostWindow
{
public:
    HostWindow();
    ~HostWindow();

    // Readies Xlib for a process whose plug-ins use it from their own threads, as hosts do:
    // thread support and error handlers that do not end the process. Call it before
    // anything else in the process touches Xlib.
    static void prepareProcess();

    HostWindow (const HostWindow&) = delete;
    HostWindow& operator= (const HostWindow&) = delete;

    // Opens and maps the window on the default display. False with a reason when that fails.
    bool open (const std::string& title, int width, int height, std::string& error);

    unsigned long nativeHandle() const noexcept;

    void requestSize (int width, int height) noexcept;

    // Handles the window's events and pending size requests for about the given time.
    // False once the user has closed the window or its display has gone away.
    bool pump (int milliseconds);

    // The display server went away (the window is closed with it).
    bool displayLost() const noexcept;

    // Presses and releases the left button at a point of the window, as a user's click.
    // False when the display cannot simulate input.
    bool click (int x, int y);

    // What the window shows now, children included.
    juce::Image capture();

    // What the screen shows over the window's area, the plug-in's own windows in front of it
    // (menus, dialogs) included.
    juce::Image captureScreen();

    // Another top-level window of the display is on screen, such as a dialog of the plug-in.
    bool otherWindowShown();

    int width() const noexcept;
    int height() const noexcept;

private:
    struct Native;
    std::unique_ptr<Native> native;
    std::atomic<int> requestedWidth { 0 }, requestedHeight { 0 };
};
