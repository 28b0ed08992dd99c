/*
 * Helpers for the end-to-end suites: a private home folder made once per test process and put into
 * HOME and the XDG variables, shell quoting, PNG loading and a colour count, a deterministic test
 * signal, and block-wise rendering through a loaded effect. runCommand spawns /bin/sh with its
 * output captured to scratch files, optionally on a freshly started virtual display, and kills the
 * shell's whole process group at a time limit. runHost, runHostOnDisplay and runHostIn all go
 * through it. controlsValues walks name and value records out of a saved state chunk.
 */
#include "E2eSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace e2e
{
namespace
{
// Every test of the run sees the same private home, set before anything loads the plug-in.
const juce::File& homeFolder()
{
    // Runs on the first call only. mkdtemp replaces the six X characters inside pattern in place;
    // when it fails it returns null and the folder is built from an empty string. The environment
    // variables are set in the same initializer, so no caller ever sees the folder before HOME
    // points at it.
    static const juce::File folder = []
    {
        // mkdtemp: test processes run in parallel, each needs a folder of its own.
        auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                           .getChildFile ("zbqx-e2e-home-XXXXXX").getFullPathName().toStdString();
        const juce::File f (mkdtemp (pattern.data()) != nullptr ? juce::String (pattern) : juce::String());
        setenv ("HOME", f.getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_CONFIG_HOME", f.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_DATA_HOME", f.getChildFile (".local/share").getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_DOCUMENTS_DIR", f.getChildFile ("Documents").getFullPathName().toRawUTF8(), 1);
        return f;
    }();

    // Gone again when the test process ends.
    static const struct Remover
    {
        // remover is constructed after folder, so at exit it is destroyed first, while folder is
        // still alive, and removes everything written under the private home.
        ~Remover() { folder.deleteRecursively(); }
    } remover;

    return folder;
}

// Being initialized at namespace scope, the home is made and the environment changed during this
// file's static initialization rather than on first use inside a test; functions below report the
// result with EXPECT_TRUE.
const bool homeReady = homeFolder().isDirectory();
}

// Nothing inside single quotes is special to sh, so each inner quote becomes close, escaped quote,
// reopen: it's becomes 'it'\''s'.
std::string quoted (const std::string& text)
{
    std::string q = "'";

    for (char c : text)
        q += c == '\'' ? std::string ("'\\''") : std::string (1, c);

    return q + "'";
}

juce::Image loadPng (const juce::File& file)
{
    juce::FileInputStream stream (file);
    // Gives an invalid image both when the file cannot be opened and when decoding fails.
    return stream.openedOk() ? juce::PNGImageFormat().decodeImage (stream) : juce::Image();
}

size_t distinctColours (const juce::Image& image)
{
    std::set<juce::uint32> colours;

    // Samples every seventh pixel in both directions, so a 650 x 530 screenshot gives 93 x 76
    // samples; the full ARGB value is compared, so alpha differences count too.
    for (int y = 0; y < image.getHeight(); y += 7)
        for (int x = 0; x < image.getWidth(); x += 7)
            colours.insert (image.getPixelAt (x, y).getARGB());

    return colours.size();
}

const std::string& pluginPath()
{
    static const std::string path = ZBQX_PLUGIN_PATH;
    return path;
}

const std::string& hostPath()
{
    static const std::string path = ZBQX_HOST_PATH;
    return path;
}

juce::File scratchFolder()
{
    EXPECT_TRUE (homeReady);
    // Lives inside the private home, so it goes when the home is removed at exit; createDirectory
    // is harmless when the folder already exists.
    auto folder = homeFolder().getChildFile ("scratch");
    folder.createDirectory();
    return folder;
}

const std::vector<std::string>& expectedParameterIds()
{
    // Eleven identifiers, the last one the master bypass; static so the returned reference stays
    // valid.
    static const std::vector<std::string> ids { "ZBQX_000000", "ZBQX_000010", "ZBQX_000100", "ZBQX_000200",
                                                "ZBQX_000300", "ZBQX_000400", "ZBQX_000500", "ZBQX_000600",
                                                "ZBQX_000800", "ZBQX_000810", "MasterBypassID" };
    return ids;
}

juce::AudioBuffer<float> testSignal (int numChannels, int numSamples, double sampleRate)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    // Four notes cycle, each 0.12 s long: at 48 kHz a note is 5760 samples, so sample 12000 falls
    // in note 2, 480 samples into it. The max keeps noteLength at least 1 for very low rates.
    const double notes[] = { 82.41, 110.0, 146.83, 196.0 };
    const int noteLength = std::max (1, (int) (sampleRate * 0.12));

    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numSamples; ++i)
        {
            const int note = (i / noteLength) % 4;
            const double t = (double) (i % noteLength) / sampleRate;
            // Channels after the first are tuned 0.3 % higher, so the channels differ.
            const double f = notes[note] * (c == 0 ? 1.0 : 1.003);
            double v = 0.0;

            // Five harmonics at 1/h amplitude sum to at most about 2.28, so with the 0.3 gain the
            // peak stays below 0.69; t restarts at zero for each note and decays by e^(-6t).
            for (int h = 1; h <= 5; ++h)
                v += std::sin (2.0 * juce::MathConstants<double>::pi * f * h * t) / h;

            buffer.setSample (c, i, (float) (0.3 * v * std::exp (-6.0 * t)));
        }

    return buffer;
}

