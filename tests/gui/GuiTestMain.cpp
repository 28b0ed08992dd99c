// GUI tests run in a temporary home of their own, set before the library's statics (which read
// HOME) are built, on a virtual display of their own. The run keeps the framework's GUI side
// initialised throughout.
#include "GuiTestSupport.h"
#include "TemporaryHome.h"
#include "VirtualDisplay.h"

#include <cstdlib>

#include <dlfcn.h>

namespace
{
// A plug-in build of the framework leaves Xlib's default error handler in place, which ends the
// process on any protocol error; a display without a window manager lacks atoms the framework
// sets on its windows. Errors are ignored here, as a host application would.
void ignoreXErrors()
{
    using Handler = int (*) (void*, void*);
    using SetHandler = Handler (*) (Handler);

    if (auto* x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_GLOBAL))
        if (auto setHandler = reinterpret_cast<SetHandler> (dlsym (x11, "XSetErrorHandler")))
            setHandler ([] (void*, void*) { return 0; });
}
} // namespace

int main (int argc, char** argv)
{
    const char* const marker = "ZBQX_GUI_TEST_HOME";

    if (! TemporaryHome::isActive (marker))
        return TemporaryHome::rerun (marker, argv);

    const auto display = startProcessDisplay (std::getenv (marker));

    if (display == nullptr)
        return 1;

    testing::InitGoogleTest (&argc, argv);
    ignoreXErrors();
    const juce::ScopedJuceInitialiser_GUI juceGui;
    return RUN_ALL_TESTS();
}
