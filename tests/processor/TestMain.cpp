// The processor's folders are built when the program loads, from HOME. So that no test reads
// or writes a real user's files, the suite runs itself again as a child whose HOME and XDG
// folders lie in a fresh temporary folder, removed when the child ends.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
const char* const marker = "ZBQX_PROCESSOR_TEST_HOME";

int runInTemporaryHome (char** argv)
{
    char folder[] = "/tmp/zbqx-processor-home-XXXXXX";

    if (mkdtemp (folder) == nullptr)
        return 2;

    const std::string home (folder);
    const pid_t child = fork();

    if (child == 0)
    {
        setenv (marker, home.c_str(), 1);
        setenv ("HOME", home.c_str(), 1);
        setenv ("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
        setenv ("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
        setenv ("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
        execv ("/proc/self/exe", argv);
        _exit (127);
    }

    int status = 0;
    const bool waited = child > 0 && waitpid (child, &status, 0) == child;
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
    return RUN_ALL_TESTS();
}
