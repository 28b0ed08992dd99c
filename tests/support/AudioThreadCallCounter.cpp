/*
 * Replaces the C library's allocation, locking, waiting, sleeping, file and system-call entry
 * points, and the C++ runtime's operator new and delete, with versions that tally calls in a
 * thread-local Counts before handing each call to the real function. start() clears the tally,
 * sets the policy and turns counting on for the calling thread. stop() turns counting off and
 * returns a copy of the tally. The replacements record through note(), which does nothing while
 * counting is off. Allocators forward through the C library's internal __libc_ names, and the rest
 * look up the next definition once and cache the pointer. The replacements are compiled only when
 * ZBQX_CALLS_INTERPOSED is set; the counting functions are built either way.
 */
#include "AudioThreadCallCounter.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <new>

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <semaphore.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/select.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

using audioThreadCalls::Call;
using audioThreadCalls::Policy;

namespace
{
// note() and describe() index this table with a Call value, so its order must match the enum entry
// by entry. The static_assert below catches only a difference in count, not a reordering.
const char* const names[] = {
    "malloc", "calloc", "realloc", "memalign", "aligned_alloc", "posix_memalign", "valloc", "operator new",
    "free", "operator delete",
    "pthread_mutex_lock", "pthread_mutex_trylock", "pthread_mutex_timedlock", "pthread_mutex_unlock",
    "pthread_rwlock_rdlock", "pthread_rwlock_wrlock", "pthread_rwlock_tryrdlock", "pthread_rwlock_trywrlock",
    "pthread_rwlock_unlock", "pthread_spin_lock",
    "pthread_cond_wait", "pthread_cond_timedwait", "pthread_cond_clockwait", "pthread_cond_signal", "pthread_cond_broadcast",
    "sem_wait", "sem_timedwait", "sem_trywait", "sem_post",
    "pthread_create", "pthread_join",
    "nanosleep", "clock_nanosleep", "usleep", "sleep", "sched_yield",
    "syscall(SYS_futex)", "syscall", "read", "write", "poll", "select",
    "open", "close", "ioctl", "mmap", "munmap"
};
static_assert (sizeof (names) / sizeof (names[0]) == audioThreadCalls::numCalls);

// Plain thread_locals of the executable need no allocation to reach (static TLS), so the
// counted functions themselves may use them.
thread_local bool counting = false;
// Only isObjectsFrameworkMutex reads this. It is set by start() and keeps its value after stop()
// until the next start().
thread_local Policy policy = Policy::strict;
// Reset by start() and copied out by stop(). Once counting is off, later calls on the thread leave
// it untouched.
thread_local audioThreadCalls::Counts counted;

// Relies on the allocation entries coming first in Call, malloc_ through new_. For example, free_
// is the next value, so it is not an allocation. realloc counts as an allocation even when it
// shrinks a block.
bool isAllocation (Call call) noexcept
{
    return call <= Call::new_;
}

// Records one call. The first call seen, with its size, is kept in first and firstSize.
// Allocations also add their requested size to the byte total and the largest size. Then the
// per-call counter goes up. The size is 0 for calls that are not allocations.
inline void note (Call call, std::size_t size = 0) noexcept
{
    if (! counting)
        return;

    if (counted.first == nullptr)
    {
        counted.first = names[call];
        counted.firstSize = size;
    }

    if (isAllocation (call))
    {
        // This is tested before the counter below goes up, so it holds only for the first
        // allocation. For example, malloc(24) followed by new(8) leaves firstAllocationSize at 24.
        if (counted.allocations() == 0)
            counted.firstAllocationSize = size;

        counted.allocatedBytes += size;
        counted.largestAllocation = std::max (counted.largestAllocation, size);
    }

    ++counted.calls[call];
}

// The pthread timed waits report a time-out as their return value, not in errno, so the return
// value is compared and then passed through unchanged.
inline int noteTimeOut (int result) noexcept
{
    if (counting && result == ETIMEDOUT)
        ++counted.timedOutWaits;

    return result;
}

// Whether an address lies in the writable static storage of a loaded module (a process-wide
// object) rather than in an object of the heap or a stack.
bool inStaticStorage (const void* address) noexcept
{
    struct Search
    {
        uintptr_t address;
        bool found;
    } search { reinterpret_cast<uintptr_t> (address), false };

    // The lambda captures nothing, so it converts to the plain function pointer dl_iterate_phdr
    // expects; the state travels through data. A nonzero return ends the walk at the first module
    // whose writable loaded segment holds the address.
    dl_iterate_phdr ([] (dl_phdr_info* info, size_t, void* data)
    {
        auto& s = *static_cast<Search*> (data);

        for (int i = 0; i < info->dlpi_phnum; ++i)
        {
            const auto& segment = info->dlpi_phdr[i];

            if (segment.p_type == PT_LOAD && (segment.p_flags & PF_W) != 0)
            {
                // Segment addresses are relative to the module's load base. p_memsz, unlike the
                // file size, also covers the zero-filled part of the data.
                const auto start = info->dlpi_addr + segment.p_vaddr;

                if (s.address >= start && s.address < start + segment.p_memsz)
                    s.found = true;
            }
        }

        return s.found ? 1 : 0;
    }, &search);

    return search.found;
}

// The framework's CriticalSection (recursive, with priority inheritance: the C library's
// mutex kind bits) as a member of an object, when a plug-in host's policy counts it apart:
// the processor's callback lock, a parameter's listener lock. A process-wide one, as the
// timer thread's, is not.
inline bool isObjectsFrameworkMutex (const pthread_mutex_t* mutex) noexcept
{
    constexpr int recursive = PTHREAD_MUTEX_RECURSIVE_NP, priorityInheritance = 32;
    // The policy is tested first, so strict counting never reads the mutex internals or walks the
    // modules. The test reads the C library's private __data.__kind field and so depends on that
    // library's mutex layout.
    return policy == Policy::pluginHost && (mutex->__data.__kind & 0x7f) == (recursive | priorityInheritance)
           && ! inStaticStorage (mutex);
}

// The real function behind a counted one, looked up once. The condition variables have two
// versions in the C library; a caller of today's gets today's.
template <typename Function>
Function real (std::atomic<void*>& cache, const char* name, const char* version = nullptr)
{
    // Threads racing on the first use may each look the symbol up; they all store the same
    // pointer. A null lookup result is stored as null, so the next call looks it up again.
    auto* function = cache.load (std::memory_order_acquire);

    if (function == nullptr)
    {
        // RTLD_NEXT finds the next definition after this module in lookup order, which is the one
        // these replacements stand in front of.
        function = version != nullptr ? dlvsym (RTLD_NEXT, name, version) : dlsym (RTLD_NEXT, name);
        cache.store (function, std::memory_order_release);
    }

    return reinterpret_cast<Function> (function);
}
} // namespace

