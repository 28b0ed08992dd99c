/*
 * Opens a top-level X11 window on a display connection of its own and drives it from the thread
 * that opened it. open maps the window and waits for its MapNotify; pump then applies a pending
 * size request, drains the events and sleeps on the connection until its time runs out. Native
 * holds the connection, the window, the last known size and the close state, which handle updates
 * from ConfigureNotify events and WM_DELETE_WINDOW messages. requestSize is the only path from
 * other threads, handing a size to pump through two atomics. pump, click, capture, captureScreen
 * and otherWindowShown dereference native, so open must have succeeded before any of them.
 */
#include "HostWindow.h"

#include "X11Screen.h"

#include <X11/Xlib.h>

#include <chrono>
#include <poll.h>

struct HostWindow::Native
{
    Display* display = nullptr;
    Window window = 0;
    Atom deleteWindow = 0;
    // The window's size as last requested here or reported by the server; capture uses it for its
    // area.
    int width = 0, height = 0;
    // closed ends pump; lost is set only by the I/O exit handler, together with closed.
    bool closed = false, lost = false;

    // window is still 0 until XCreateSimpleWindow, so only a created window is destroyed, and
    // always before its connection closes.
    ~Native()
    {
        if (display != nullptr)
        {
            if (window != 0)
                XDestroyWindow (display, window);

            XCloseDisplay (display);
        }
    }

    void handle (const XEvent& event)
    {
        // Only this window's ConfigureNotify changes the size; open selects StructureNotifyMask so
        // these arrive. A user resizing to 640 by 480 leaves width 640 and height 480.
        if (event.type == ConfigureNotify && event.xconfigure.window == window)
        {
            width = event.xconfigure.width;
            height = event.xconfigure.height;
        }
        else if (event.type == ClientMessage && (Atom) event.xclient.data.l[0] == deleteWindow)
        {
            // The window manager's close request, which open asked for with XSetWMProtocols.
            closed = true;
        }
    }
};

void HostWindow::prepareProcess()
{
    // A static local's initializer runs once per process, even when several threads call this at
    // the same time.
    static const bool prepared = [] {
        XInitThreads();
        // A plug-in's request that the server refuses is the plug-in's business, not a reason
        // to end the host.
        XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
        // Xlib's default for a broken connection ends the process; each connection's own exit
        // handler decides instead (the window's below, a plug-in's for its own).
        XSetIOErrorHandler ([] (Display*) { return 0; });
        return true;
    }();
    (void) prepared;
}

HostWindow::HostWindow() = default;
HostWindow::~HostWindow() = default;

