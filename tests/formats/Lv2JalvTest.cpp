// jalv, Debian's console LV2 host, runs the mono plug-in on a JACK server of the test's own (the
// dummy backend): a control set through its commands on standard input is heard.
#include "FormatsTestSupport.h"

#include <jack/jack.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <functional>

#include <unistd.h>

namespace
{
// Plays a tone into the plug-in and keeps the loudest sample of each period it gets back.
class ToneClient
{
public:
    explicit ToneClient (const juce::String& server) : jack ("zbqx-tone", server)
    {
        if (! jack.isOpen())
            return;

        rate = jack.sampleRate();
        out = jack.addPort ("out", true);
        in = jack.addPort ("in", false);
        jack.activate ([] (jack_nframes_t n, void* self) { return static_cast<ToneClient*> (self)->process (n); }, this);
    }

    bool ready() const { return jack.ready(); }
    bool hasPort (const juce::String& name) const { return jack.hasPort (name); }

    // Both connections; one made already counts.
    bool connect (const juce::String& host)
    {
        return jack.connect (jack_port_name (out), host + ":in") && jack.connect (host + ":out", jack_port_name (in));
    }

    // The loudest sample of the last period, and the number of periods so far.
    std::atomic<float> peak { 0.0f };
    std::atomic<int> periods { 0 };

private:
    int process (jack_nframes_t n)
    {
        auto* toneOut = static_cast<float*> (jack_port_get_buffer (out, n));
        const auto* played = static_cast<const float*> (jack_port_get_buffer (in, n));
        float loudest = 0.0f;

        for (jack_nframes_t s = 0; s < n; ++s)
        {
            toneOut[s] = (float) (0.25 * std::sin (phase));
            phase = std::fmod (phase + 2.0 * M_PI * 220.0 / rate, 2.0 * M_PI);
            loudest = std::max (loudest, std::abs (played[s]));
        }

        peak = loudest;
        ++periods;
        return 0;
    }

    jack_port_t* out = nullptr;
    jack_port_t* in = nullptr;
    double rate = 48000.0;
    double phase = 0.0;
    FormatsTest::JackClient jack;
};

// Several periods in a row that all meet the condition, so that one period is no accident.
bool waitForPeriods (ToneClient& client, const std::function<bool (float)>& condition, int milliseconds)
{
    int since = -1;

    return FormatsTest::waitFor ([&]
    {
        const auto period = client.periods.load();

        if (! condition (client.peak.load()))
            since = -1;
        else if (since < 0)
            since = period;

        return since >= 0 && period - since >= 8;
    }, milliseconds);
}
} // namespace

TEST (Lv2Jalv, AControlSetOnTheConsoleIsHeard)
{
    if (std::getenv ("ZBQX_PRIVATE_SHM") == nullptr)
        GTEST_SKIP() << "no /dev/shm of this test's own (it needs root): a JACK server would leave its registry in the system's";

    const auto folder = FormatsTest::freshFolder ("jalv");
    const auto server = "zbqx-jalv-" + juce::String (getpid());
    FormatsTest::Process jack ({ ZBQX_JACKD_PATH, "--name", server.toStdString(),
                                 "-d", "dummy", "--rate", "48000", "--period", "1024", "--capture", "1", "--playback", "1" },
                               folder.getChildFile ("jackd.log"));
    ASSERT_TRUE (jack.started());

    std::unique_ptr<ToneClient> client;
    ASSERT_TRUE (FormatsTest::waitFor ([&] { client = std::make_unique<ToneClient> (server); return client->ready(); }, 20000))
        << folder.getChildFile ("jackd.log").loadFileAsString();

    // The mono plug-in on the Clean channel, found in the build's bundle folder only.
    const juce::String name ("zbqx-jalv");
    setenv ("JACK_DEFAULT_SERVER", server.toRawUTF8(), 1);
    setenv ("LV2_PATH", juce::File (ZBQX_LV2_BUNDLE).getParentDirectory().getFullPathName().toRawUTF8(), 1);
    FormatsTest::Process jalv ({ ZBQX_JALV_PATH, "-n", name.toStdString(), "-x", "-c", "channelType=0",
                                 ZBQX_LV2_URI "#mono" },
                               folder.getChildFile ("jalv.log"), true);
    unsetenv ("JACK_DEFAULT_SERVER");
    ASSERT_TRUE (jalv.started());
    // Its ports connect once jalv has activated its client.
    ASSERT_TRUE (FormatsTest::waitFor ([&] { return client->hasPort (name + ":out") && client->connect (name); }, 30000))
        << folder.getChildFile ("jalv.log").loadFileAsString();

    // The tone comes back through the amp; then the Clean channel's level goes to zero on the
    // console, and the output falls 60 dB and more below it.
    EXPECT_TRUE (waitForPeriods (*client, [] (float peak) { return peak > 0.01f; }, 20000))
        << folder.getChildFile ("jalv.log").loadFileAsString();
    ASSERT_TRUE (jalv.send ("cleanLevel = 0\n"));
    EXPECT_TRUE (waitForPeriods (*client, [] (float peak) { return peak < 1.0e-3f; }, 20000))
        << "last peak " << client->peak.load() << "\n" << folder.getChildFile ("jalv.log").loadFileAsString();

    // And back.
    ASSERT_TRUE (jalv.send ("cleanLevel = 0.5\n"));
    EXPECT_TRUE (waitForPeriods (*client, [] (float peak) { return peak > 0.01f; }, 20000));

    EXPECT_TRUE (jalv.send ("controls\n"));
    client.reset();
    jalv.signal (SIGTERM);
    EXPECT_NE (jalv.waitForExit (10000), -1);
    EXPECT_TRUE (folder.getChildFile ("jalv.log").loadFileAsString().contains ("cleanLevel = 0.500000"));
}
