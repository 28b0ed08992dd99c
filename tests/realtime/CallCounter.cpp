/*
 * Counts, per thread, the allocations, frees and blocking or waiting calls that code makes between
 * start and stop, and remembers the name and size of the first call seen. note is the single point
 * where calls are recorded; it does nothing unless counting is on for the calling thread, so code
 * outside a start/stop pair and other threads go uncounted. When ZBQX_CALLS_INTERPOSED is set, the
 * file also defines the C library's allocator, locking, sleeping, polling, I/O and raw system call
 * entries, and each calls note and then forwards to the real implementation. allocationCounter
 * reuses the same count and reports only allocations and the first allocation's size.
 */
#include "CallCounter.h"

#include <cerrno>
#include <cstdarg>
#include <dlfcn.h>
#include <poll.h>
#include <pthread.h>
#include <semaphore.h>
#include <sys/select.h>
#include <time.h>
#include <unistd.h>

namespace
{
// Plain thread_locals in the executable need no allocation to reach (static TLS), so the
// interposed entries themselves may use them.
thread_local bool counting = false;
// Reset by start and copied out by stop.
thread_local callCounter::Counts counted;
// Size of the first allocation, kept apart from counted.firstSize, which belongs to the first call
// of any kind and is 0 when that call was not an allocation.
thread_local std::size_t firstAllocationSize = 0;

enum class Kind
{
    allocation,
    release,
    blocking
};

// Touches only the thread_local state above and counted.total(), so the allocator entries can call
// it on every request.
inline void note (Kind kind, const char* name, std::size_t size = 0) noexcept
{
    if (! counting)
        return;

    // While total() is still zero, this call is taken as the first one since start.
    if (counted.total() == 0)
    {
        counted.first = name;
        counted.firstSize = size;
    }

    switch (kind)
    {
        case Kind::allocation:
            // The post-increment tests the old count, so only the first allocation sets
            // firstAllocationSize.
            if (counted.allocations++ == 0)
                firstAllocationSize = size;
            break;
        case Kind::release: ++counted.frees; break;
        case Kind::blocking: ++counted.blocking; break;
    }
}
}

namespace callCounter
{
Counts& Counts::operator+= (const Counts& other)
{
    // Keeps the earliest first call: an empty left side takes other's first name and size, and a
    // non-empty one keeps its own; for example, an empty count plus one whose first call was
    // malloc of 32 then reports malloc and 32.
    if (total() == 0 && other.total() != 0)
    {
        first = other.first;
        firstSize = other.firstSize;
    }
    allocations += other.allocations;
    frees += other.frees;
    blocking += other.blocking;
    return *this;
}

void start()
{
    // The reset happens before counting is switched on, so it is never recorded.
    counted = Counts {};
    firstAllocationSize = 0;
    counting = true;
}

Counts stop()
{
    // Counting is switched off first, so returning the copy is not recorded.
    counting = false;
    return counted;
}
}

namespace allocationCounter
{
void start() { callCounter::start(); }
// Ends the same count as callCounter::stop, so the two namespaces share one start/stop pair per
// thread.
std::size_t stop() { return callCounter::stop().allocations; }
std::size_t firstSize() { return firstAllocationSize; }
}

#if ZBQX_CALLS_INTERPOSED
// Defined in the executable, these take the place of the C library's entries for every module
// loaded into the process, and hand the work on to the C library's own functions: the
// allocator through its internal names, everything else through the next definition in
// lookup order (dlsym takes its own lock without going through these entries).
extern "C"
{
// The C library's internal allocator names; calling them avoids looping back into the malloc
// defined below.
void* __libc_malloc (std::size_t) noexcept;
void* __libc_calloc (std::size_t, std::size_t) noexcept;
void* __libc_realloc (void*, std::size_t) noexcept;
void* __libc_memalign (std::size_t, std::size_t) noexcept;
void __libc_free (void*) noexcept;
}