int firstNonFinite (const juce::AudioBuffer<float>& buffer)
{
    // Scans channel by channel, so the index returned is the one in the first channel that holds a
    // non-finite sample.
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (c, i)))
                return i;

    return -1;
}

juce::AudioBuffer<float> render (EffectInstance& instance, const juce::AudioBuffer<float>& input, int blockSize)
{
    const int channels = input.getNumChannels();
    juce::AudioBuffer<float> output (channels, input.getNumSamples());
    std::vector<const float*> in ((size_t) channels);
    std::vector<float*> out ((size_t) channels);

    // The last block may be short: 1000 samples in blocks of 256 go through as 256, 256, 256 and
    // 232. The pointer arrays are refilled for each block to point at its start in every channel.
    for (int start = 0; start < input.getNumSamples(); start += blockSize)
    {
        const int n = std::min (blockSize, input.getNumSamples() - start);

        for (int c = 0; c < channels; ++c)
        {
            in[(size_t) c] = input.getReadPointer (c, start);
            out[(size_t) c] = output.getWritePointer (c, start);
        }

        instance.process (in.data(), out.data(), n);
    }

    return output;
}

// Failures are recorded rather than thrown, so construction always completes; instance stays null
// when loading or creating fails.
LoadedEffect::LoadedEffect (double sampleRate, int numChannels)
{
    EXPECT_TRUE (homeReady);
    std::string error;

    if (! host.load (pluginPath(), error))
        ADD_FAILURE() << error;
    else
    {
        instance = host.createInstance (sampleRate, numChannels, error);

        if (instance == nullptr)
            ADD_FAILURE() << error;
    }
}

LoadedEffect::~LoadedEffect()
{
    // The instance is released before the library it was created from is unloaded.
    instance.reset();
    host.unload();
}

std::unique_ptr<VirtualDisplay> startDisplay()
{
    // A fresh folder for each display keeps logs apart; an empty name means the display did not
    // come up, and its log goes into the failure message.
    const auto folder = scratchFolder().getNonexistentChildFile ("display", "", false);
    EXPECT_TRUE (folder.createDirectory().wasOk());
    auto display = std::make_unique<VirtualDisplay> (folder.getFullPathName().toStdString());

    if (! display->name().empty())
        return display;

    ADD_FAILURE() << "the virtual display did not start: " << folder.getChildFile ("display.log").loadFileAsString();
    return nullptr;
}

std::vector<std::string> childEnvironment (const VirtualDisplay* display)
{
    std::vector<std::string> environment;

    // rfind at position 0 tests only the prefix, so any inherited DISPLAY is dropped.
    for (char** e = environ; *e != nullptr; ++e)
        if (std::string (*e).rfind ("DISPLAY=", 0) != 0)
            environment.emplace_back (*e);

    if (display != nullptr)
        environment.push_back ("DISPLAY=" + display->name());

    return environment;
}

