// The standalone app as a guitarist runs it: on a JACK server (the dummy backend, a private
// server of the test's own), on the test's virtual display, stopped with SIGTERM or SIGINT.
#include "FormatsTestSupport.h"
#include "ReferenceImages.h"
#include "SameImage.h"

#include <jack/jack.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <csignal>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <pthread.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
constexpr double toneFrequency = 220.0;
// What the client plays into the app's second input: no harmonic of the first tone.
constexpr double secondToneFrequency = 277.0;

// A client of the test's own on the server: it plays a tone into each of the app's inputs and
// records what the app plays back.
class TestClient
{
public:
    explicit TestClient (const juce::String& server) : jack ("zbqx-test", server)
    {
        if (! jack.isOpen())
            return;

        sampleRate = jack.sampleRate();
        recorded.assign ((size_t) sampleRate * 10, 0.0f);
        recordedRight.assign (recorded.size(), 0.0f);

        for (int i = 0; i < 2; ++i)
        {
            outs[i] = jack.addPort ("out_" + juce::String (i + 1), true);
            ins[i] = jack.addPort ("in_" + juce::String (i + 1), false);
        }

        jack.activate ([] (jack_nframes_t n, void* self) { return static_cast<TestClient*> (self)->process (n); }, this);
    }

    bool ready() const { return jack.ready(); }

    // Connects this client's outputs to the app's inputs and the app's outputs to its inputs;
    // false while the app's client is not active yet (its ports are there before it is).
    bool connect (const juce::String& app)
    {
        bool ok = true;

        for (int i = 0; i < 2; ++i)
        {
            const auto n = juce::String (i + 1);
            ok = jack.connect (jack_port_name (outs[i]), app + ":in_" + n) && ok;
            ok = jack.connect (app + ":out_" + n, jack_port_name (ins[i])) && ok;
        }

        return ok;
    }

    bool hasPort (const juce::String& name) const { return jack.hasPort (name); }

    std::atomic<bool> playing { false };
    std::atomic<bool> recording { false };
    std::atomic<size_t> recordedLength { 0 };
    std::vector<float> recorded;
    // What the app played on its second output, alongside.
    std::vector<float> recordedRight;
    double sampleRate = 48000.0;

private:
    int process (jack_nframes_t n)
    {
        for (int i = 0; i < 2; ++i)
        {
            auto* out = static_cast<float*> (jack_port_get_buffer (outs[i], n));
            const auto frequency = i == 0 ? toneFrequency : secondToneFrequency;

            for (jack_nframes_t s = 0; s < n; ++s)
                out[s] = playing ? (float) (0.25 * std::sin (phases[i] + juce::MathConstants<double>::twoPi * frequency * s / sampleRate)) : 0.0f;

            phases[i] = std::fmod (phases[i] + juce::MathConstants<double>::twoPi * frequency * n / sampleRate, juce::MathConstants<double>::twoPi);
        }

        if (recording)
        {
            const auto* in = static_cast<const float*> (jack_port_get_buffer (ins[0], n));
            const auto* right = static_cast<const float*> (jack_port_get_buffer (ins[1], n));
            auto length = recordedLength.load();

            for (jack_nframes_t s = 0; s < n && length < recorded.size(); ++s, ++length)
            {
                recorded[length] = in[s];
                recordedRight[length] = right[s];
            }

            recordedLength = length;
        }

        return 0;
    }

    jack_port_t* outs[2] {};
    jack_port_t* ins[2] {};
    double phases[2] {};
    FormatsTest::JackClient jack;
};

// Level of one frequency in a signal (Goertzel), as an amplitude.
double levelAt (const float* samples, size_t n, double frequency, double sampleRate)
{
    const auto w = juce::MathConstants<double>::twoPi * frequency / sampleRate;
    const auto coefficient = 2.0 * std::cos (w);
    double s1 = 0.0, s2 = 0.0;

    for (size_t i = 0; i < n; ++i)
    {
        const auto s0 = samples[i] + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
    }

    return 2.0 * std::sqrt (juce::jmax (0.0, s1 * s1 + s2 * s2 - coefficient * s1 * s2)) / (double) n;
}

