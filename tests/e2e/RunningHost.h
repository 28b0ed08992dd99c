#pragma once

#include "E2eSupport.h"
#include "ScratchFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

// The host command run in a folder of a test's own, for tests that signal it or look at the
// folder while it runs.
namespace e2e
{
// The hidden names in a folder (temporary files among them).
inline std::vector<std::string> hiddenFiles (const std::string& folder)
{
    std::vector<std::string> names;

    if (DIR* d = ::opendir (folder.c_str()))
    {
        while (const dirent* entry = ::readdir (d))
            if (entry->d_name[0] == '.' && std::strcmp (entry->d_name, ".") != 0 && std::strcmp (entry->d_name, "..") != 0)
                names.push_back (entry->d_name);

        ::closedir (d);
    }

    return names;
}

// The host command started in a folder, with its stderr in a file there, a file-size limit
// when one is given, and extra environment; it is killed when the test is done with it.
class RunningHost
{
public:
    RunningHost (const ScratchFolder& folder, const std::vector<std::string>& args, rlim_t fileSizeLimit = RLIM_INFINITY,
                 bool ignoreFileSizeSignal = false, const std::vector<std::string>& environment = {})
        : errPath (folder.path ("stderr.txt"))
    {
        std::vector<std::string> words { hostPath() };
        words.insert (words.end(), args.begin(), args.end());
        std::vector<char*> argv, envp;

        for (auto& w : words)
            argv.push_back (w.data());

        argv.push_back (nullptr);
        std::vector<std::string> env (environment);

        for (char** e = environ; *e != nullptr; ++e)
            env.emplace_back (*e);

        for (auto& e : env)
            envp.push_back (e.data());

        envp.push_back (nullptr);
        const auto dir = folder.path();

        pid = ::fork();

        if (pid == 0)
        {
            const int err = ::open (errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2 (err, STDERR_FILENO);
            const rlimit limit { fileSizeLimit, fileSizeLimit };

            if (::chdir (dir.c_str()) != 0 || ::setrlimit (RLIMIT_FSIZE, &limit) != 0)
                ::_exit (125);

            ::signal (SIGXFSZ, ignoreFileSizeSignal ? SIG_IGN : SIG_DFL);
            ::execve (argv[0], argv.data(), envp.data());
            ::_exit (126);
        }
    }

    ~RunningHost()
    {
        if (pid > 0 && ! ended)
        {
            ::kill (pid, SIGKILL);
            ::waitpid (pid, &status, 0);
        }
    }

    // Waits until the command ends; false (and the command killed) at the limit.
    bool wait (std::chrono::seconds limit = commandTimeLimit)
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;

        while (::waitpid (pid, &status, WNOHANG) == 0)
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;

            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }

        ended = true;
        return true;
    }

    // Waits, within the command's time limit, until a hidden (temporary) file appears in the
    // folder or the command ends.
    void waitForHiddenFile (const std::string& folder)
    {
        const auto deadline = std::chrono::steady_clock::now() + commandTimeLimit;

        while (hiddenFiles (folder).empty() && ! hasEnded() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for (std::chrono::microseconds (200));
    }

    bool hasEnded()
    {
        if (! ended && ::waitpid (pid, &status, WNOHANG) == pid)
            ended = true;

        return ended;
    }

    std::string err() const { return fileContents (errPath); }

    pid_t pid = -1;
    int status = 0;

private:
    std::string errPath;
    bool ended = false;
};

} // namespace e2e
