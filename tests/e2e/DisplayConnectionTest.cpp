// A display only for an editor: describing, rendering and a VST3 instance without an editor
// never try to connect to a display server, whether DISPLAY names one or is unset; and when the
// server under a running host goes away, the host carries on: a render completes, an idle
// instance keeps playing, and the gui command closes its view and ends cleanly.

#include "E2eSupport.h"
#include "GuiSession.h"
#include "RunningHost.h"
#include "ScratchFolder.h"
#include "WavFile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

std::string fileText (const std::string& path)
{
    std::ifstream in (path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A stereo input of the given length in the folder.
std::string writeInput (const ScratchFolder& folder, int seconds)
{
    const auto path = folder.path ("in.wav");
    juce::String error;
    EXPECT_TRUE (WavFile::write (juce::File (path), e2e::testSignal (2, 48000 * seconds, 48000.0), 48000.0, error))
        << error;
    return path;
}

struct Command
{
    const char* name;
    std::vector<std::string> (*arguments) (const ScratchFolder&);
};

std::vector<std::string> describeArguments (const ScratchFolder&)
{
    return { e2e::hostPath(), "describe", e2e::pluginPath() };
}

// Instantiates the AAX library's effect, processes every block and saves its state.
std::vector<std::string> renderArguments (const ScratchFolder& folder)
{
    return { e2e::hostPath(), "render", e2e::pluginPath(), "--in", writeInput (folder, 1),
             "--out", folder.path ("out.wav"), "--state-out", folder.path ("state.bin") };
}

#ifdef ZBQX_VST3_INSTANCE_PATH
std::vector<std::string> vst3Arguments (const ScratchFolder&)
{
    return { ZBQX_VST3_INSTANCE_PATH, ZBQX_VST3_BUNDLE };
}
#endif

const Command commands[] = {
    { "describe", describeArguments },
    { "render", renderArguments },
#ifdef ZBQX_VST3_INSTANCE_PATH
    { "vst3", vst3Arguments },
#endif
};

class NoDisplayWithoutEditor : public testing::TestWithParam<std::tuple<Command, bool>>
{
};

// With the server's own display named, or DISPLAY unset (where a framework falls back to :0),
// the command runs to its end and its preloaded watch logs no attempt to connect. The watch
// refuses every attempt, so no server is reached either way.
TEST_P (NoDisplayWithoutEditor, TheCommandNeverTriesToConnectToADisplayServer)
{
    const auto& [command, ownDisplay] = GetParam();
    ScratchFolder folder;
    const auto log = folder.path ("connects.txt");
    // In a sanitizer tree the watch comes before the sanitizer's runtime, which must be told.
    const char* asan = std::getenv ("ASAN_OPTIONS");
    std::string line = std::string ("env ") + (ownDisplay ? "" : "-u DISPLAY ") + "LD_PRELOAD="
                       + e2e::quoted (ZBQX_DISPLAY_WATCH_PATH) + " ZBQX_DISPLAY_CONNECT_LOG=" + e2e::quoted (log)
                       + " ASAN_OPTIONS=" + e2e::quoted (std::string (asan != nullptr ? asan : "") + ":verify_asan_link_order=0");

    for (const auto& word : command.arguments (folder))
        line += " " + e2e::quoted (word);

    const auto result = e2e::runCommand (line, {}, e2e::commandTimeLimit, ownDisplay);

    EXPECT_EQ (result.exitCode, 0) << result.err;
    EXPECT_EQ (fileText (log), "") << command.name << " tried to connect to these display servers";
}

INSTANTIATE_TEST_SUITE_P (Commands, NoDisplayWithoutEditor, testing::Combine (testing::ValuesIn (commands), testing::Bool()),
                          [] (const auto& info)
                          {
                              return std::string (std::get<0> (info.param).name)
                                     + (std::get<1> (info.param) ? "_OwnDisplay" : "_DisplayUnset");
                          });

TEST (DisplayLoss, ARenderCompletesWhenItsDisplayServerStopsMidWay)
{
    ScratchFolder folder;
    const auto input = writeInput (folder, 60);
    auto server = e2e::startDisplay();
    ASSERT_NE (server, nullptr);

    e2e::RunningHost render (folder, { "render", e2e::pluginPath(), "--in", input, "--out", folder.path ("out.wav"),
                                       "--set", "ZBQX_000810=1" },
                             RLIM_INFINITY, false, { "DISPLAY=" + server->name() });
    // The output's temporary file appears when the first blocks are written, after the effect
    // (and anything it would connect to) exists.
    render.waitForHiddenFile (folder.path());
    ASSERT_FALSE (render.hasEnded()) << "the render ended before the server could be stopped under it: " << render.err();
    server->stop();

    ASSERT_TRUE (render.wait());
    ASSERT_TRUE (WIFEXITED (render.status)) << "ended by signal " << WTERMSIG (render.status);
    EXPECT_EQ (WEXITSTATUS (render.status), 0) << render.err();

    juce::AudioBuffer<float> output;
    double rate = 0.0;
    juce::String error, warning;
    ASSERT_TRUE (WavFile::read (juce::File (folder.path ("out.wav")), output, rate, error, warning)) << error;
    EXPECT_EQ (output.getNumSamples(), 48000 * 60);
}

#ifdef ZBQX_VST3_INSTANCE_PATH
// A child with a pipe to its stdin and from its stdout, killed when the test is done with it.
class PipedChild
{
public:
    PipedChild (const std::vector<std::string>& words, const std::vector<std::string>& environment)
    {
        int in[2] = { -1, -1 }, out[2] = { -1, -1 };

        if (::pipe2 (in, O_CLOEXEC) != 0 || ::pipe2 (out, O_CLOEXEC) != 0)
            return;

        std::vector<std::string> argvText (words), envText (environment);
        std::vector<char*> argv, envp;

        for (auto& w : argvText)
            argv.push_back (w.data());

        argv.push_back (nullptr);

        for (char** e = environ; *e != nullptr; ++e)
            envText.emplace_back (*e);

        for (auto& e : envText)
            envp.push_back (e.data());

        envp.push_back (nullptr);
        pid = ::fork();

        if (pid == 0)
        {
            ::dup2 (in[0], STDIN_FILENO);
            ::dup2 (out[1], STDOUT_FILENO);
            ::execve (argv[0], argv.data(), envp.data());
            ::_exit (126);
        }

        ::close (in[0]);
        ::close (out[1]);
        toChild = in[1];
        fromChild = out[0];
    }

    ~PipedChild()
    {
        if (toChild >= 0)
            ::close (toChild);

        if (fromChild >= 0)
            ::close (fromChild);

        if (pid > 0 && ! ended)
        {
            ::kill (pid, SIGKILL);
            ::waitpid (pid, &status, 0);
        }
    }

    // Reads the child's output up to the end of a line, within the limit.
    std::string readLine (std::chrono::milliseconds limit)
    {
        std::string line;
        const auto deadline = Clock::now() + limit;
        char c = 0;

        while (Clock::now() < deadline)
        {
            pollfd ready { fromChild, POLLIN, 0 };

            if (::poll (&ready, 1, 50) <= 0)
                continue;

            if (::read (fromChild, &c, 1) != 1 || c == '\n')
                break;

            line += c;
        }

        return line;
    }

    // Ends its stdin, then waits for its exit status within the limit (false when it is
    // still running then).
    bool finish (std::chrono::milliseconds limit)
    {
        ::close (toChild);
        toChild = -1;
        const auto deadline = Clock::now() + limit;

        while (::waitpid (pid, &status, WNOHANG) == 0)
        {
            if (Clock::now() >= deadline)
                return false;

            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }

        ended = true;
        return true;
    }

    pid_t pid = -1;
    int status = 0;

private:
    int toChild = -1, fromChild = -1;
    bool ended = false;
};

TEST (DisplayLoss, AnIdleVst3InstanceKeepsPlayingWhenItsDisplayServerStops)
{
    auto server = e2e::startDisplay();
    ASSERT_NE (server, nullptr);
    PipedChild host ({ ZBQX_VST3_INSTANCE_PATH, ZBQX_VST3_BUNDLE }, { "DISPLAY=" + server->name() });
    ASSERT_GT (host.pid, 0);
    ASSERT_EQ (host.readLine (std::chrono::milliseconds (60000)), "ready");

    server->stop();

    ASSERT_TRUE (host.finish (std::chrono::milliseconds (60000)));
    ASSERT_TRUE (WIFEXITED (host.status)) << "ended by signal " << WTERMSIG (host.status);
    EXPECT_EQ (WEXITSTATUS (host.status), 0);
}
#endif

// The host's window and the plug-in's view share the display. When its server stops, the
// view closes with the window, the instance is released and the host exits 0, saying why.
TEST (DisplayLoss, TheGuiCommandClosesTheViewAndEndsCleanlyWhenItsDisplayServerStops)
{
    e2e::GuiSession session;
    ASSERT_TRUE (session.isOpen()) << session.hostErrors();

    EXPECT_EQ (session.stopDisplay(), 0) << session.hostErrors();
    EXPECT_NE (session.hostErrors().find ("the display went away"), std::string::npos) << session.hostErrors();
}
} // namespace
