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

    // As limitWrites, but every write past the limit takes nothing and returns 0, as some file
    // systems report a full disk. After 100 of those a write fails with EIO, so that a writer
    // that keeps trying ends.
    void limitWritesTakingNothing (long long bytes);

    // How many writes took nothing and returned 0.
    int writesThatTookNothing() const;

    // fsync fails with this error.
    void failFlush (int error);

    // close closes the file, then reports this error, as a network file system may.
    void failClose (int error);

    // A rename to a path that contains this text fails with this error, after the first
    // spared ones.
    void failRenameTo (const std::string& text, int error, int spared = 0);

    // link fails with this error, as on a file system without hard links (EPERM).
    void failLinks (int error);

    // When the first rename to a path that contains this text begins, the signal is sent: to
    // the process with kill, or from a new thread to that thread, so that its handler runs
    // there while this thread goes on after a pause of pauseMilliseconds (counted from when
    // that thread sends it).
    void signalOnRenameTo (const std::string& text, int signal, bool fromAnotherThread = false, int pauseMilliseconds = 0);

private:
    SystemCalls saved;
};