// The window of that title on the display, and what it shows.
juce::Image screenshotOfWindow (const juce::String& title)
{
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return {};

    std::function<Window (Window)> find = [&] (Window w) -> Window
    {
        // The framework names its windows in UTF-8, which XFetchName does not return.
        XTextProperty name {};

        if (XGetWMName (display, w, &name) != 0 && name.value != nullptr)
        {
            const bool match = juce::String::fromUTF8 (reinterpret_cast<const char*> (name.value), (int) name.nitems) == title;
            XFree (name.value);

            if (match)
                return w;
        }

        Window root, parent, *children = nullptr;
        unsigned int count = 0;
        Window found = 0;

        if (XQueryTree (display, w, &root, &parent, &children, &count) != 0)
        {
            for (unsigned int i = 0; i < count && found == 0; ++i)
                found = find (children[i]);

            if (children != nullptr)
                XFree (children);
        }

        return found;
    };

    juce::Image image;

    if (const auto window = find (DefaultRootWindow (display)))
    {
        // What the screen shows where the window is (the window's own visual may differ).
        XWindowAttributes attributes {};
        XGetWindowAttributes (display, window, &attributes);
        int left = 0, top = 0;
        Window child;
        XTranslateCoordinates (display, window, DefaultRootWindow (display), 0, 0, &left, &top, &child);

        if (auto* x = XGetImage (display, DefaultRootWindow (display), left, top, (unsigned) attributes.width,
                                 (unsigned) attributes.height, AllPlanes, ZPixmap))
        {
            image = juce::Image (juce::Image::RGB, attributes.width, attributes.height, false);

            for (int y = 0; y < attributes.height; ++y)
                for (int px = 0; px < attributes.width; ++px)
                {
                    const auto p = XGetPixel (x, px, y);
                    image.setPixelAt (px, y, juce::Colour ((juce::uint8) ((p >> 16) & 0xff), (juce::uint8) ((p >> 8) & 0xff), (juce::uint8) (p & 0xff)));
                }

            XDestroyImage (x);
        }
    }

    XCloseDisplay (display);
    return image;
}

// The editor's place in the window: where a 650 x 530 area differs least from the reference.
juce::Rectangle<int> editorArea (const juce::Image& window, const juce::Image& reference)
{
    juce::Rectangle<int> best;
    long fewest = -1;

    for (int dy = 0; dy + reference.getHeight() <= window.getHeight(); ++dy)
        for (int dx = 0; dx + reference.getWidth() <= window.getWidth(); ++dx)
        {
            long differing = 0;

            for (int y = 0; y < reference.getHeight(); y += 7)
                for (int x = 0; x < reference.getWidth(); x += 7)
                    differing += window.getPixelAt (dx + x, dy + y) != reference.getPixelAt (x, y) ? 1 : 0;

            if (fewest < 0 || differing < fewest)
            {
                fewest = differing;
                best = { dx, dy, reference.getWidth(), reference.getHeight() };
            }
        }

    return best;
}

// A private server (the dummy backend, two inputs and two outputs), the test's client on it, and
// the app, which finds the running server by itself, up to its ports; all stopped with the test on
// every path. The server asks for real-time scheduling, as a musician's server does, so that a
// busy machine does not make it miss its periods; where that is not allowed it runs without.
struct AppOnJack
{
    void start (const juce::File& folder)
    {
        const auto server = "zbqx-test-" + juce::String (getpid());
        jack = std::make_unique<FormatsTest::Process> (
            std::vector<std::string> { ZBQX_JACKD_PATH, "--name", server.toStdString(), "-d", "dummy", "--rate", "48000",
                                       "--period", "4096", "--capture", "2", "--playback", "2" },
            folder.getChildFile ("jackd.log"));
        ASSERT_TRUE (jack->started());

        ASSERT_TRUE (FormatsTest::waitFor ([&] { client = std::make_unique<TestClient> (server); return client->ready(); }, 20000))
            << folder.getChildFile ("jackd.log").loadFileAsString();

        setenv ("JACK_DEFAULT_SERVER", server.toRawUTF8(), 1);
        app = std::make_unique<FormatsTest::Process> (std::vector<std::string> { ZBQX_STANDALONE_PATH }, folder.getChildFile ("app.log"));
        unsetenv ("JACK_DEFAULT_SERVER");
        ASSERT_TRUE (app->started());

        // Its ports are there once its client is open, before it is active.
        ASSERT_TRUE (FormatsTest::waitFor ([&] { return client->hasPort ("Zemplar Brosna QX:out_2"); }, 30000))
            << folder.getChildFile ("app.log").loadFileAsString();
    }

