/*
 * Helpers the format tests share: folders under the temporary home, child programs with logged
 * output, a JACK client, command runs, and test audio to feed, save and compare. run() builds on
 * Process: it starts a command with its output in a numbered log under home, waits for it, then
 * reads and deletes the log. describeParameters() and hostRender() build on run(), reading the
 * host tool's JSON or the WAV it wrote. Process owns its child's process group, and the fork
 * setup, waitForExit() and the destructor all act on that group.
 */
#include "FormatsTestSupport.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

// The child gets a copy of this environment, with additions, through execve.
extern char** environ;

namespace FormatsTest
{
juce::File home()
{
    return juce::File (juce::String::fromUTF8 (std::getenv ("HOME")));
}

juce::File freshFolder (const juce::String& name)
{
    auto folder = home().getChildFile ("tests").getChildFile (name);
    // The old contents go first so each test starts empty; a folder not there yet is not an error
    // here.
    folder.deleteRecursively();
    folder.createDirectory();
    return folder;
}

Process::Process (const std::vector<std::string>& arguments, const juce::File& outputFile, bool withInput)
{
    // argv points into the strings of arguments, which stay alive until the exec; the const_cast
    // only suits execve's signature.
    std::vector<char*> argv;

    for (const auto& a : arguments)
        argv.push_back (const_cast<char*> (a.c_str()));

    argv.push_back (nullptr);

    // Owned copies, so that entries can be removed and added before envp is built.
    std::vector<std::string> environment;

    for (auto** variable = environ; *variable != nullptr; ++variable)
        environment.emplace_back (*variable);

#ifdef ZBQX_SANITIZER_RUNTIME
    // A Debian tool that loads the instrumented plug-in needs the sanitizer's runtime first; what
    // the tool itself leaks is not ours to report.
    const auto& tool = arguments.front();

    if (tool == ZBQX_LV2APPLY_PATH || tool == ZBQX_LV2BENCH_PATH || tool == ZBQX_LV2FILE_PATH || tool == ZBQX_JALV_PATH)
    {
        // An entry is named only when it starts with the name and "=", so LD_PRELOAD_PATH would
        // not match LD_PRELOAD.
        const auto named = [] (const std::string& v, const char* name) { return v.rfind (std::string (name) + "=", 0) == 0; };
        // Any inherited LD_PRELOAD or ASAN_OPTIONS goes, so the child sees exactly one of each.
        environment.erase (std::remove_if (environment.begin(), environment.end(),
                                           [&] (const std::string& v) { return named (v, "LD_PRELOAD") || named (v, "ASAN_OPTIONS"); }),
                           environment.end());
        environment.emplace_back ("LD_PRELOAD=" ZBQX_SANITIZER_RUNTIME);
        environment.emplace_back ("ASAN_OPTIONS=detect_leaks=0");
    }
#endif

    std::vector<char*> envp;

    for (auto& v : environment)
        envp.push_back (v.data());

    envp.push_back (nullptr);

    // O_TRUNC starts each run with an empty log; O_CLOEXEC leaves the log to the child only as its
    // dup2'd outputs, since dup2 clears the flag on the copy.
    const auto output = ::open (outputFile.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);

    // pid stays -1, so started() is false and the destructor, signal() and waitForExit() do
    // nothing.
    if (output < 0)
        return;

    int pipeEnds[2] { -1, -1 };

    // The child keeps only the read end, as its standard input; the write end stays here as input.
    if (withInput && ::pipe2 (pipeEnds, O_CLOEXEC) != 0)
    {
        ::close (output);
        return;
    }

    // A failed fork leaves pid at -1, as when not started; the parent's descriptors are handled
    // below either way.
    pid = ::fork();

    if (pid == 0)
    {
        // Only async-signal-safe calls up to the exec. A group of its own, so that what it starts
        // goes with it; and it is killed when this thread ends, even if the test is killed.
        ::setpgid (0, 0);
        ::prctl (PR_SET_PDEATHSIG, SIGKILL);
        ::dup2 (output, 1);
        ::dup2 (output, 2);

        if (pipeEnds[0] >= 0)
            ::dup2 (pipeEnds[0], 0);

        ::execve (argv[0], argv.data(), envp.data());
        ::_exit (127);
    }

    ::close (output);

    // The parent drops the read end, so the child sees end of input once input is closed.
    if (pipeEnds[0] >= 0)
    {
        ::close (pipeEnds[0]);
        input = pipeEnds[1];
    }
}

Process::~Process()
{
    // Closing input first gives a program reading standard input its end of file before it is
    // asked to stop.
    if (input >= 0)
        ::close (input);

    // Nothing to stop when nothing started, or when waitForExit already reaped the program and
    // killed its group.
    if (pid <= 0 || reaped)
        return;

    ::kill (-pid, SIGTERM);

    // The negative pid signals the whole group: SIGTERM with up to 5 s to end, then SIGKILL and
    // another 5 s to reap it.
    if (waitForExit (5000) == -1)
    {
        ::kill (-pid, SIGKILL);
        waitForExit (5000);
    }
}

bool Process::send (const std::string& text) const
{
    // A program that has ended makes the write fail instead of ending the test.
    static const auto noBrokenPipeSignal = ::signal (SIGPIPE, SIG_IGN);
    (void) noBrokenPipeSignal;
    // No pipe, or a short or failed write, gives false.
    return input >= 0 && ::write (input, text.data(), text.size()) == (ssize_t) text.size();
}

void Process::signal (int number) const
{
    // Unlike the destructor, this signals the program alone, not its group.
    if (pid > 0 && ! reaped)
        ::kill (pid, number);
}

int Process::waitForExit (int milliseconds)
{
    if (pid <= 0)
        return -1;

    // With 0 milliseconds the deadline is now, so the loop checks once; isRunning() depends on
    // that.
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

    for (;;)
    {
        int status = 0;

        // WNOHANG keeps each check from blocking; the 20 ms sleep sets how often it polls.
        if (::waitpid (pid, &status, WNOHANG) == pid)
        {
            reaped = true;
            // Whatever the program left running in its group goes with it.
            ::kill (-pid, SIGKILL);
            return status;
        }

        if (juce::Time::getMillisecondCounter() >= end)
            return -1;

        juce::Thread::sleep (20);
    }
}

bool Process::isRunning()
{
    // When the program has ended this reaps it, and its status is not returned again; call
    // waitForExit() when the status is wanted.
    return pid > 0 && ! reaped && waitForExit (0) == -1;
}

bool waitFor (const std::function<bool()>& condition, int milliseconds)
{
    // The condition is checked before the deadline each time, so one that holds at the deadline
    // still counts.
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return false;

        juce::Thread::sleep (20);
    }

