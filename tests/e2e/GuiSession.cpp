/*
 * Runs the host's gui command against a virtual X server of its own and drives it through a
 * separate Xlib connection held by the session. The constructor chains three steps: open the
 * server and connection, spawn the host with an environment aimed at that server, then poll until
 * the titled window has a child and looks drawn. Input methods go through X11Screen and pause
 * after each step. Captures and the wait methods poll the same `display` and `window`. `close`
 * signals the host before dropping the connection, while `stopDisplay` drops the connection and
 * server first and then waits for the host.
 */
#include "GuiSession.h"

#include "E2eSupport.h"
#include "HostWindow.h"
#include "X11Screen.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <csignal>
#include <set>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace e2e
{
namespace
{
using Clock = std::chrono::steady_clock;

// Matched exactly against each shown top-level window's name in findWindow, so menus and dialogs
// with other names are never taken as the host window.
const char* const windowTitle = "Zemplar Brosna QX";
// Xlib and the plug-in's toolkit see each event through their own queues: short pauses let
// the view take a press, a move and a release as separate steps, as from a hand.
constexpr int inputPause = 40;
// Popup menus poll the button state at 20 Hz: a press must outlast a few of their polls.
constexpr int pressHold = 250;

// Samples every 7th pixel both ways: a 650 x 530 image gives 93 x 76 = 7068 samples, and more than
// 20 distinct ARGB values counts as drawn. An invalid image, as capture returns without a window,
// counts as not drawn.
bool isPainted (const juce::Image& image)
{
    if (! image.isValid())
        return false;

    // A window the view has not drawn yet is one plain colour.
    std::set<juce::uint32> colours;

    for (int y = 0; y < image.getHeight(); y += 7)
        for (int x = 0; x < image.getWidth(); x += 7)
            colours.insert (image.getPixelAt (x, y).getARGB());

    return colours.size() > 20;
}

// True only when XQueryTree succeeds and the window has at least one child, so a titled frame with
// nothing inside it yet is passed over.
bool hasChildWindow (Display* display, Window window)
{
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;

    if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
        return false;

    if (children != nullptr)
        XFree (children);

    return count > 0;
}

std::string nameOf (Display* display, Window window)
{
    char* name = nullptr;

    // A failed fetch or an unnamed window gives an empty string, which never equals the title.
    if (XFetchName (display, window, &name) == 0 || name == nullptr)
        return {};

    std::string result (name);
    XFree (name);
    return result;
}

// Spawns a program with the given standard output and error files (inside the scratch folder,
// since they are created and truncated) and environment; it reads nothing.
pid_t spawn (const std::vector<std::string>& argv, const std::string& outPath, const std::string& errPath,
             char** environment, int closeInChild = -1)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    // Standard input comes from /dev/null so the child can never block on a terminal. Output and
    // error files are truncated on every spawn.
    posix_spawn_file_actions_addopen (&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen (&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);

    // The default of -1 adds no action. Otherwise it closes that descriptor in the child only.
    if (closeInChild >= 0)
        posix_spawn_file_actions_addclose (&actions, closeInChild);

    std::vector<char*> args;

    // The pointers point into the caller's strings, which must outlive the call. posix_spawnp
    // searches PATH for args[0] when it has no slash.
    for (const auto& a : argv)
        args.push_back (const_cast<char*> (a.c_str()));

    args.push_back (nullptr);

    pid_t pid = -1;
    const int result = posix_spawnp (&pid, args[0], &actions, nullptr, args.data(), environment);
    posix_spawn_file_actions_destroy (&actions);
    // posix_spawnp returns an error number instead of setting errno, and any non-zero result
    // becomes -1.
    return result == 0 ? pid : -1;
}
} // namespace

GuiSession::GuiSession (const std::vector<std::string>& arguments)
{
    // Thread support and an error handler that does not end the test on a window that went
    // away between two requests.
    HostWindow::prepareProcess();

    // Each step runs only if the one before it succeeded. A failure is recorded without aborting
    // the test and leaves isOpen false.
    if (! openDisplay())
        ADD_FAILURE() << "the virtual display did not start or cannot simulate input";
    else if (! startHost (arguments))
        ADD_FAILURE() << "the host did not start";
    else if (! findWindow())
        ADD_FAILURE() << "the host window never showed a painted view; host said: " << hostErrors();
}

GuiSession::~GuiSession()
{
    // The host is signalled only while it still runs. closeDisplay checks for a null connection,
    // so calling it again after close does nothing harmful.
    if (hostPid > 0)
        close();

    closeDisplay();
}

bool GuiSession::openDisplay()
{
    server = startDisplay();
    display = server != nullptr ? XOpenDisplay (server->name().c_str()) : nullptr;
    return display != nullptr && X11Screen::canSimulateInput (display);
}

bool GuiSession::startHost (const std::vector<std::string>& arguments)
{
    // envp points into the strings of `environment`, which stays alive in this scope until spawn
    // returns.
    auto environment = childEnvironment (server.get());
    std::vector<char*> envp;

    for (auto& e : environment)
        envp.push_back (e.data());

    envp.push_back (nullptr);

    std::vector<std::string> argv { hostPath(), "gui", pluginPath() };
    argv.insert (argv.end(), arguments.begin(), arguments.end());
    // Fresh names per session keep an earlier session's errors out of hostErrors.
    hostErrorFile = scratchFolder().getNonexistentChildFile ("host-errors", ".txt");
    const auto hostOutput = scratchFolder().getNonexistentChildFile ("host-output", ".txt");
    hostPid = spawn (argv, hostOutput.getFullPathName().toStdString(), hostErrorFile.getFullPathName().toStdString(),
                     envp.data());
    return hostPid > 0;
}

// One 50 ms loop serves two phases: first find the window, then wait for a capture that looks
// drawn. When several windows match, the last one listed wins. Each pass also reaps an exited
// host, so a crash ends the wait early instead of after 60 s.
bool GuiSession::findWindow()
{
    const auto deadline = Clock::now() + std::chrono::seconds (60);

    while (Clock::now() < deadline)
    {
        if (window == 0)
        {
            for (const auto& w : X11Screen::shownTopLevelWindows (display))
                if (nameOf (display, w.id) == windowTitle && hasChildWindow (display, w.id))
                    window = w.id;
        }
        else if (isPainted (capture()))
        {
            return true;
        }

        int status = 0;

        if (waitpid (hostPid, &status, WNOHANG) == hostPid)
        {
            // The pid is already reaped, so resetting it keeps close from signalling or waiting on
            // it.
            hostPid = -1;
            return false;
        }

        pause (50);
    }

    return false;
}

bool GuiSession::isOpen() const { return window != 0 && hostPid > 0; }

juce::Rectangle<int> GuiSession::windowBounds() const
{
    XWindowAttributes attributes {};

    if (window == 0 || XGetWindowAttributes (display, window, &attributes) == 0)
        return {};

    Window child = 0;
    int x = 0, y = 0;
    // Maps the window's origin to root coordinates, which gives its screen position even inside a
    // frame. The size comes from the attributes.
    XTranslateCoordinates (display, window, DefaultRootWindow (display), 0, 0, &x, &y, &child);
    return { x, y, attributes.width, attributes.height };
}

void GuiSession::pause (int milliseconds) { std::this_thread::sleep_for (std::chrono::milliseconds (milliseconds)); }

void GuiSession::moveMouseTo (juce::Point<int> point)
{
    X11Screen::moveTo (display, window, point.x, point.y);
    pause (inputPause);
}

void GuiSession::moveMouseAway()
{
    const auto bounds = windowBounds();
    // Targets 100 pixels past the bottom-right corner in root coordinates. Without a window the
    // bounds are empty and the pointer goes to (100, 100).
    X11Screen::moveTo (display, DefaultRootWindow (display), bounds.getRight() + 100, bounds.getBottom() + 100);
    pause (inputPause);
}

void GuiSession::click (juce::Point<int> point)
{
    moveMouseTo (point);
    X11Screen::setButton (display, true);
    pause (pressHold);
    X11Screen::setButton (display, false);
    pause (inputPause);
}

void GuiSession::hoverAndClick (juce::Point<int> point)
{
    // Approaching from one pixel to the right makes the target see a move onto the item. It then
    // rests 150 + 250 ms before the click's own move and press.
    moveMouseTo (point + juce::Point<int> (1, 0));
    pause (150);
    moveMouseTo (point);
    pause (250);
    click (point);
}

void GuiSession::drag (juce::Point<int> from, juce::Point<int> to)
{
    moveMouseTo (from);
    X11Screen::setButton (display, true);
    pause (inputPause);

    constexpr int steps = 10;

    // Multiplying before dividing makes the last step land exactly on `to`. From (0, 0) to (100,
    // 50) the steps are (10, 5), (20, 10) … (100, 50), each followed by inputPause.
    for (int i = 1; i <= steps; ++i)
        moveMouseTo (from + (to - from) * i / steps);

    X11Screen::setButton (display, false);
    pause (inputPause);
}

bool GuiSession::pressKey (unsigned long keysym)
{
    const bool pressed = X11Screen::pressKey (display, keysym);
    pause (inputPause);
    return pressed;
}

juce::Image GuiSession::capture()
{
    XWindowAttributes attributes {};

    if (window == 0 || XGetWindowAttributes (display, window, &attributes) == 0)
        return {};

    return X11Screen::capture (display, window, { attributes.width, attributes.height });
}

juce::Image GuiSession::captureScreen (juce::Rectangle<int> screenArea)
{
    const auto screen = juce::Rectangle<int> (DisplayWidth (display, DefaultScreen (display)),
                                              DisplayHeight (display, DefaultScreen (display)));
    // The area is clipped to the screen, so a part lying off screen is dropped. An area wholly off
    // screen captures an empty rectangle.
    return X11Screen::capture (display, DefaultRootWindow (display), screenArea.getIntersection (screen));
}

bool GuiSession::waitFor (const std::function<bool (const juce::Image&)>& condition, int timeoutMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds (timeoutMs);

    for (;;)
    {
        // The condition is checked before the deadline, so even a zero timeout gets one capture.
        // After closeDisplay the condition sees an invalid image.
        if (condition (capture()))
            return true;

        if (Clock::now() >= deadline)
            return false;

        pause (30);
    }
}

std::vector<juce::Rectangle<int>> GuiSession::otherWindows()
{
    std::vector<juce::Rectangle<int>> others;

    for (const auto& w : X11Screen::shownTopLevelWindows (display))
        if (w.id != window)
            others.push_back (w.bounds);

    return others;
}

juce::Rectangle<int> GuiSession::waitForOtherWindow (const std::function<bool (juce::Rectangle<int>)>& accept,
                                                     int timeoutMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds (timeoutMs);

    for (;;)
    {
        const auto others = otherWindows();

        // Walks from the end of the list, the frontmost window. An empty filter accepts the first
        // window it sees.
        for (auto w = others.rbegin(); w != others.rend(); ++w)
            if (! accept || accept (*w))
                return *w;

        if (Clock::now() >= deadline)
            return {};

        pause (30);
    }
}

bool GuiSession::waitForNoOtherWindow (int timeoutMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds (timeoutMs);

    while (! otherWindows().empty())
    {
        if (Clock::now() >= deadline)
            return false;

        pause (30);
    }

    return true;
}

int GuiSession::waitForExit (pid_t pid, int timeoutMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds (timeoutMs);

    for (;;)
    {
        int status = 0;

        if (waitpid (pid, &status, WNOHANG) == pid)
            return WIFEXITED (status) ? WEXITSTATUS (status) : -1;

        if (Clock::now() >= deadline)
        {
            // The blocking wait after SIGKILL reaps the child, so no zombie is left.
            kill (pid, SIGKILL);
            waitpid (pid, &status, 0);
            return -1;
        }

        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }
}

int GuiSession::close()
{
    int code = -1;

    if (hostPid > 0)
    {
        // The host gets up to 30 s after SIGTERM. The display is closed either way, so the session
        // is finished after this call.
        kill (hostPid, SIGTERM);
        code = waitForExit (hostPid, 30000);
        hostPid = -1;
    }

    closeDisplay();
    return code;
}

int GuiSession::stopDisplay()
{
    // The session's own connection goes first, so only the host sees the server go.
    closeDisplay();
    // Nothing signals the host here: it has 30 s to exit on its own after losing its server before
    // waitForExit kills it.
    const int code = hostPid > 0 ? waitForExit (hostPid, 30000) : -1;
    hostPid = -1;
    return code;
}

void GuiSession::closeDisplay()
{
    if (display != nullptr)
    {
        XCloseDisplay (display);
        display = nullptr;
    }

    // Clearing the window makes isOpen false and makes capture and windowBounds return empty
    // results once the connection is gone.
    window = 0;
    server.reset();
}

std::string GuiSession::hostErrors() const
{
    // Reads the whole file on each call. Without a file, as when the host never started, it gives
    // an empty string.
    return hostErrorFile.existsAsFile() ? hostErrorFile.loadFileAsString().toStdString() : std::string();
}
} // namespace e2e
