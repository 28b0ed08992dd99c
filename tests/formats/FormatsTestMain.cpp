// The format tests load the bundles into this process as a host does, and start the app and a
// JACK server: all of it in a temporary home of its own (the product reads HOME when it loads),
// on a virtual display of its own for the editors.
#include "TemporaryHome.h"
#include "VirtualDisplay.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include <X11/Xlib.h>
#include <sched.h>
#include <sys/mount.h>

// A JACK server keeps its registry, semaphores and sockets in /dev/shm, and the registry
// outlives it. Where the system allows it (root, as in CI), this run and everything it starts
// get a /dev/shm of their own that goes away with them; elsewhere the app's test is skipped.
static void privateSharedMemory()
{
    if (unshare (CLONE_NEWNS) != 0
        || mount (nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
        || mount ("zbqx-shm", "/dev/shm", "tmpfs", MS_NOSUID | MS_NODEV, "mode=1777") != 0)
        return;

    setenv ("ZBQX_PRIVATE_SHM", "1", 1);
}

int main (int argc, char** argv)
{
    const char* const marker = "ZBQX_FORMATS_TEST_HOME";

    if (! TemporaryHome::isActive (marker))
        return TemporaryHome::rerun (marker, argv);

    unsetenv ("ZBQX_PRIVATE_SHM");
    privateSharedMemory();

    const auto display = startProcessDisplay (std::getenv (marker));

    if (display == nullptr)
        return 1;

    testing::InitGoogleTest (&argc, argv);

    // A display without a window manager lacks atoms the framework sets on its windows; a host
    // ignores such protocol errors instead of ending.
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });

    const juce::ScopedJuceInitialiser_GUI juceGui;
    return RUN_ALL_TESTS();
}
