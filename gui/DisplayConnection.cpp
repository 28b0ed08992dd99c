#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "DisplayConnection.h"

#include <atomic>

#include <dlfcn.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace
{
// Xlib's own entry points, looked up by name: the framework loads the library at run time.
using IOErrorHandler = int (*) (::Display*);
using SetIOErrorHandler = IOErrorHandler (*) (IOErrorHandler);
using ExitHandler = void (*) (::Display*, void*);
using SetExitHandler = void (*) (::Display*, ExitHandler, void*);

std::atomic<::Display*> watched { nullptr };
std::atomic<IOErrorHandler> previousHandler { nullptr };

// The framework's loop calls the callbacks of every descriptor that is ready in a round from
// copies made at the round's start, the display's among them: the connection is deleted in a
// later round, from the callback of a descriptor that is ready at once.
void deleteConnectionLater()
{
    const int ready = ::eventfd (1, EFD_CLOEXEC | EFD_NONBLOCK);

    // Without one the dead connection stays, inert, until the process ends.
    if (ready < 0)
        return;

    juce::LinuxEventLoop::registerFdCallback (ready, [] (int fd)
    {
        juce::LinuxEventLoop::unregisterFdCallback (fd);
        ::close (fd);
        juce::XWindowSystem::deleteInstance();
        watched.store (nullptr);
    });
}

// On the message thread, outside Xlib: every window of the process goes (menus and dialogs
// first), the loop stops listening to the dead connection, and the connection itself goes
// after this round, so that the next window opens a new one.
void dropDisplay()
{
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    auto& desktop = juce::Desktop::getInstance();

    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* window = desktop.getComponent (i))
            window->removeFromDesktop();

    if (auto* display = watched.load())
        juce::LinuxEventLoop::unregisterFdCallback (ConnectionNumber (display));

    deleteConnectionLater();

    // In the app the window is the app: it quits as on a close request, its settings saved.
    if (juce::JUCEApplicationBase::isStandaloneApp())
        if (auto* app = juce::JUCEApplicationBase::getInstance())
            app->systemRequestedQuit();
}

// Called by Xlib instead of exit(), on whichever thread met the broken connection. Every later
// request on that connection returns at once, so the work is handed to the message loop.
void connectionLost (::Display*, void*)
{
    juce::MessageManager::callAsync (dropDisplay);
}

// Xlib's process-wide handler runs before the connection's exit handler, and its default ends
// the process too. Ours says nothing for our connection and leaves the host's to what the host
// (or Xlib) chose.
int ioError (::Display* display)
{
    if (display == watched.load())
        return 0;

    const auto previous = previousHandler.load();
    return previous != nullptr ? previous (display) : 0;
}

// The library's handle on Xlib while it is loaded; null when the framework has not loaded it.
struct Xlib
{
    Xlib() : handle (dlopen ("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD)) {}
    ~Xlib()
    {
        if (handle != nullptr)
            dlclose (handle);
    }

    Xlib (const Xlib&) = delete;
    Xlib& operator= (const Xlib&) = delete;

    template <typename Function>
    Function find (const char* name) const
    {
        return handle != nullptr ? reinterpret_cast<Function> (dlsym (handle, name)) : nullptr;
    }

    void* handle;
};

// When the library is unloaded, Xlib must not call into it any more: the previous handler is
// put back unless someone has put theirs on top of ours since.
struct HandlerRestore
{
    ~HandlerRestore()
    {
        const auto previous = previousHandler.load();

        if (previous == nullptr)
            return;

        const Xlib x11;

        if (const auto set = x11.find<SetIOErrorHandler> ("XSetIOErrorHandler"))
            if (const auto current = set (previous); current != &ioError)
                set (current);
    }
} handlerRestore;
} // namespace

void DisplayConnection::watch()
{
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = system != nullptr ? system->getDisplay() : nullptr;

    if (display == nullptr || watched.load() == display)
        return;

    const Xlib x11;
    const auto setExitHandler = x11.find<SetExitHandler> ("XSetIOErrorExitHandler");
    const auto setIOErrorHandler = x11.find<SetIOErrorHandler> ("XSetIOErrorHandler");

    // Xlib before 1.7 has no exit handler: there a lost display still ends the process.
    if (setExitHandler == nullptr || setIOErrorHandler == nullptr)
        return;

    watched.store (display);
    setExitHandler (display, &connectionLost, nullptr);

    // Again for every display: the framework unloads Xlib with its last connection, and a new
    // copy starts with the default handler.
    if (const auto current = setIOErrorHandler (&ioError); current != &ioError)
        previousHandler.store (current);
}
