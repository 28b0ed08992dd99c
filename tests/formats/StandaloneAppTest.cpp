// The standalone app as a guitarist runs it: on a JACK server (the dummy backend, a private
// server of the test's own), on the test's virtual display, stopped with SIGTERM or SIGINT.
#include "FormatsTestSupport.h"
#include "ReferenceImages.h"

#include <jack/jack.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace
{
constexpr double toneFrequency = 220.0;

// A client of the test's own on the server: it plays a tone into the app and records what the
// app plays back.
class TestClient
{
public:
    explicit TestClient (const juce::String& server)
    {
        // Attempts before the server is up are expected; the library would print each.
        jack_set_error_function ([] (const char*) {});
        jack_set_info_function ([] (const char*) {});
        jack_status_t status {};
        client = jack_client_open ("zbqx-test", (jack_options_t) (JackNoStartServer | JackServerName), &status,
                                   server.toRawUTF8());

        if (client == nullptr)
            return;

        sampleRate = jack_get_sample_rate (client);
        recorded.assign ((size_t) sampleRate * 10, 0.0f);

        for (int i = 0; i < 2; ++i)
        {
            outs[i] = jack_port_register (client, ("out_" + juce::String (i + 1)).toRawUTF8(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
            ins[i] = jack_port_register (client, ("in_" + juce::String (i + 1)).toRawUTF8(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        }

        jack_set_process_callback (client, [] (jack_nframes_t n, void* self) { return static_cast<TestClient*> (self)->process (n); }, this);
        activated = jack_activate (client) == 0;
    }

    ~TestClient()
    {
        if (client == nullptr)
            return;

        if (activated)
            jack_deactivate (client);

        jack_client_close (client);
    }

    bool ready() const { return client != nullptr && activated; }

    // Connects this client's outputs to the app's inputs and the app's outputs to its inputs;
    // false while the app's client is not active yet (its ports are there before it is). A
    // connection made already counts as made.
    bool connect (const juce::String& app)
    {
        bool ok = true;
        const auto made = [] (int result) { return result == 0 || result == EEXIST; };

        for (int i = 0; i < 2; ++i)
        {
            const auto n = juce::String (i + 1);
            ok = made (jack_connect (client, jack_port_name (outs[i]), (app + ":in_" + n).toRawUTF8())) && ok;
            ok = made (jack_connect (client, (app + ":out_" + n).toRawUTF8(), jack_port_name (ins[i]))) && ok;
        }

        return ok;
    }

    bool hasPort (const juce::String& name) const { return jack_port_by_name (client, name.toRawUTF8()) != nullptr; }

    std::atomic<bool> playing { false };
    std::atomic<bool> recording { false };
    std::atomic<size_t> recordedLength { 0 };
    std::vector<float> recorded;
    double sampleRate = 48000.0;

private:
    int process (jack_nframes_t n)
    {
        for (int i = 0; i < 2; ++i)
        {
            auto* out = static_cast<float*> (jack_port_get_buffer (outs[i], n));

            for (jack_nframes_t s = 0; s < n; ++s)
                out[s] = playing ? (float) (0.25 * std::sin (phase + juce::MathConstants<double>::twoPi * toneFrequency * s / sampleRate)) : 0.0f;
        }

        phase = std::fmod (phase + juce::MathConstants<double>::twoPi * toneFrequency * n / sampleRate, juce::MathConstants<double>::twoPi);

        if (recording)
        {
            const auto* in = static_cast<const float*> (jack_port_get_buffer (ins[0], n));
            auto length = recordedLength.load();

            for (jack_nframes_t s = 0; s < n && length < recorded.size(); ++s)
                recorded[length++] = in[s];

            recordedLength = length;
        }

        return 0;
    }

    jack_client_t* client = nullptr;
    jack_port_t* outs[2] {};
    jack_port_t* ins[2] {};
    bool activated = false;
    double phase = 0.0;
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

bool sameImage (const juce::Image& a, const juce::Image& b)
{
    if (! a.isValid() || ! b.isValid() || a.getBounds() != b.getBounds())
        return false;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}

bool waitFor (const std::function<bool()>& condition, int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        juce::Thread::sleep (50);
    }

    return true;
}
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
    const auto server = "zbqx-test-" + juce::String (getpid());

    // The server, stopped with the test on every path. It asks for real-time scheduling, as a
    // musician's server does, so that a busy machine does not make it miss its periods; where
    // that is not allowed it runs without.
    FormatsTest::Process jack ({ ZBQX_JACKD_PATH, "--name", server.toStdString(),
                                 "-d", "dummy", "--rate", "48000", "--period", "4096", "--capture", "2", "--playback", "2" },
                               folder.getChildFile ("jackd.log"));
    ASSERT_TRUE (jack.started());

    std::unique_ptr<TestClient> client;
    ASSERT_TRUE (waitFor ([&] { client = std::make_unique<TestClient> (server); return client->ready(); }, 20000))
        << folder.getChildFile ("jackd.log").loadFileAsString();

    // Nothing chosen yet: the app finds the running server by itself.
    setenv ("JACK_DEFAULT_SERVER", server.toRawUTF8(), 1);
    FormatsTest::Process app ({ ZBQX_STANDALONE_PATH }, folder.getChildFile ("app.log"));
    unsetenv ("JACK_DEFAULT_SERVER");
    ASSERT_TRUE (app.started());

    const juce::String appName ("Zemplar Brosna QX");
    ASSERT_TRUE (waitFor ([&] { return client->hasPort (appName + ":out_2"); }, 30000))
        << folder.getChildFile ("app.log").loadFileAsString();
    ASSERT_TRUE (waitFor ([&] { return client->connect (appName); }, 30000))
        << folder.getChildFile ("app.log").loadFileAsString();

    // A few seconds of a tone through the amp, counted in the server's samples (a busy machine
    // may make it late, and the dummy backend miss periods, with no fault of the app's): the
    // guitar is heard at once (no muted input), with the drive channel's harmonics, and the app
    // runs on.
    const auto sampleRate = client->sampleRate;
    const auto played = (size_t) (3.5 * sampleRate);
    client->playing = true;
    client->recording = true;
    ASSERT_TRUE (waitFor ([&] { return client->recordedLength.load() >= played; }, 60000))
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
    EXPECT_TRUE (waitFor ([&]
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
    ASSERT_TRUE (waitFor ([&]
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
