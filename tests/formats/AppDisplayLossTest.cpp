// The standalone app whose display server goes away quits as on a close request: exit 0, with
// its settings saved. Xlib's default ends it with exit 1 and nothing saved.

#include "FormatsTestSupport.h"
#include "VirtualDisplay.h"

#include <gtest/gtest.h>
// After the test framework: Xlib's macros (None, Bool) clash with its names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <functional>
#include <string>

#include <sys/wait.h>

namespace
{
// Whether a window of that title is on screen (mapped: the app shows it once the editor is in).
bool windowShown (const std::string& displayName, const juce::String& title)
{
    auto* display = XOpenDisplay (displayName.c_str());

    if (display == nullptr)
        return false;

    std::function<bool (Window)> find = [&] (Window w)
    {
        // The framework names its windows in UTF-8, which XFetchName does not return.
        XTextProperty name {};
        bool found = false;

        if (XGetWMName (display, w, &name) != 0 && name.value != nullptr)
        {
            XWindowAttributes attributes {};
            found = juce::String::fromUTF8 (reinterpret_cast<const char*> (name.value), (int) name.nitems) == title
                    && XGetWindowAttributes (display, w, &attributes) != 0 && attributes.map_state == IsViewable;
            XFree (name.value);
        }

        Window root, parent, *children = nullptr;
        unsigned int count = 0;

        if (! found && XQueryTree (display, w, &root, &parent, &children, &count) != 0)
            for (unsigned int i = 0; i < count && ! found; ++i)
                found = find (children[i]);

        if (children != nullptr)
            XFree (children);

        return found;
    };

    const bool shown = find (DefaultRootWindow (display));
    XCloseDisplay (display);
    return shown;
}
} // namespace

TEST (StandaloneAppDisplay, QuitsWithItsSettingsWhenItsDisplayServerStops)
{
    if (std::getenv ("ZBQX_PRIVATE_SHM") == nullptr)
        GTEST_SKIP() << "no /dev/shm of this test's own (it needs root): the app's JACK client would use the system's";

    const auto folder = FormatsTest::freshFolder ("app-display");
    const auto settingsFolder = FormatsTest::home().getChildFile ("Documents/Tovrik/Settings");
    ASSERT_TRUE (settingsFolder.deleteRecursively());

    // A server of the test's own, not the one the rest of the suite draws on.
    const auto displayFolder = folder.getChildFile ("display");
    ASSERT_TRUE (displayFolder.createDirectory().wasOk());
    VirtualDisplay server (displayFolder.getFullPathName().toStdString());
    ASSERT_FALSE (server.name().empty());
    const juce::String suiteDisplay (std::getenv ("DISPLAY"));
    setenv ("DISPLAY", server.name().c_str(), 1);
    FormatsTest::Process app ({ ZBQX_STANDALONE_PATH }, folder.getChildFile ("app.log"));
    setenv ("DISPLAY", suiteDisplay.toRawUTF8(), 1);
    ASSERT_TRUE (app.started());

    const auto deadline = juce::Time::getMillisecondCounter() + 30000;

    while (! windowShown (server.name(), "Zemplar Brosna QX") && app.isRunning() && juce::Time::getMillisecondCounter() < deadline)
        juce::Thread::sleep (50);

    ASSERT_TRUE (app.isRunning()) << folder.getChildFile ("app.log").loadFileAsString();
    ASSERT_TRUE (windowShown (server.name(), "Zemplar Brosna QX"));

    server.stop();

    const auto status = app.waitForExit (30000);
    ASSERT_NE (status, -1) << "the app did not quit";
    ASSERT_TRUE (WIFEXITED (status)) << folder.getChildFile ("app.log").loadFileAsString();
    EXPECT_EQ (WEXITSTATUS (status), 0) << folder.getChildFile ("app.log").loadFileAsString();
    EXPECT_TRUE (settingsFolder.getChildFile ("ZemplarBrosnaQX Standalone.settings").existsAsFile());
}
