// Peak memory and time of a whole `zbqx-host render` of 1, 10 and 60 minutes of 16-bit stereo
// at 48 kHz, run as a child process: peak_rss_mb is its largest resident set (from wait4), and
// the time per iteration is its wall-clock time. ZBQX_BENCH_HOST names another build's host
// command to measure the same way; the plug-in is this build's.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace
{
constexpr int rate = 48000;
constexpr double twoPi = 6.283185307179586;

std::string hostCommand()
{
    const char* chosen = std::getenv ("ZBQX_BENCH_HOST");
    return chosen != nullptr && *chosen != '\0' ? chosen : ZBQX_HOST_PATH;
}

// A folder of the benchmark's own, removed with everything in it.
struct TemporaryFolder
{
    TemporaryFolder()
    {
        const char* base = std::getenv ("TMPDIR");
        std::string pattern = std::string (base != nullptr && *base != '\0' ? base : "/tmp") + "/zbqx-render-bench-XXXXXX";

        if (mkdtemp (pattern.data()) != nullptr)
            path = pattern;
    }

    ~TemporaryFolder()
    {
        if (! path.empty())
        {
            std::error_code ignored;
            std::filesystem::remove_all (path, ignored);
        }
    }

    std::string path;
};

// 16-bit stereo: two tones whose levels drift, written a second at a time.
bool writeInput (const std::string& file, int minutes)
{
    FILE* out = std::fopen (file.c_str(), "wb");

    if (out == nullptr)
        return false;

    const auto frames = (uint32_t) minutes * 60u * (uint32_t) rate;
    const uint32_t dataBytes = frames * 4;
    const auto put16 = [out] (uint32_t v)
    {
        const unsigned char bytes[] = { (unsigned char) v, (unsigned char) (v >> 8) };
        std::fwrite (bytes, 1, 2, out);
    };
    const auto put32 = [&put16] (uint32_t v)
    {
        put16 (v & 0xffff);
        put16 (v >> 16);
    };

    std::fwrite ("RIFF", 1, 4, out);
    put32 (36 + dataBytes);
    std::fwrite ("WAVEfmt ", 1, 8, out);
    put32 (16);
    put16 (1);
    put16 (2);
    put32 (rate);
    put32 (rate * 4);
    put16 (4);
    put16 (16);
    std::fwrite ("data", 1, 4, out);
    put32 (dataBytes);

    // Little-endian samples, as the file holds them.
    std::vector<int16_t> second ((size_t) rate * 2);

    for (uint32_t start = 0; start < frames; start += (uint32_t) rate)
    {
        const double level = 0.2 + 0.05 * (double) ((start / (uint32_t) rate) % 7);

        for (int i = 0; i < rate; ++i)
        {
            const double t = (double) i / rate;
            second[(size_t) (2 * i)] = (int16_t) (32767.0 * level * std::sin (twoPi * 110.0 * t));
            second[(size_t) (2 * i + 1)] = (int16_t) (32767.0 * level * std::sin (twoPi * 165.0 * t));
        }

        std::fwrite (second.data(), sizeof (int16_t), second.size(), out);
    }

    return std::fclose (out) == 0;
}

// Runs the command in the folder, with HOME there too; its peak resident set in kilobytes, or -1.
long runChild (const std::vector<std::string>& args, const std::string& folder)
{
    std::vector<char*> argv;

    for (const auto& a : args)
        argv.push_back (const_cast<char*> (a.c_str()));

    argv.push_back (nullptr);

    const std::string home = "HOME=" + folder;
    std::vector<char*> envp { const_cast<char*> (home.c_str()) };

    for (char** e = environ; *e != nullptr; ++e)
        if (std::strncmp (*e, "HOME=", 5) != 0)
            envp.push_back (*e);

    envp.push_back (nullptr);

    const auto log = folder + "/child.log";
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init (&files);
    posix_spawn_file_actions_addopen (&files, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2 (&files, STDOUT_FILENO, STDERR_FILENO);

    pid_t child = -1;
    const int spawned = posix_spawn (&child, argv[0], &files, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy (&files);

    if (spawned != 0)
        return -1;

    int status = 0;
    struct rusage usage {};

    if (wait4 (child, &status, 0, &usage) != child || ! WIFEXITED (status) || WEXITSTATUS (status) != 0)
        return -1;

    return usage.ru_maxrss;
}

void BM_RenderCommand (benchmark::State& state)
{
    const int minutes = (int) state.range (0);
    const TemporaryFolder folder;
    const auto input = folder.path + "/in.wav";
    const auto output = folder.path + "/out.wav";

    if (folder.path.empty() || ! writeInput (input, minutes))
    {
        state.SkipWithError ("could not write the input");
        return;
    }

    const std::vector<std::string> args { hostCommand(), "render", ZBQX_PLUGIN_PATH, "--in", input, "--out", output };
    long peak = 0;

    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        const long kilobytes = runChild (args, folder.path);
        state.SetIterationTime (std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());

        if (kilobytes < 0)
        {
            state.SkipWithError ("the render failed");
            return;
        }

        peak = std::max (peak, kilobytes);
        std::remove (output.c_str());
    }

    state.counters["peak_rss_mb"] = (double) peak / 1024.0;
    state.counters["audio_minutes"] = minutes;
}
}

BENCHMARK (BM_RenderCommand)->Arg (1)->Arg (10)->Arg (60)->Iterations (2)->UseManualTime()->Unit (benchmark::kSecond);