namespace audioThreadCalls
{
const char* nameOf (Call call)
{
    // Values out of range, numCalls among them, give an empty string instead of reading past the
    // table.
    return call >= 0 && call < numCalls ? names[call] : "";
}

std::size_t Counts::allocations() const
{
    std::size_t sum = 0;

    // Sums the block malloc_ through new_, the same range that isAllocation uses.
    for (int call = malloc_; call <= new_; ++call)
        sum += calls[(size_t) call];

    return sum;
}

std::size_t Counts::frees() const
{
    return calls[free_] + calls[delete_];
}

std::size_t Counts::blocking() const
{
    // Everything that is neither an allocation nor a free. frameworkLocks and frameworkUnlocks are
    // kept outside calls, so neither this nor total() includes them.
    return total() - allocations() - frees();
}

std::size_t Counts::total() const
{
    std::size_t sum = 0;

    for (const auto n : calls)
        sum += n;

    return sum;
}

std::string Counts::describe() const
{
    std::string text;

    // Lists the calls in enum order and skips zero counts. For example, two mallocs and one mutex
    // lock give "malloc 2, pthread_mutex_lock 1".
    for (int call = 0; call < numCalls; ++call)
        if (calls[(size_t) call] > 0)
            text += (text.empty() ? "" : ", ") + std::string (names[call]) + " " + std::to_string (calls[(size_t) call]);

    return text;
}

Counts& Counts::operator+= (const Counts& other)
{
    // This side's first call is kept when it has one, so adding Counts in time order keeps the
    // earliest call.
    if (first == nullptr)
    {
        first = other.first;
        firstSize = other.firstSize;
    }

    // Tested before the counters are added, so other's value is taken only when this side had no
    // allocation yet. For example, an empty Counts plus one with three allocations, the first of
    // 64 bytes, gives 64.
    if (allocations() == 0)
        firstAllocationSize = other.firstAllocationSize;

    for (size_t call = 0; call < calls.size(); ++call)
        calls[call] += other.calls[call];

    allocatedBytes += other.allocatedBytes;
    largestAllocation = std::max (largestAllocation, other.largestAllocation);
    frameworkLocks += other.frameworkLocks;
    frameworkUnlocks += other.frameworkUnlocks;
    timedOutWaits += other.timedOutWaits;
    return *this;
}

void start (Policy countingPolicy)
{
    // Counts holds only an array, numbers and a pointer, so this reset allocates nothing.
    counted = Counts {};
    policy = countingPolicy;
    counting = true;
}

Counts stop()
{
    // Counting stops before the copy is made, so nothing done while returning is added. The caller
    // gets a copy, and the thread's tally stays as it is until the next start().
    counting = false;
    return counted;
}
} // namespace audioThreadCalls

