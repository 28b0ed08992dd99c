// GUI tests run with HOME and the XDG folders in a fresh temporary folder, set before the library's
// statics (which read HOME) are built: the suite runs itself again as a child with that
// environment, and the parent removes the folder when the child ends. The child keeps the
// framework's GUI side initialised for the whole run.
#include "GuiTestSupport.h"

#include <cerrno>
#include <dlfcn.h>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
const char* const marker = "ZBQX_GUI_TEST_HOME";
volatile pid_t childProcess = 0;

void forwardToChild (int signalNumber)
{
    if (childProcess > 0)
        kill (childProcess, signalNumber);
}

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

int runInTemporaryHome (char** argv)
{
    char folder[] = "/tmp/zbqx-gui-home-XXXXXX";

    if (mkdtemp (folder) == nullptr)
        return 2;

    const std::string home (folder);
    struct sigaction forward {};
    forward.sa_handler = forwardToChild;
    sigaction (SIGTERM, &forward, nullptr);
    sigaction (SIGINT, &forward, nullptr);

    const pid_t child = fork();

    if (child == 0)
    {
        prctl (PR_SET_PDEATHSIG, SIGKILL);
        setenv (marker, home.c_str(), 1);
        setenv ("HOME", home.c_str(), 1);
        setenv ("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
        setenv ("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
        setenv ("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
        execv ("/proc/self/exe", argv);
        _exit (127);
    }

    childProcess = child;
    int status = 0;
    pid_t waitedFor = -1;

    while (child > 0 && (waitedFor = waitpid (child, &status, 0)) < 0 && errno == EINTR)
        ;

    const bool waited = child > 0 && waitedFor == child;
    std::error_code ignored;
    std::filesystem::remove_all (home, ignored);

    if (! waited)
        return 2;

    return WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
}
} // namespace

int main (int argc, char** argv)
{
    if (std::getenv (marker) == nullptr)
        return runInTemporaryHome (argv);

    testing::InitGoogleTest (&argc, argv);
    ignoreXErrors();
    const juce::ScopedJuceInitialiser_GUI juceGui;
    return RUN_ALL_TESTS();
}