    return true;
}

JackClient::JackClient (const char* name, const juce::String& server)
{
    jack_set_error_function ([] (const char*) {});
    jack_set_info_function ([] (const char*) {});
    jack_status_t status {};
    // JackNoStartServer keeps a missing server from being started; JackServerName makes the last
    // argument the server to join. On failure client stays null.
    client = jack_client_open (name, (jack_options_t) (JackNoStartServer | JackServerName), &status,
                               server.toRawUTF8());
}

JackClient::~JackClient()
{
    if (client == nullptr)
        return;

    // Deactivating first stops the process callback before the client closes.
    if (activated)
        jack_deactivate (client);

    jack_client_close (client);
}

double JackClient::sampleRate() const
{
    return jack_get_sample_rate (client);
}

jack_port_t* JackClient::addPort (const juce::String& name, bool output)
{
    return jack_port_register (client, name.toRawUTF8(), JACK_DEFAULT_AUDIO_TYPE, output ? JackPortIsOutput : JackPortIsInput, 0);
}

void JackClient::activate (JackProcessCallback process, void* owner)
{
    jack_set_process_callback (client, process, owner);
    // Set only on success, so the destructor deactivates only a client that became active.
    activated = jack_activate (client) == 0;
}

bool JackClient::hasPort (const juce::String& name) const
{
    return jack_port_by_name (client, name.toRawUTF8()) != nullptr;
}

bool JackClient::connect (const juce::String& from, const juce::String& to) const
{
    const auto result = jack_connect (client, from.toRawUTF8(), to.toRawUTF8());
    return result == 0 || result == EEXIST;
}

CommandResult run (const juce::StringArray& arguments, int timeoutMs)
{
    // Each command gets its own log: command-1.log, command-2.log and so on within one run of the
    // program.
    static int counter = 0;
    const auto output = home().getChildFile ("command-" + juce::String (++counter) + ".log");
    std::vector<std::string> args;

    for (const auto& a : arguments)
        args.push_back (a.toStdString());

    CommandResult result;
    Process process (args, output);
    // A timeout leaves status -1 and exitCode -1, as does a death by signal, since WIFEXITED is
    // false; the Process destructor then stops the group.
    const auto status = process.waitForExit (timeoutMs);

    if (status != -1 && WIFEXITED (status))
        result.exitCode = WEXITSTATUS (status);

    result.output = output.loadFileAsString();
    output.deleteFile();
    return result;
}