    std::unique_ptr<FormatsTest::Process> jack;
    std::unique_ptr<TestClient> client;
    std::unique_ptr<FormatsTest::Process> app;
};
} // namespace

class StandaloneApp : public testing::TestWithParam<int>
{
};

TEST_P (StandaloneApp, PlaysTheGuitarOnJackShowsTheEditorAndQuitsOnTheSignalWithItsSettings)
{
    if (std::getenv ("ZBQX_PRIVATE_SHM") == nullptr)
        GTEST_SKIP() << "no /dev/shm of this test's own (it needs root): a JACK server would leave its registry in the system's";

    const auto folder = FormatsTest::freshFolder ("standalone");
    // A first start: no settings of the app's or the editor's yet.
    const auto settingsFolder = FormatsTest::home().getChildFile ("Documents/Tovrik/Settings");
    ASSERT_TRUE (settingsFolder.deleteRecursively());
    AppOnJack setup;
    ASSERT_NO_FATAL_FAILURE (setup.start (folder));
    auto& client = setup.client;
    auto& app = *setup.app;

    const juce::String appName ("Zemplar Brosna QX");
    ASSERT_TRUE (FormatsTest::waitFor ([&] { return client->connect (appName); }, 30000))
        << folder.getChildFile ("app.log").loadFileAsString();

    // A few seconds of a tone through the amp, counted in the server's samples (a busy machine
    // may make it late, and the dummy backend miss periods, with no fault of the app's): the
    // guitar is heard at once (no muted input), with the drive channel's harmonics, and the app
    // runs on.
    const auto sampleRate = client->sampleRate;
    const auto played = (size_t) (3.5 * sampleRate);
    client->playing = true;
    client->recording = true;
    ASSERT_TRUE (FormatsTest::waitFor ([&] { return client->recordedLength.load() >= played; }, 60000))
        << "the server ran " << client->recordedLength.load() << " samples of " << played;
    client->recording = false;
    client->playing = false;
    EXPECT_TRUE (app.isRunning()) << folder.getChildFile ("app.log").loadFileAsString();

    // From half a second on: what the app plays back from the first sample it is given.
    const auto start = (size_t) (0.5 * sampleRate);
    const auto* recorded = client->recorded.data() + start;
    const auto length = played - start;
    const auto fundamental = levelAt (recorded, length, toneFrequency, sampleRate);
    const auto thirdHarmonic = levelAt (recorded, length, 3.0 * toneFrequency, sampleRate);
    EXPECT_GT (fundamental, 0.01) << "the app played back no tone";
    EXPECT_GT (thirdHarmonic, 0.01 * fundamental) << "the tone came back without the amp's harmonics";

    // The editor in the window, once the meter has fallen back to rest: the window no longer
    // changes.
    juce::Image window;
    EXPECT_TRUE (FormatsTest::waitFor ([&]
    {
        const auto earlier = screenshotOfWindow (appName);
        juce::Thread::sleep (500);
        window = screenshotOfWindow (appName);
        return sameImage (earlier, window);
    }, 30000)) << "the window kept changing";
    ASSERT_TRUE (window.isValid());
    const auto reference = juce::ImageFileFormat::loadFrom (juce::File (ZBQX_GUI_REFERENCES_DIR).getChildFile ("editor-650x530.png"));
    ASSERT_TRUE (reference.isValid());
    ASSERT_GE (window.getWidth(), reference.getWidth());
    ASSERT_GE (window.getHeight(), reference.getHeight());
    EXPECT_TRUE (GuiTest::References::matchesReference (window.getClippedImage (editorArea (window, reference)), "editor-650x530"));

    // The signal ends it cleanly, with the state and the unmuted input saved.
    app.signal (GetParam());
    const auto status = app.waitForExit (30000);
    ASSERT_NE (status, -1) << "the app did not quit";
    EXPECT_TRUE (WIFEXITED (status)) << folder.getChildFile ("app.log").loadFileAsString();
    EXPECT_EQ (WEXITSTATUS (status), 0);

    const auto settingsFile = settingsFolder.getChildFile ("ZemplarBrosnaQX Standalone.settings");
    const auto settings = juce::parseXML (settingsFile);
    ASSERT_NE (settings, nullptr);
    const auto value = [&] (const char* name)
    {
        for (auto* v : settings->getChildWithTagNameIterator ("VALUE"))
            if (v->getStringAttribute ("name") == name)
                return v->getStringAttribute ("val");

        return juce::String ("<absent>");
    };
    EXPECT_EQ (value ("shouldMuteInput"), "0");
    EXPECT_GT (value ("filterState").length(), 100);
    EXPECT_TRUE (settingsFolder.getChildFile ("ZemplarBrosnaQX.setting").existsAsFile());
}

