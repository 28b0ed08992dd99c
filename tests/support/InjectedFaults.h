#pragma once

#include "SystemCalls.h"

#include <string>

// Replaces the file layer's system calls while it lives, failing them as a real disk does.
// Each fault is off until set; the real calls do the work otherwise.
class InjectedFaults
{
public:
    InjectedFaults();
    ~InjectedFaults();

    InjectedFaults (const InjectedFaults&) = delete;
    InjectedFaults& operator= (const InjectedFaults&) = delete;

    // Writes take this many more bytes in all: the write that reaches the limit is short, and
    // every later one fails with ENOSPC, as on a disk that fills up.
    void limitWrites (long long bytes);

    // fsync fails with this error.
    void failFlush (int error);

    // close closes the file, then reports this error, as a network file system may.
    void failClose (int error);

    // A rename to a path that contains this text fails with this error.
    void failRenameTo (const std::string& text, int error);

private:
    SystemCalls saved;
};