std::vector<DescribedParameter> describeParameters()
{
    const auto result = run ({ ZBQX_HOST_PATH, "describe", ZBQX_PLUGIN_PATH });
    const auto json = juce::JSON::parse (result.output);
    std::vector<DescribedParameter> parameters;

    // Only the first effect is read; output that does not parse or lacks these keys gives an empty
    // list.
    if (auto* list = json["effects"][0]["parameters"].getArray())
        for (const auto& p : *list)
            parameters.push_back ({ p["id"].toString(), p["name"].toString(), (double) p["default"],
                                    (int) p["steps"], p["type"].toString() == "discrete" });

    return parameters;
}

juce::AudioBuffer<float> testSignal (int numSamples, double sampleRate)
{
    juce::AudioBuffer<float> audio (2, numSamples);
    const double notes[] = { 110.0, 146.83, 196.0, 246.94 };
    // At 48000 Hz a note is 12000 samples; sample 30000 is in note 30000 / 12000 = 2 (196 Hz) at t
    // = 6000 / 48000 = 0.125 s.
    const int noteLength = (int) (sampleRate * 0.25);

    for (int i = 0; i < numSamples; ++i)
    {
        const auto note = notes[(i / noteLength) % 4];
        const auto t = (double) (i % noteLength) / sampleRate;
        // The decay restarts with each note: exp(-6 t) is about 0.22 at t = 0.25 s, the note's
        // end.
        const auto envelope = std::exp (-6.0 * t);
        // A fundamental plus its second harmonic at 0.3, scaled by 0.5, so the peak stays below
        // 0.5 * 1.3 = 0.65.
        const auto value = 0.5 * envelope * (std::sin (juce::MathConstants<double>::twoPi * note * t)
                                             + 0.3 * std::sin (juce::MathConstants<double>::twoPi * 2.0 * note * t));
        audio.setSample (0, i, (float) value);
        // The right channel is 0.8 of the left, so the two channels differ.
        audio.setSample (1, i, (float) (0.8 * value));
    }

    return audio;
}

void processInBlocks (juce::AudioPluginInstance& instance, juce::AudioBuffer<float>& audio, int blockSize)
{
    juce::MidiBuffer midi;

    for (int start = 0; start < audio.getNumSamples(); start += blockSize)
    {
        const auto n = juce::jmin (blockSize, audio.getNumSamples() - start);
        // block refers to audio's own channels from start for n samples, so processing is in
        // place; 2048 samples in blocks of 500 give four blocks of 500 and one of 48.
        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), audio.getNumChannels(), start, n);
        instance.processBlock (block, midi);
    }
}

float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    float largest = 0.0f;

    // Only the overlap of channels and samples is compared, so a shape mismatch alone reports
    // nothing.
    for (int ch = 0; ch < juce::jmin (a.getNumChannels(), b.getNumChannels()); ++ch)
        for (int i = 0; i < juce::jmin (a.getNumSamples(), b.getNumSamples()); ++i)
            largest = juce::jmax (largest, std::abs (a.getSample (ch, i) - b.getSample (ch, i)));

    return largest;
}

bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate)
{
    // A FileOutputStream writes after any existing content, so the old file goes first.
    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), sampleRate, (unsigned int) audio.getNumChannels(), 32, {}, 0));
    return writer != nullptr && writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

juce::AudioBuffer<float> readWav (const juce::File& file)
{
    juce::WavAudioFormat wav;
    // true hands the stream to the reader; a missing or unreadable file gives a null reader and an
    // empty buffer.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));

    if (reader == nullptr)
        return {};

    juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&audio, 0, (int) reader->lengthInSamples, 0, true, true);
    return audio;
}

HostRender hostRender (const juce::File& in, const juce::File& out, const juce::StringArray& settings, int blockSize)
{
    juce::StringArray args { ZBQX_HOST_PATH, "render", ZBQX_PLUGIN_PATH, "--in", in.getFullPathName(), "--out", out.getFullPathName() };

    for (const auto& setting : settings)
        args.addArray (juce::StringArray { "--set", setting });

    // 0 or less passes no --block, leaving the size to the host.
    if (blockSize > 0)
        args.addArray (juce::StringArray { "--block", juce::String (blockSize) });

    HostRender render;
    render.command = run (args);
    // Read even when the command failed; without a readable file the audio is empty.
    render.audio = readWav (out);
    return render;
}
} // namespace FormatsTest
