// The format tests load the bundles into this process as a host does, and start the app and a
// JACK server: all of it in a temporary home of its own (the product reads HOME when it loads),
// on a virtual display of its own for the editors.
#include "TemporaryHome.h"
#include "VirtualDisplay.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include <X11/Xlib.h>
#include <sys/stat.h>

int main (int argc, char** argv)
{
    const char* const marker = "ZBQX_FORMATS_TEST_HOME";

    if (! TemporaryHome::isActive (marker))
        return TemporaryHome::rerun (marker, argv);

    const std::string displayFolder = std::string (std::getenv (marker)) + "/display";
    mkdir (displayFolder.c_str(), 0700);
    VirtualDisplay display (displayFolder);

    if (display.name().empty())
    {
        std::cerr << "the virtual display did not start:\n" << std::ifstream (displayFolder + "/display.log").rdbuf();
        return 1;
    }

    setenv ("DISPLAY", display.name().c_str(), 1);
    testing::InitGoogleTest (&argc, argv);

    // A display without a window manager lacks atoms the framework sets on its windows; a host
    // ignores such protocol errors instead of ending.
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });

    const juce::ScopedJuceInitialiser_GUI juceGui;
    return RUN_ALL_TESTS();
}