namespace
{
template <typename Function>
Function next (Function& cache, const char* name) noexcept
{
    // dlsym runs only on the first call, and the result is kept in the caller's cache.
    if (cache == nullptr)
        cache = reinterpret_cast<Function> (dlsym (RTLD_NEXT, name));
    return cache;
}

// Resolves a function's next definition once, then calls it.
#define ZBQX_FORWARD(name, ...)                               \
    static decltype (&::name) real_##name = nullptr;          \
    return next (real_##name, #name) (__VA_ARGS__)
}

extern "C"
{
void* malloc (std::size_t size) noexcept
{
    note (Kind::allocation, "malloc", size);
    return __libc_malloc (size);
}

void* calloc (std::size_t count, std::size_t size) noexcept
{
    // The product of count and size is recorded as the requested size.
    note (Kind::allocation, "calloc", count * size);
    return __libc_calloc (count, size);
}

void* realloc (void* block, std::size_t size) noexcept
{
    note (Kind::allocation, "realloc", size);
    return __libc_realloc (block, size);
}

void* memalign (std::size_t alignment, std::size_t size) noexcept
{
    note (Kind::allocation, "memalign", size);
    return __libc_memalign (alignment, size);
}

void* aligned_alloc (std::size_t alignment, std::size_t size) noexcept
{
    note (Kind::allocation, "aligned_alloc", size);
    // aligned_alloc forwards to the same internal memalign as memalign itself.
    return __libc_memalign (alignment, size);
}

void* valloc (std::size_t size) noexcept
{
    note (Kind::allocation, "valloc", size);
    // valloc memory is page aligned, so the page size is taken from sysconf.
    return __libc_memalign ((std::size_t) sysconf (_SC_PAGESIZE), size);
}

int posix_memalign (void** result, std::size_t alignment, std::size_t size) noexcept
{
    // Alignments smaller than a pointer or not a power of two return EINVAL before anything is
    // counted.
    if (alignment < sizeof (void*) || (alignment & (alignment - 1)) != 0)
        return EINVAL;

    note (Kind::allocation, "posix_memalign", size);
    void* block = __libc_memalign (alignment, size);

    // On failure *result is left untouched.
    if (block == nullptr)
        return ENOMEM;

    *result = block;
    return 0;
}

void free (void* block) noexcept
{
    // free of null is forwarded but not counted.
    if (block != nullptr)
        note (Kind::release, "free");
    __libc_free (block);
}

int pthread_mutex_lock (pthread_mutex_t* m) noexcept
{
    // This and each thread, semaphore, sleep and poll entry below counts as blocking on every
    // call, whatever its outcome.
    note (Kind::blocking, "pthread_mutex_lock");
    ZBQX_FORWARD (pthread_mutex_lock, m);
}

int pthread_mutex_trylock (pthread_mutex_t* m) noexcept
{
    note (Kind::blocking, "pthread_mutex_trylock");
    ZBQX_FORWARD (pthread_mutex_trylock, m);
}

int pthread_mutex_timedlock (pthread_mutex_t* m, const struct timespec* t) noexcept
{
    note (Kind::blocking, "pthread_mutex_timedlock");
    ZBQX_FORWARD (pthread_mutex_timedlock, m, t);
}

int pthread_mutex_unlock (pthread_mutex_t* m) noexcept
{
    note (Kind::blocking, "pthread_mutex_unlock");
    ZBQX_FORWARD (pthread_mutex_unlock, m);
}

int pthread_cond_wait (pthread_cond_t* c, pthread_mutex_t* m)
{
    note (Kind::blocking, "pthread_cond_wait");
    ZBQX_FORWARD (pthread_cond_wait, c, m);
}

int pthread_cond_timedwait (pthread_cond_t* c, pthread_mutex_t* m, const struct timespec* t)
{
    note (Kind::blocking, "pthread_cond_timedwait");
    ZBQX_FORWARD (pthread_cond_timedwait, c, m, t);
}

int pthread_cond_clockwait (pthread_cond_t* c, pthread_mutex_t* m, clockid_t clock, const struct timespec* t)
{
    note (Kind::blocking, "pthread_cond_clockwait");
    ZBQX_FORWARD (pthread_cond_clockwait, c, m, clock, t);
}

int pthread_cond_signal (pthread_cond_t* c) noexcept
{
    note (Kind::blocking, "pthread_cond_signal");
    ZBQX_FORWARD (pthread_cond_signal, c);
}

int pthread_cond_broadcast (pthread_cond_t* c) noexcept
{
    note (Kind::blocking, "pthread_cond_broadcast");
    ZBQX_FORWARD (pthread_cond_broadcast, c);
}

int pthread_rwlock_rdlock (pthread_rwlock_t* l) noexcept
{
    note (Kind::blocking, "pthread_rwlock_rdlock");
    ZBQX_FORWARD (pthread_rwlock_rdlock, l);
}

int pthread_rwlock_wrlock (pthread_rwlock_t* l) noexcept
{
    note (Kind::blocking, "pthread_rwlock_wrlock");
    ZBQX_FORWARD (pthread_rwlock_wrlock, l);
}

int pthread_rwlock_tryrdlock (pthread_rwlock_t* l) noexcept
{
    note (Kind::blocking, "pthread_rwlock_tryrdlock");
    ZBQX_FORWARD (pthread_rwlock_tryrdlock, l);
}

int pthread_rwlock_trywrlock (pthread_rwlock_t* l) noexcept
{
    note (Kind::blocking, "pthread_rwlock_trywrlock");
    ZBQX_FORWARD (pthread_rwlock_trywrlock, l);
}

int pthread_rwlock_unlock (pthread_rwlock_t* l) noexcept
{
    note (Kind::blocking, "pthread_rwlock_unlock");
    ZBQX_FORWARD (pthread_rwlock_unlock, l);
}

int pthread_spin_lock (pthread_spinlock_t* l) noexcept
{
    note (Kind::blocking, "pthread_spin_lock");
    ZBQX_FORWARD (pthread_spin_lock, l);
}

int pthread_join (pthread_t thread, void** result)
{
    note (Kind::blocking, "pthread_join");
    ZBQX_FORWARD (pthread_join, thread, result);
}

int pthread_create (pthread_t* thread, const pthread_attr_t* attributes, void* (*routine) (void*), void* argument) noexcept
{
    // Creating a thread is counted as blocking too.
    note (Kind::blocking, "pthread_create");
    ZBQX_FORWARD (pthread_create, thread, attributes, routine, argument);
}

int sem_wait (sem_t* s)
{
    note (Kind::blocking, "sem_wait");
    ZBQX_FORWARD (sem_wait, s);
}

int sem_timedwait (sem_t* s, const struct timespec* t)
{
    note (Kind::blocking, "sem_timedwait");
    ZBQX_FORWARD (sem_timedwait, s, t);
}

int sem_post (sem_t* s) noexcept
{
    note (Kind::blocking, "sem_post");
    ZBQX_FORWARD (sem_post, s);
}

int nanosleep (const struct timespec* duration, struct timespec* remaining)
{
    note (Kind::blocking, "nanosleep");
    ZBQX_FORWARD (nanosleep, duration, remaining);
}

int clock_nanosleep (clockid_t clock, int flags, const struct timespec* duration, struct timespec* remaining)
{
    note (Kind::blocking, "clock_nanosleep");
    ZBQX_FORWARD (clock_nanosleep, clock, flags, duration, remaining);
}

int usleep (useconds_t microseconds)
{
    note (Kind::blocking, "usleep");
    ZBQX_FORWARD (usleep, microseconds);
}

unsigned int sleep (unsigned int seconds)
{
    note (Kind::blocking, "sleep");
    ZBQX_FORWARD (sleep, seconds);
}

int sched_yield() noexcept
{
    note (Kind::blocking, "sched_yield");
    ZBQX_FORWARD (sched_yield);
}

int poll (struct pollfd* fds, nfds_t count, int timeout)
{
    note (Kind::blocking, "poll");
    ZBQX_FORWARD (poll, fds, count, timeout);
}

int select (int count, fd_set* reads, fd_set* writes, fd_set* errors, struct timeval* timeout)
{
    note (Kind::blocking, "select");
    ZBQX_FORWARD (select, count, reads, writes, errors, timeout);
}

ssize_t read (int fd, void* buffer, size_t size)
{
    // Every read and write is counted, whatever the file descriptor.
    note (Kind::blocking, "read");
    ZBQX_FORWARD (read, fd, buffer, size);
}

ssize_t write (int fd, const void* buffer, size_t size)
{
    note (Kind::blocking, "write");
    ZBQX_FORWARD (write, fd, buffer, size);
}

// A futex or any other call made without its C library wrapper.
long syscall (long number, ...) noexcept
{
    note (Kind::blocking, "syscall");
    va_list args;
    va_start (args, number);
    // Six long arguments are always copied out of the variadic list and passed on, the most a
    // Linux system call takes.
    long a[6];
    for (auto& x : a)
        x = va_arg (args, long);
    va_end (args);
    // Cached like the ZBQX_FORWARD statics, but declared by hand because syscall is variadic.
    static long (*real) (long, ...) = nullptr;
    return next (real, "syscall") (number, a[0], a[1], a[2], a[3], a[4], a[5]);
}
}
#endif