INSTANTIATE_TEST_SUITE_P (Signals, StandaloneApp, testing::Values (SIGTERM, SIGINT),
                          [] (const auto& info) { return std::string (info.param == SIGTERM ? "SIGTERM" : "SIGINT"); });

// The app's channels: a guitar is one input, heard on both outputs of the amp's mono path.
TEST (StandaloneAppChannels, TakesTheGuitarFromOneInputAndPlaysItOnBothOutputs)
{
    if (std::getenv ("ZBQX_PRIVATE_SHM") == nullptr)
        GTEST_SKIP() << "no /dev/shm of this test's own (it needs root): a JACK server would leave its registry in the system's";

    const auto folder = FormatsTest::freshFolder ("standalone-channels");
    ASSERT_TRUE (FormatsTest::home().getChildFile ("Documents/Tovrik/Settings").deleteRecursively());

    // A server whose device has two inputs: the app still takes one.
    AppOnJack setup;
    ASSERT_NO_FATAL_FAILURE (setup.start (folder));
    auto& client = setup.client;
    auto& app = *setup.app;

    // Another tone reaches the device's second input, which the app must not take.
    // The app's ports are there before its client is active: the connection is tried until it
    // takes, within a bound.
    const juce::String appName ("Zemplar Brosna QX");
    ASSERT_TRUE (FormatsTest::waitFor ([&] { return client->connect (appName); }, 30000));

    // A second of what the app plays, once the amp is heard: each connection restarts the
    // device, and the amp model prepares afresh.
    client->playing = true;
    const auto recordSecond = [&]
    {
        client->recordedLength = 0;
        client->recording = true;
        const bool recorded = FormatsTest::waitFor ([&] { return client->recordedLength.load() >= (size_t) client->sampleRate; }, 30000);
        client->recording = false;
        return recorded && levelAt (client->recorded.data(), client->recordedLength.load(), toneFrequency, client->sampleRate) > 0.01;
    };
    EXPECT_TRUE (FormatsTest::waitFor (recordSecond, 30000)) << "the app played back no tone";
    client->playing = false;

    // Both outputs carry the amp's tone from the first input, and the same samples: one channel
    // processed, copied.
    const auto length = client->recordedLength.load();
    const auto& left = client->recorded;
    const auto& right = client->recordedRight;

    for (const auto* channel : { &left, &right })
    {
        const auto fundamental = levelAt (channel->data(), length, toneFrequency, client->sampleRate);
        EXPECT_GT (fundamental, 0.01) << "no tone on an output";
        EXPECT_GT (levelAt (channel->data(), length, 3.0 * toneFrequency, client->sampleRate), 0.01 * fundamental)
            << "an output without the amp's harmonics";
        EXPECT_LT (levelAt (channel->data(), length, secondToneFrequency, client->sampleRate), 0.05 * fundamental)
            << "the second input was heard";
    }

    size_t differing = 0;

    for (size_t i = 0; i < length; ++i)
        differing += left[i] != right[i] ? 1 : 0;

    EXPECT_EQ (differing, 0u);

    app.signal (SIGTERM);
    EXPECT_NE (app.waitForExit (30000), -1) << "the app did not quit";
}

