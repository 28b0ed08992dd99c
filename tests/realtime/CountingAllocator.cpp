#include "CountingAllocator.h"

#include <cerrno>

namespace
{
// Plain thread_locals in the executable need no allocation to reach (static TLS), so the
// allocator itself may use them.
thread_local bool counting = false;
thread_local std::size_t counted = 0;
thread_local std::size_t firstCounted = 0;

inline void note (std::size_t size) noexcept
{
    if (counting)
    {
        if (counted++ == 0)
            firstCounted = size;
    }
}
}

namespace allocationCounter
{
void start()
{
    counted = 0;
    firstCounted = 0;
    counting = true;
}

std::size_t stop()
{
    counting = false;
    return counted;
}

std::size_t firstSize()
{
    return firstCounted;
}
}

#if ZBQX_ALLOCATOR_INTERPOSED
// Defined in the executable, these take the place of the C library's entries for every module
// loaded into the process, and hand the work on to the C library's own allocator.
extern "C"
{
void* __libc_malloc (std::size_t) noexcept;
void* __libc_calloc (std::size_t, std::size_t) noexcept;
void* __libc_realloc (void*, std::size_t) noexcept;
void* __libc_memalign (std::size_t, std::size_t) noexcept;

void* malloc (std::size_t size) noexcept
{
    note (size);
    return __libc_malloc (size);
}

void* calloc (std::size_t count, std::size_t size) noexcept
{
    note (count * size);
    return __libc_calloc (count, size);
}

void* realloc (void* block, std::size_t size) noexcept
{
    note (size);
    return __libc_realloc (block, size);
}

void* memalign (std::size_t alignment, std::size_t size) noexcept
{
    note (size);
    return __libc_memalign (alignment, size);
}

void* aligned_alloc (std::size_t alignment, std::size_t size) noexcept
{
    note (size);
    return __libc_memalign (alignment, size);
}

int posix_memalign (void** result, std::size_t alignment, std::size_t size) noexcept
{
    if (alignment < sizeof (void*) || (alignment & (alignment - 1)) != 0)
        return EINVAL;

    note (size);
    void* block = __libc_memalign (alignment, size);

    if (block == nullptr)
        return ENOMEM;

    *result = block;
    return 0;
}
}
#endif