CommandResult runCommand (std::string command, const std::vector<std::string>& args, std::chrono::seconds limit,
                          bool onDisplay)
{
    EXPECT_TRUE (homeReady);
    CommandResult result;
    // Owned here until return, which comes after the child has been waited for.
    const auto display = onDisplay ? startDisplay() : nullptr;

    if (onDisplay && display == nullptr)
        return result;

    // envp points into the strings of environment, which must outlive the posix_spawn call.
    auto environment = childEnvironment (display.get());
    std::vector<char*> envp;

    for (auto& e : environment)
        envp.push_back (e.data());

    envp.push_back (nullptr);
    auto folder = scratchFolder();
    auto outFile = folder.getNonexistentChildFile ("stdout", ".txt");
    auto errFile = folder.getNonexistentChildFile ("stderr", ".txt");

    // Only the arguments are quoted; the command is handed to the shell as given, so callers can
    // put shell words in it.
    for (const auto& a : args)
        command += " " + quoted (a);

    // The shell leads a process group of its own, so an overrun takes down everything it
    // started, with the default signal handling restored.
    posix_spawnattr_t attributes;
    posix_spawnattr_init (&attributes);
    posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    // Group 0 makes the child's pid its group id, which is why kill with -pid below reaches
    // everything the shell starts; the empty mask unblocks all signals and SETSIGDEF resets all of
    // them to default handling.
    posix_spawnattr_setpgroup (&attributes, 0);
    sigset_t signals;
    sigemptyset (&signals);
    posix_spawnattr_setsigmask (&attributes, &signals);
    sigfillset (&signals);
    posix_spawnattr_setsigdefault (&attributes, &signals);

    // Whatever the command line holds (lists, background jobs), all of it reads nothing and
    // prints into the two files.
    const auto outPath = outFile.getFullPathName().toStdString();
    const auto errPath = errFile.getFullPathName().toStdString();
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init (&files);
    // Input from /dev/null makes a command that reads input see end of file at once instead of
    // hanging until the limit.
    posix_spawn_file_actions_addopen (&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen (&files, STDOUT_FILENO, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen (&files, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);

    const char* argv[] = { "sh", "-c", command.c_str(), nullptr };
    pid_t pid = -1;
    const int spawned = posix_spawn (&pid, "/bin/sh", &files, &attributes, const_cast<char* const*> (argv), envp.data());
    posix_spawn_file_actions_destroy (&files);
    posix_spawnattr_destroy (&attributes);

    // posix_spawn returns the error number itself rather than setting errno, hence strerror on
    // spawned.
    if (spawned != 0)
    {
        ADD_FAILURE() << "could not start: " << command << " (" << std::strerror (spawned) << ")";
        return result;
    }

    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    pid_t done = 0;

    // Polls every 5 ms with WNOHANG so the deadline can be checked: waitpid gives 0 while the
    // child runs, its pid once it ended and -1 on error.
    while ((done = waitpid (pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (5));

    if (done == 0)
    {
        // A moment to end cleanly (the host removes its temporary files), then no more.
        kill (-pid, SIGTERM);
        const auto grace = std::chrono::steady_clock::now() + std::chrono::seconds (2);

        while (waitpid (pid, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() < grace)
            std::this_thread::sleep_for (std::chrono::milliseconds (5));

        // Sent even when the shell ended during the grace period, to reach anything left in its
        // group; the blocking waitpid then reaps the shell.
        kill (-pid, SIGKILL);
        waitpid (pid, &status, 0);
        result.timedOut = true;
        ADD_FAILURE() << "killed after " << limit.count() << " s: " << command;
    }
    else if (done == pid)
    {
        // A child ended by a signal leaves exitCode at -1.
        result.exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : -1;
    }
    else
    {
        ADD_FAILURE() << "lost track of: " << command << " (" << std::strerror (errno) << ")";
    }

    // Output is read after a timeout or failure as well, then both files are deleted so the
    // scratch folder does not grow.
    result.out = outFile.loadFileAsString().toStdString();
    result.err = errFile.loadFileAsString().toStdString();
    outFile.deleteFile();
    errFile.deleteFile();
    return result;
}

CommandResult runHost (const std::vector<std::string>& args, std::chrono::seconds limit)
{
    return runCommand (quoted (hostPath()), args, limit);
}

CommandResult runHostOnDisplay (const std::vector<std::string>& args, std::chrono::seconds limit)
{
    return runCommand (quoted (hostPath()), args, limit, true);
}

CommandResult runHostIn (const juce::File& folder, const std::string& wrapper, const std::vector<std::string>& args,
                         bool onDisplay)
{
    // env -C changes the working directory before running the rest; the wrapper is left unquoted
    // so the shell splits its words.
    return runCommand ("env -C " + quoted (folder.getFullPathName().toStdString()) + " " + wrapper + " " + quoted (hostPath()),
                       args, commandTimeLimit, onDisplay);
}

std::map<std::string, double> controlsValues (const ChunkData& chunk)
{
    const auto& data = chunk.data;
    std::map<std::string, double> values;
    // Records start at offset 4: two skipped bytes, a zero-terminated name padded to a multiple of
    // four, then an 8-byte big-endian double. For a name ab at 6, the zero sits at 8, the value
    // starts at (8 + 1 + 3) & ~3 = 12 and the next record at 20.
    size_t at = 4;

    while (at + 2 < data.size())
    {
        const auto end = std::find (data.begin() + (std::ptrdiff_t) at + 2, data.end(), 0);

        if (end == data.end())
            break;

        const std::string name (data.begin() + (std::ptrdiff_t) at + 2, end);
        at = (((size_t) (end - data.begin()) + 1) + 3) & ~size_t (3);

        if (at + 8 > data.size())
            break;

        uint64_t bits = 0;

        // Assembling the bytes most significant first and copying the bits into a double reads
        // them as big-endian on any machine.
        for (size_t i = 0; i < 8; ++i)
            bits = (bits << 8) | (uint8_t) data[at + i];

        double value = 0.0;
        std::memcpy (&value, &bits, sizeof value);
        // A repeated name keeps the value read last.
        values[name] = value;
        at += 8;
    }

    return values;
}

ChunkData chunkWithId (const std::vector<ChunkData>& chunks, AAX_CTypeID id)
{
    // Returns the first match; when none matches, a default ChunkData after recording the failure,
    // so the caller carries on with empty data.
    for (const auto& chunk : chunks)
        if (chunk.id == id)
            return chunk;

    ADD_FAILURE() << "no chunk with id " << id;
    return {};
}
}
