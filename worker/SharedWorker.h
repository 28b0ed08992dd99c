#pragma once

#include "WorkSource.h"

// One background thread per process for the heavy work of every amp model in it.
//
// The audio thread neither locks nor makes a system call, so it cannot wake a sleeping
// thread: it only raises atomic flags and counts its blocks. The worker therefore looks at
// its sources every activePollMs while blocks are running, as a thread per instance used to,
// and a change asked for on the audio thread is taken up as soon as it was then. When no
// block has run, no work was done and nobody woke it for idleAfterMs, it looks only every
// idlePollMs: a process with idle instances costs a few wake-ups a second in all. Threads that
// may wait (preparations, state loads, the editor) wake it at once through wake().
//
// The thread starts with the first source and ends with the last. remove() returns once the
// worker no longer runs, and never again will run, anything of that source.
class SharedWorker
{
public:
    static constexpr int activePollMs = 2;
    static constexpr int idlePollMs = 50;
    static constexpr int idleAfterMs = 500;

    static void add (WorkSource& source);
    static void remove (WorkSource& source);

    // Never on the audio thread: takes a lock and may make a system call.
    static void wake();
};
