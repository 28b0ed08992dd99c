#pragma once

#include <chrono>
#include <functional>
#include <string>

#include <sys/types.h>

// Runs a function in a child process that holds no privilege over files, so that a file of
// mode 0000 cannot be read in it: run as root, the child first becomes the user nobody
// (65534); run as any other user, it stays that user. The child ends with the function's
// result (0 to 99); it is killed when it runs past the limit.
struct UnprivilegedChild
{
    // The child's exit code; -1 when it did not end by itself within the limit, -2 when it
    // could not give up root, -3 when it could not reach the folder it needs (a parent of it
    // that only root may search).
    static int run (const std::string& folderNeeded, const std::function<int()>& body,
                    std::chrono::seconds limit = std::chrono::seconds (20));
};

// Waits for a child process; kills it when it takes longer than the limit. Its wait status, or
// -1 when it was killed at the limit.
int waitForChild (pid_t child, std::chrono::seconds limit = std::chrono::seconds (20));