//==============================================================================
// The app's settings file as a user's disk may hold it: damaged, enormous, or something that is
// not a file. The app starts with the default settings and says so once, quits on the signal,
// and writes its settings where it can (a link's target, the link kept), saying where it cannot.
namespace
{
const char* const defaultsNotice = "starting with the default settings";
const char* const notSavedNotice = "the settings could not be saved";

int occurrences (const juce::String& text, const char* what)
{
    int count = 0;

    for (int at = text.indexOf (what); at >= 0; at = text.indexOf (at + 1, what))
        ++count;

    return count;
}

void writeText (const juce::File& file, const juce::String& text)
{
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithText (text));
}

juce::String settingsWithState (const juce::String& encodedState)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n  <VALUE name=\"shouldMuteInput\" val=\"0\"/>\n"
           "  <VALUE name=\"filterState\" val=\"" + encodedState + "\"/>\n</PROPERTIES>\n";
}

// The value a settings document holds for a name, "<absent>" if none.
juce::String settingsValue (const juce::File& file, const char* name)
{
    const auto settings = juce::parseXML (file);

    if (settings == nullptr)
        return "<no document>";

    for (auto* v : settings->getChildWithTagNameIterator ("VALUE"))
        if (v->getStringAttribute ("name") == name)
            return v->getStringAttribute ("val");

    return "<absent>";
}

struct SettingsCase
{
    const char* name;
    std::function<void (const juce::File& settings, const juce::File& folder)> plant;
    bool saysDefaults, saysNotSaved;
    std::function<void (const juce::File& settings, const juce::File& folder)> check;
};

// Starts the app with the test's home, waits for its window, quits it with SIGTERM; the log.
juce::String runAppToItsWindowAndQuit (const juce::File& folder)
{
    const auto logFile = folder.getChildFile ("app.log");
    setenv ("JACK_NO_START_SERVER", "1", 1);
    FormatsTest::Process app ({ ZBQX_STANDALONE_PATH }, logFile);
    EXPECT_TRUE (app.started());

    const juce::String appName ("Zemplar Brosna QX");
    EXPECT_TRUE (FormatsTest::waitFor ([&] { return screenshotOfWindow (appName).isValid(); }, 60000))
        << "no window: " << logFile.loadFileAsString();

    app.signal (SIGTERM);
    const auto status = app.waitForExit (30000);
    EXPECT_NE (status, -1) << "the app did not quit";
    EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0) << "status " << status << ": " << logFile.loadFileAsString();
    return logFile.loadFileAsString();
}
} // namespace