bool HostWindow::open (const std::string& title, int w, int h, std::string& error)
{
    // native is set only at the end, so the early return leaves it null; with display null, the
    // destructor of n touches nothing.
    auto n = std::make_unique<Native>();
    n->display = XOpenDisplay (nullptr);

    if (n->display == nullptr)
    {
        error = "cannot open the X display (is DISPLAY set?)";
        return false;
    }

    // A server that goes away closes the window, as a user would; Xlib's default ends the
    // process. Every later request on the connection returns at once.
    XSetIOErrorExitHandler (n->display, [] (Display*, void* owner) {
        // owner is the Native allocated above, and moving the unique_ptr into native later keeps
        // its address.
        auto* self = static_cast<Native*> (owner);
        self->lost = true;
        self->closed = true;
    }, n.get());

    const int screen = DefaultScreen (n->display);
    n->window = XCreateSimpleWindow (n->display, RootWindow (n->display, screen), 0, 0, (unsigned) w, (unsigned) h, 0,
                                     BlackPixel (n->display, screen), BlackPixel (n->display, screen));
    // Recorded at once, so width() and height() answer before any ConfigureNotify.
    n->width = w;
    n->height = h;
    XStoreName (n->display, n->window, title.c_str());
    XSelectInput (n->display, n->window, StructureNotifyMask);
    n->deleteWindow = XInternAtom (n->display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols (n->display, n->window, &n->deleteWindow, 1);
    XMapWindow (n->display, n->window);

    // Wait until it is on screen, so a view attached to it is shown at once.
    for (;;)
    {
        XEvent event;
        // XNextEvent blocks; every event read here also goes through handle, so an early
        // ConfigureNotify is not lost.
        XNextEvent (n->display, &event);
        n->handle (event);

        if (event.type == MapNotify && event.xmap.window == n->window)
            break;
    }

    native = std::move (n);
    return true;
}

unsigned long HostWindow::nativeHandle() const noexcept { return native != nullptr ? native->window : 0; }

void HostWindow::requestSize (int w, int h) noexcept
{
    // The height is stored first and the width last with release, so pump's acquire exchange of
    // the width also sees this height. A width of 0 means no request.
    requestedHeight.store (h, std::memory_order_relaxed);
    requestedWidth.store (w, std::memory_order_release);
}

bool HostWindow::pump (int milliseconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (milliseconds);

    for (;;)
    {
        // Exchanging to 0 consumes the request, so it is applied once. requestSize (800, 600)
        // resizes the window and stores 800 by 600 before the server confirms it.
        if (const int w = requestedWidth.exchange (0, std::memory_order_acquire); w > 0)
        {
            const int h = requestedHeight.load (std::memory_order_relaxed);
            XResizeWindow (native->display, native->window, (unsigned) w, (unsigned) h);
            native->width = w;
            native->height = h;
        }

        // XPending reads whatever has arrived without blocking, so this loop only handles events
        // already there.
        while (XPending (native->display) > 0)
        {
            XEvent event;
            XNextEvent (native->display, &event);
            native->handle (event);
        }

        // Sends the resize and any other queued requests before sleeping.
        XFlush (native->display);

        if (native->closed)
            return false;

        // Closing is checked before time, so pump (0) on a closed window still returns false.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (end - std::chrono::steady_clock::now());

        if (left.count() <= 0)
            return true;

        // Sleeps at most 10 ms, so a request from another thread is carried out soon even when no
        // event arrives. With 25 ms left, poll waits 10.
        pollfd fd { ConnectionNumber (native->display), POLLIN, 0 };
        poll (&fd, 1, (int) std::min<long long> (left.count(), 10));
    }
}

bool HostWindow::click (int x, int y)
{
    if (! X11Screen::canSimulateInput (native->display))
        return false;

    X11Screen::click (native->display, native->window, x, y);
    return true;
}

juce::Image HostWindow::capture()
{
    return X11Screen::capture (native->display, native->window, { native->width, native->height });
}

juce::Image HostWindow::captureScreen()
{
    Window child = 0;
    int x = 0, y = 0;
    // The window's origin in root coordinates; child is not used.
    XTranslateCoordinates (native->display, native->window, DefaultRootWindow (native->display), 0, 0, &x, &y, &child);
    // The area is clipped to the screen. A window at x 1800 and 400 wide on a 1920-wide screen
    // gives 120 columns.
    const juce::Rectangle<int> screen (DisplayWidth (native->display, DefaultScreen (native->display)),
                                       DisplayHeight (native->display, DefaultScreen (native->display)));
    return X11Screen::capture (native->display, DefaultRootWindow (native->display),
                               juce::Rectangle<int> (x, y, native->width, native->height).getIntersection (screen));
}

bool HostWindow::otherWindowShown()
{
    // Any listed window whose id differs from this window's counts.
    for (const auto& shown : X11Screen::shownTopLevelWindows (native->display))
        if (shown.id != native->window)
            return true;

    return false;
}

// Before open these four answer false or 0 rather than touching native.
bool HostWindow::displayLost() const noexcept { return native != nullptr && native->lost; }

int HostWindow::width() const noexcept { return native != nullptr ? native->width : 0; }
int HostWindow::height() const noexcept { return native != nullptr ? native->height : 0; }
