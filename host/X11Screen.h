#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

// What a user does on an X display and what it shows: the pointer, the left button and keys
// through the server's input-simulation extension, and pixels read back from a window.
// Windows are Xlib window IDs; points are relative to the given window.
struct _XDisplay;

namespace X11Screen
{
// False when the display cannot simulate input.
bool canSimulateInput (_XDisplay* display);

// Moves the pointer to a point of the window.
void moveTo (_XDisplay* display, unsigned long window, int x, int y);

// Presses or releases the left button where the pointer is.
void setButton (_XDisplay* display, bool down);

// Moves there, then presses and releases the left button, as a user's click.
void click (_XDisplay* display, unsigned long window, int x, int y);

// Presses and releases the key of an X keysym; false when no key of the keyboard produces it.
bool pressKey (_XDisplay* display, unsigned long keysym);

struct ShownWindow
{
    unsigned long id = 0;
    juce::Rectangle<int> bounds; // on the screen
};

// The top-level windows on screen, back to front.
std::vector<ShownWindow> shownTopLevelWindows (_XDisplay* display);

// What an area of the window shows now, children (and, for the root window, every window
// on screen) included; invalid when the area lies outside the window.
juce::Image capture (_XDisplay* display, unsigned long window, juce::Rectangle<int> area);
} // namespace X11Screen