TEST (StandaloneAppSettings, ABadSettingsFileStartsTheAppWithDefaultsAndSaysSoOnce)
{
    const auto settingsFolder = FormatsTest::home().getChildFile ("Documents/Tovrik/Settings");
    const auto settingsPath = settingsFolder.getChildFile ("ZemplarBrosnaQX Standalone.settings");

    const auto savedWhole = [] (const juce::File& settings, const juce::File&)
    {
        EXPECT_EQ (settingsValue (settings, "shouldMuteInput"), "0");
        EXPECT_GT (settingsValue (settings, "filterState").length(), 100);
    };

    const std::vector<SettingsCase> cases = {
        { "negative state size", [] (const juce::File& s, const juce::File&) { writeText (s, settingsWithState ("-1.AAAA")); },
          true, false, savedWhole },
        { "state size 3,000,000,000", [] (const juce::File& s, const juce::File&) { writeText (s, settingsWithState ("3000000000.AAAA")); },
          true, false, savedWhole },
        { "state size 2^31-1", [] (const juce::File& s, const juce::File&) { writeText (s, settingsWithState ("2147483647.AAAA")); },
          true, false, savedWhole },
        { "300,000 nested elements", [] (const juce::File& s, const juce::File&)
          {
              const int depth = 300000;
              writeText (s, "<PROPERTIES><VALUE name=\"audioSetup\">" + juce::String::repeatedString ("<a>", depth)
                                + juce::String::repeatedString ("</a>", depth) + "</VALUE></PROPERTIES>");
          },
          true, false, savedWhole },
        { "a 211 MB file", [] (const juce::File& s, const juce::File&)
          {
              ASSERT_TRUE (s.getParentDirectory().createDirectory());
              juce::FileOutputStream out (s);
              ASSERT_TRUE (out.openedOk());
              out.writeText ("<PROPERTIES><VALUE name=\"pad\" val=\"", false, false, nullptr);
              const juce::String megabyte = juce::String::repeatedString ("a", 1 << 20);

              for (int i = 0; i < 211; ++i)
                  ASSERT_TRUE (out.writeText (megabyte, false, false, nullptr));

              out.writeText ("\"/></PROPERTIES>", false, false, nullptr);
          },
          true, false, savedWhole },
        { "a FIFO", [] (const juce::File& s, const juce::File&)
          {
              ASSERT_TRUE (s.getParentDirectory().createDirectory());
              ASSERT_EQ (::mkfifo (s.getFullPathName().toRawUTF8(), 0644), 0);
          },
          true, true, [] (const juce::File& s, const juce::File&)
          {
              struct stat info {};
              EXPECT_TRUE (::lstat (s.getFullPathName().toRawUTF8(), &info) == 0 && S_ISFIFO (info.st_mode)) << "the FIFO was replaced";
          } },
        { "a folder", [] (const juce::File& s, const juce::File&) { ASSERT_TRUE (s.createDirectory()); },
          true, true, [] (const juce::File& s, const juce::File&) { EXPECT_TRUE (s.isDirectory()); } },
        { "a link to the user's file", [] (const juce::File& s, const juce::File& folder)
          {
              const auto target = folder.getChildFile ("kept.settings");
              writeText (target, "<PROPERTIES><VALUE name=\"shouldMuteInput\" val=\"1\"/></PROPERTIES>");
              ASSERT_TRUE (s.getParentDirectory().createDirectory());
              ASSERT_EQ (::symlink (target.getFullPathName().toRawUTF8(), s.getFullPathName().toRawUTF8()), 0);
          },
          false, false, [] (const juce::File& s, const juce::File& folder)
          {
              EXPECT_TRUE (s.isSymbolicLink()) << "the link was replaced";
              const auto target = folder.getChildFile ("kept.settings");
              EXPECT_EQ (settingsValue (target, "shouldMuteInput"), "1") << "the user's mute was not read through the link";
              EXPECT_GT (settingsValue (target, "filterState").length(), 100) << "the link's target was not written";
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto folder = FormatsTest::freshFolder (juce::String ("settings ") + c.name);
        ASSERT_TRUE (settingsFolder.deleteRecursively());
        c.plant (settingsPath, folder);

        const auto log = runAppToItsWindowAndQuit (folder);
        EXPECT_EQ (occurrences (log, defaultsNotice), c.saysDefaults ? 1 : 0) << log;
        EXPECT_EQ (occurrences (log, notSavedNotice), c.saysNotSaved ? 1 : 0) << log;
        c.check (settingsPath, folder);

        // Nothing is left that a later start would have to wade through.
        settingsPath.deleteRecursively();
        ::unlink (settingsPath.getFullPathName().toRawUTF8());
    }
}

// A signal the app receives while it starts (here one held from before it runs, as a launcher
// may hand it over) ends it as the close button does, once it has started: its settings saved.
TEST (StandaloneAppSettings, ASignalAtStartupQuitsTheAppCleanly)
{
    const auto folder = FormatsTest::freshFolder ("early signal");
    const auto settingsPath = FormatsTest::home().getChildFile ("Documents/Tovrik/Settings/ZemplarBrosnaQX Standalone.settings");
    settingsPath.deleteFile();

    sigset_t held, before;
    sigemptyset (&held);
    sigaddset (&held, SIGTERM);
    ASSERT_EQ (pthread_sigmask (SIG_BLOCK, &held, &before), 0);
    setenv ("JACK_NO_START_SERVER", "1", 1);
    FormatsTest::Process app ({ ZBQX_STANDALONE_PATH }, folder.getChildFile ("app.log"));
    pthread_sigmask (SIG_SETMASK, &before, nullptr);
    ASSERT_TRUE (app.started());

    app.signal (SIGTERM);
    const auto status = app.waitForExit (60000);
    ASSERT_NE (status, -1) << "the app did not quit: " << folder.getChildFile ("app.log").loadFileAsString();
    EXPECT_TRUE (WIFEXITED (status)) << "ended by signal " << WTERMSIG (status);
    EXPECT_EQ (WEXITSTATUS (status), 0);
    EXPECT_GT (settingsValue (settingsPath, "filterState").length(), 100);
}

// ---- The app with no audio device ----------------------------------------------------------

// With no JACK server and no sound card the app opens silent, and the window says so: no audio
// device is open, and where to choose one. The app's ALSA reads an empty configuration, so no
// card of the machine's can open, and looks for a JACK server that does not exist.
TEST (StandaloneAppWithoutDevice, SaysOnScreenThatNoAudioDeviceIsOpen)
{
    const auto folder = FormatsTest::freshFolder ("no-device");
    ASSERT_TRUE (FormatsTest::home().getChildFile ("Documents/Tovrik/Settings").deleteRecursively());
    const auto alsaConfig = folder.getChildFile ("alsa.conf");
    ASSERT_TRUE (alsaConfig.replaceWithText (""));

    setenv ("ALSA_CONFIG_PATH", alsaConfig.getFullPathName().toRawUTF8(), 1);
    setenv ("JACK_DEFAULT_SERVER", ("zbqx-none-" + juce::String (getpid())).toRawUTF8(), 1);
    setenv ("JACK_NO_START_SERVER", "1", 1);
    FormatsTest::Process app ({ ZBQX_STANDALONE_PATH }, folder.getChildFile ("app.log"));
    unsetenv ("ALSA_CONFIG_PATH");
    unsetenv ("JACK_DEFAULT_SERVER");
    unsetenv ("JACK_NO_START_SERVER");
    ASSERT_TRUE (app.started());

    // The notice: a bar of its colour across the top of the content (inside the window's
    // border, under its title bar); empty while there is none.
    const auto findNotice = [] (const juce::Image& window)
    {
        const auto isNotice = [&] (int x, int y) { return window.getPixelAt (x, y) == juce::Colours::lightgoldenrodyellow; };
        int top = 0, left = 0, right = window.getWidth() / 2;

        while (top < window.getHeight() && ! isNotice (right, top))
            ++top;

        if (top == window.getHeight())
            return juce::Rectangle<int>();

        while (! isNotice (left, top))
            ++left;

        while (right < window.getWidth() && isNotice (right, top))
            ++right;

        return juce::Rectangle<int> { left, top, right - left, 30 };
    };

    // The window once it shows the notice and no longer changes.
    const juce::String appName ("Zemplar Brosna QX");
    juce::Image window;
    juce::Rectangle<int> notice;
    ASSERT_TRUE (FormatsTest::waitFor ([&]
    {
        const auto earlier = screenshotOfWindow (appName);
        juce::Thread::sleep (500);
        window = screenshotOfWindow (appName);
        notice = findNotice (window);
        return sameImage (earlier, window) && ! notice.isEmpty();
    }, 30000)) << "no notice in the window; " << folder.getChildFile ("app.log").loadFileAsString();

    EXPECT_TRUE (GuiTest::References::matchesReference (window.getClippedImage (notice), "app-no-audio-device"));
    EXPECT_TRUE (app.isRunning());
}
