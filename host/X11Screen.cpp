/*
 * Drives an X display as a user would, through the XTest extension, and reads back what it shows.
 * The input calls move the pointer in a window's coordinates, press and release the first button,
 * and type a key by keysym. Each input call flushes the display so its events reach the server at
 * once. Two more functions list the viewable children of the root window and copy a window area
 * into an RGB image.
 */
#include "X11Screen.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace X11Screen
{
bool canSimulateInput (Display* display)
{
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    return XTestQueryExtension (display, &eventBase, &errorBase, &major, &minor);
}

void moveTo (Display* display, unsigned long window, int x, int y)
{
    Window child = 0;
    int rootX = 0, rootY = 0;
    // Fake motion events take root coordinates, so the window-relative point is translated first.
    XTranslateCoordinates (display, window, DefaultRootWindow (display), x, y, &rootX, &rootY, &child);
    // Screen -1 means the screen the pointer is currently on.
    XTestFakeMotionEvent (display, -1, rootX, rootY, CurrentTime);
    XFlush (display);
}

void setButton (Display* display, bool down)
{
    XTestFakeButtonEvent (display, Button1, down ? True : False, CurrentTime);
    XFlush (display);
}

void click (Display* display, unsigned long window, int x, int y)
{
    moveTo (display, window, x, y);
    setButton (display, true);
    setButton (display, false);
}

bool pressKey (Display* display, unsigned long keysym)
{
    // Keycode 0 means the keysym is not in the keyboard map; then no event is sent.
    const auto code = XKeysymToKeycode (display, (KeySym) keysym);

    if (code == 0)
        return false;

    XTestFakeKeyEvent (display, code, True, CurrentTime);
    XTestFakeKeyEvent (display, code, False, CurrentTime);
    XFlush (display);
    return true;
}

std::vector<ShownWindow> shownTopLevelWindows (Display* display)
{
    std::vector<ShownWindow> shown;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;

    // If the tree query fails, an empty list is returned.
    if (XQueryTree (display, DefaultRootWindow (display), &root, &parent, &children, &count) == 0)
        return shown;

    for (unsigned int i = 0; i < count; ++i)
    {
        XWindowAttributes attributes {};

        // Without a window manager the root's children are the top-level windows, placed in
        // screen coordinates.
        if (XGetWindowAttributes (display, children[i], &attributes) != 0 && attributes.map_state == IsViewable)
            shown.push_back ({ children[i], { attributes.x, attributes.y, attributes.width, attributes.height } });
    }

    if (children != nullptr)
        XFree (children);

    return shown;
}

juce::Image capture (Display* display, unsigned long window, juce::Rectangle<int> area)
{
    if (area.isEmpty())
        return {};

    // Syncing first lets the server process pending requests so the grab sees current contents.
    XSync (display, False);
    XImage* image = XGetImage (display, window, area.getX(), area.getY(), (unsigned) area.getWidth(),
                               (unsigned) area.getHeight(), AllPlanes, ZPixmap);

    if (image == nullptr)
        return {};

    const int w = area.getWidth(), h = area.getHeight();
    // The image is not cleared because every pixel is written below.
    juce::Image result (juce::Image::RGB, w, h, false);
    juce::Image::BitmapData pixels (result, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // Each channel is masked and shifted by 16, 8 and 0 bits, which yields its byte for a
            // visual whose masks are 0xff0000, 0xff00 and 0xff.
            const auto p = XGetPixel (image, x, y);
            pixels.setPixelColour (x, y,
                                   juce::Colour ((juce::uint8) ((p & image->red_mask) >> 16),
                                                 (juce::uint8) ((p & image->green_mask) >> 8),
                                                 (juce::uint8) (p & image->blue_mask)));
        }

    XDestroyImage (image);
    return result;
}
} // namespace X11Screen