#if ZBQX_CALLS_INTERPOSED
// C linkage gives these definitions the library's symbol names, so the executable's versions are
// found first.
extern "C"
{
// The allocator through its internal names; everything else through the next definition in
// lookup order (dlsym takes its own lock without going through these entries).
void* __libc_malloc (std::size_t) noexcept;
void* __libc_calloc (std::size_t, std::size_t) noexcept;
void* __libc_realloc (void*, std::size_t) noexcept;
void* __libc_memalign (std::size_t, std::size_t) noexcept;
void __libc_free (void*) noexcept;

void* malloc (std::size_t size) noexcept
{
    note (Call::malloc_, size);
    // Forwarding to __libc_malloc instead of malloc avoids calling back into this replacement and
    // needs no symbol lookup.
    return __libc_malloc (size);
}

void* calloc (std::size_t count, std::size_t size) noexcept
{
    // The product is counted as the allocated bytes. For example, calloc(4, 16) adds 64 to
    // allocatedBytes.
    note (Call::calloc_, count * size);
    return __libc_calloc (count, size);
}

void* realloc (void* block, std::size_t size) noexcept
{
    // The new size is counted as allocated bytes even when block is null or the block shrinks.
    note (Call::realloc_, size);
    return __libc_realloc (block, size);
}

void* memalign (std::size_t alignment, std::size_t size) noexcept
{
    note (Call::memalign_, size);
    return __libc_memalign (alignment, size);
}

void* aligned_alloc (std::size_t alignment, std::size_t size) noexcept
{
    note (Call::alignedAlloc, size);
    return __libc_memalign (alignment, size);
}

void* valloc (std::size_t size) noexcept
{
    note (Call::valloc_, size);
    // valloc is served as memalign at the system page size.
    return __libc_memalign ((std::size_t) sysconf (_SC_PAGESIZE), size);
}

int posix_memalign (void** result, std::size_t alignment, std::size_t size) noexcept
{
    // Alignments that are smaller than a pointer or not a power of two are rejected before
    // counting. For example, 24 & 23 is 16, which is nonzero, so the result is EINVAL.
    if (alignment < sizeof (void*) || (alignment & (alignment - 1)) != 0)
        return EINVAL;

    note (Call::posixMemalign, size);
    void* block = __libc_memalign (alignment, size);

    // On failure *result is left untouched, and the error is returned rather than set in errno.
    if (block == nullptr)
        return ENOMEM;

    *result = block;
    return 0;
}

void free (void* block) noexcept
{
    // free(nullptr) does nothing, so it is not counted, but it is still passed on.
    if (block != nullptr)
        note (Call::free_);

    __libc_free (block);
}

// Gives each replaced function its own static cache, so the lookup happens once per function, and
// yields the real function pointer for the caller's argument list to call. The GNU ##__VA_ARGS__
// drops the comma when no version is given.
#define ZBQX_FORWARD(type, name, ...)                                                   \
    static std::atomic<void*> cache { nullptr };                                        \
    return real<type> (cache, name, ##__VA_ARGS__)

int pthread_mutex_trylock (pthread_mutex_t* mutex) noexcept
{
    note (Call::mutexTrylock);
    ZBQX_FORWARD (int (*) (pthread_mutex_t*), "pthread_mutex_trylock") (mutex);
}

int pthread_mutex_lock (pthread_mutex_t* mutex) noexcept
{
    static std::atomic<void*> cache { nullptr };
    // The real lock is looked up first because both paths below may need it.
    const auto lock = real<int (*) (pthread_mutex_t*)> (cache, "pthread_mutex_lock");

    if (counting && isObjectsFrameworkMutex (mutex))
    {
        static std::atomic<void*> tryCache { nullptr };

        // Taken at once, or held by this thread already: no wait.
        if (real<int (*) (pthread_mutex_t*)> (tryCache, "pthread_mutex_trylock") (mutex) == 0)
        {
            ++counted.frameworkLocks;
            return 0;
        }
    }

    // Reached when the policy does not apply or the trylock failed. The call is counted as a lock
    // and then actually locks, waiting if it has to.
    note (Call::mutexLock);
    return lock (mutex);
}

int pthread_mutex_timedlock (pthread_mutex_t* mutex, const struct timespec* until) noexcept
{
    note (Call::mutexTimedlock);
    ZBQX_FORWARD (int (*) (pthread_mutex_t*, const struct timespec*), "pthread_mutex_timedlock") (mutex, until);
}

int pthread_mutex_unlock (pthread_mutex_t* mutex) noexcept
{
    // Every unlock of a matching mutex goes to frameworkUnlocks, including one whose lock was
    // counted as a waiting lock because its trylock failed.
    if (counting && isObjectsFrameworkMutex (mutex))
        ++counted.frameworkUnlocks;
    else
        note (Call::mutexUnlock);

    ZBQX_FORWARD (int (*) (pthread_mutex_t*), "pthread_mutex_unlock") (mutex);
}

int pthread_rwlock_rdlock (pthread_rwlock_t* lock) noexcept
{
    note (Call::rwlockRead);
    ZBQX_FORWARD (int (*) (pthread_rwlock_t*), "pthread_rwlock_rdlock") (lock);
}

int pthread_rwlock_wrlock (pthread_rwlock_t* lock) noexcept
{
    note (Call::rwlockWrite);
    ZBQX_FORWARD (int (*) (pthread_rwlock_t*), "pthread_rwlock_wrlock") (lock);
}

int pthread_rwlock_tryrdlock (pthread_rwlock_t* lock) noexcept
{
    note (Call::rwlockTryRead);
    ZBQX_FORWARD (int (*) (pthread_rwlock_t*), "pthread_rwlock_tryrdlock") (lock);
}

int pthread_rwlock_trywrlock (pthread_rwlock_t* lock) noexcept
{
    note (Call::rwlockTryWrite);
    ZBQX_FORWARD (int (*) (pthread_rwlock_t*), "pthread_rwlock_trywrlock") (lock);
}

int pthread_rwlock_unlock (pthread_rwlock_t* lock) noexcept
{
    note (Call::rwlockUnlock);
    ZBQX_FORWARD (int (*) (pthread_rwlock_t*), "pthread_rwlock_unlock") (lock);
}

int pthread_spin_lock (pthread_spinlock_t* lock) noexcept
{
    note (Call::spinLock);
    ZBQX_FORWARD (int (*) (pthread_spinlock_t*), "pthread_spin_lock") (lock);
}

int pthread_cond_wait (pthread_cond_t* condition, pthread_mutex_t* mutex)
{
    note (Call::condWait);
    ZBQX_FORWARD (int (*) (pthread_cond_t*, pthread_mutex_t*), "pthread_cond_wait", "GLIBC_2.3.2") (condition, mutex);
}

int pthread_cond_timedwait (pthread_cond_t* condition, pthread_mutex_t* mutex, const struct timespec* until)
{
    note (Call::condTimedwait);
    static std::atomic<void*> cache { nullptr };
    // The result goes through noteTimeOut after the wait returns, so a time-out is tallied on top
    // of the call itself.
    return noteTimeOut (real<int (*) (pthread_cond_t*, pthread_mutex_t*, const struct timespec*)> (
        cache, "pthread_cond_timedwait", "GLIBC_2.3.2") (condition, mutex, until));
}

// What std::condition_variable's timed waits use.
int pthread_cond_clockwait (pthread_cond_t* condition, pthread_mutex_t* mutex, clockid_t clock, const struct timespec* until)
{
    note (Call::condClockwait);
    static std::atomic<void*> cache { nullptr };
    return noteTimeOut (real<int (*) (pthread_cond_t*, pthread_mutex_t*, clockid_t, const struct timespec*)> (
        cache, "pthread_cond_clockwait") (condition, mutex, clock, until));
}

int pthread_cond_signal (pthread_cond_t* condition) noexcept
{
    note (Call::condSignal);
    ZBQX_FORWARD (int (*) (pthread_cond_t*), "pthread_cond_signal", "GLIBC_2.3.2") (condition);
}

int pthread_cond_broadcast (pthread_cond_t* condition) noexcept
{
    note (Call::condBroadcast);
    ZBQX_FORWARD (int (*) (pthread_cond_t*), "pthread_cond_broadcast", "GLIBC_2.3.2") (condition);
}

int sem_wait (sem_t* semaphore)
{
    note (Call::semWait);
    ZBQX_FORWARD (int (*) (sem_t*), "sem_wait") (semaphore);
}

int sem_timedwait (sem_t* semaphore, const struct timespec* until)
{
    note (Call::semTimedwait);
    ZBQX_FORWARD (int (*) (sem_t*, const struct timespec*), "sem_timedwait") (semaphore, until);
}

int sem_trywait (sem_t* semaphore) noexcept
{
    note (Call::semTrywait);
    ZBQX_FORWARD (int (*) (sem_t*), "sem_trywait") (semaphore);
}

int sem_post (sem_t* semaphore) noexcept
{
    note (Call::semPost);
    ZBQX_FORWARD (int (*) (sem_t*), "sem_post") (semaphore);
}

int pthread_create (pthread_t* thread, const pthread_attr_t* attributes, void* (*routine) (void*), void* argument) noexcept
{
    note (Call::threadCreate);
    ZBQX_FORWARD (int (*) (pthread_t*, const pthread_attr_t*, void* (*) (void*), void*), "pthread_create")
        (thread, attributes, routine, argument);
}

int pthread_join (pthread_t thread, void** result)
{
    note (Call::threadJoin);
    ZBQX_FORWARD (int (*) (pthread_t, void**), "pthread_join") (thread, result);
}

int nanosleep (const struct timespec* duration, struct timespec* remaining)
{
    note (Call::nanosleep_);
    ZBQX_FORWARD (int (*) (const struct timespec*, struct timespec*), "nanosleep") (duration, remaining);
}

int clock_nanosleep (clockid_t clock, int flags, const struct timespec* duration, struct timespec* remaining)
{
    note (Call::clockNanosleep);
    ZBQX_FORWARD (int (*) (clockid_t, int, const struct timespec*, struct timespec*), "clock_nanosleep")
        (clock, flags, duration, remaining);
}

int usleep (useconds_t duration)
{
    note (Call::usleep_);
    ZBQX_FORWARD (int (*) (useconds_t), "usleep") (duration);
}

unsigned int sleep (unsigned int seconds)
{
    note (Call::sleep_);
    ZBQX_FORWARD (unsigned int (*) (unsigned int), "sleep") (seconds);
}

int sched_yield() noexcept
{
    note (Call::schedYield);
    ZBQX_FORWARD (int (*)(), "sched_yield") ();
}

// A futex or any other call made without its C library wrapper.
long syscall (long number, ...) noexcept
{
    va_list args;
    va_start (args, number);
    // A variadic argument list cannot be passed on as it stands, so six long arguments are read
    // and all are handed to the real syscall.
    long a[6];

    for (auto& arg : a)
        arg = va_arg (args, long);

    va_end (args);
    // The futex number counts as futexSyscall, and every other number as otherSyscall.
    note (number == SYS_futex ? Call::futexSyscall : Call::otherSyscall);
    ZBQX_FORWARD (long (*) (long, ...), "syscall") (number, a[0], a[1], a[2], a[3], a[4], a[5]);
}

ssize_t read (int file, void* buffer, size_t size)
{
    note (Call::read_);
    ZBQX_FORWARD (ssize_t (*) (int, void*, size_t), "read") (file, buffer, size);
}

ssize_t write (int file, const void* buffer, size_t size)
{
    note (Call::write_);
    ZBQX_FORWARD (ssize_t (*) (int, const void*, size_t), "write") (file, buffer, size);
}

int poll (struct pollfd* files, nfds_t count, int timeout)
{
    note (Call::poll_);
    ZBQX_FORWARD (int (*) (struct pollfd*, nfds_t, int), "poll") (files, count, timeout);
}

int select (int count, fd_set* reading, fd_set* writing, fd_set* failing, struct timeval* timeout)
{
    note (Call::select_);
    ZBQX_FORWARD (int (*) (int, fd_set*, fd_set*, fd_set*, struct timeval*), "select")
        (count, reading, writing, failing, timeout);
}
}

// The mode an open call passes only when it creates a file; read in the variadic function's own
// frame, as va_start must be.
#define ZBQX_OPEN_MODE(flags)                                                          \
    mode_t mode = 0;                                                                   \
    if (((flags) & (O_CREAT | O_TMPFILE)) != 0)                                        \
    {                                                                                  \
        va_list args;                                                                  \
        va_start (args, flags);                                                        \
        mode = (mode_t) va_arg (args, int);                                            \
        va_end (args);                                                                 \
    }                                                                                  \
    static_assert (true)

// The file and memory-mapping calls; the C library's own internal uses (malloc's mappings
// among them) do not come through here.
extern "C"
{
int open (const char* path, int flags, ...)
{
    // A mode is passed only with O_CREAT or O_TMPFILE, so only then is it read; otherwise 0 is
    // forwarded. The macro ends in static_assert (true) so that its use takes a semicolon like a
    // statement.
    ZBQX_OPEN_MODE (flags);
    note (Call::open_);
    ZBQX_FORWARD (int (*) (const char*, int, ...), "open") (path, flags, mode);
}

int open64 (const char* path, int flags, ...)
{
    ZBQX_OPEN_MODE (flags);
    // open64 and openat are counted under the same open_ entry as open.
    note (Call::open_);
    ZBQX_FORWARD (int (*) (const char*, int, ...), "open64") (path, flags, mode);
}

int openat (int folder, const char* path, int flags, ...)
{
    ZBQX_OPEN_MODE (flags);
    note (Call::open_);
    ZBQX_FORWARD (int (*) (int, const char*, int, ...), "openat") (folder, path, flags, mode);
}

int close (int file)
{
    note (Call::close_);
    ZBQX_FORWARD (int (*) (int), "close") (file);
}

int ioctl (int file, unsigned long request, ...) noexcept
{
    va_list args;
    va_start (args, request);
    // The optional third argument is read as one pointer-sized value and always handed on.
    void* argument = va_arg (args, void*);
    va_end (args);
    note (Call::ioctl_);
    ZBQX_FORWARD (int (*) (int, unsigned long, ...), "ioctl") (file, request, argument);
}

void* mmap (void* address, size_t length, int protection, int flags, int file, off_t offset) noexcept
{
    note (Call::mmap_);
    ZBQX_FORWARD (void* (*) (void*, size_t, int, int, int, off_t), "mmap") (address, length, protection, flags, file, offset);
}

void* mmap64 (void* address, size_t length, int protection, int flags, int file, off64_t offset) noexcept
{
    // mmap64 counts under the same mmap_ entry as mmap.
    note (Call::mmap_);
    ZBQX_FORWARD (void* (*) (void*, size_t, int, int, int, off64_t), "mmap64") (address, length, protection, flags, file, offset);
}

int munmap (void* address, size_t length) noexcept
{
    note (Call::munmap_);
    ZBQX_FORWARD (int (*) (void*, size_t), "munmap") (address, length);
}
}

// The C++ runtime's allocation functions, counted apart from malloc. The forms not replaced
// here allocate through malloc and are counted there.
void* operator new (std::size_t size)
{
    // This allocates through __libc_malloc directly, so it counts as new_ and not also as malloc_.
    // The recorded size is the one requested, so new of 0 bytes records 0 even though a 1-byte
    // block is taken to return a distinct non-null pointer.
    note (Call::new_, size);

    if (void* block = __libc_malloc (size == 0 ? 1 : size))
        return block;

    throw std::bad_alloc();
}

void* operator new[] (std::size_t size)
{
    // Array allocations reach the replaced operator new, so they are counted as new_ as well.
    return operator new (size);
}

void operator delete (void* block) noexcept
{
    // Deleting null is not counted, but it is still passed to the C library's free.
    if (block != nullptr)
        note (Call::delete_);

    __libc_free (block);
}

void operator delete[] (void* block) noexcept
{
    operator delete (block);
}

// The sized forms drop the size and call the unsized ones, so each delete counts once.
void operator delete (void* block, std::size_t) noexcept
{
    operator delete (block);
}

void operator delete[] (void* block, std::size_t) noexcept
{
    operator delete[] (block);
}
#endif
