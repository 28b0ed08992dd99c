#pragma once

#include <sys/types.h>

// The system calls through which files are written and put in place. Tests replace them to
// give the failures a real disk gives (a short write, a full disk, a failed flush or close, a
// rename refused, a file system without hard links); nothing else does.
struct SystemCalls
{
    ssize_t (*write) (int fd, const void* data, size_t numBytes);
    int (*fsync) (int fd);
    int (*close) (int fd);
    int (*rename) (const char* from, const char* to);
    int (*link) (const char* from, const char* to);

    // The calls in use, the system's own unless a test replaced them. Safe to call in a signal
    // handler: nothing is made on first use.
    static SystemCalls& current();
    static SystemCalls system();
};
