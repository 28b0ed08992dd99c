// Whether a preparation gives the amp model new work buffers is seen from the allocations it
// makes: the buffers are float arrays of the block size.
#include "ZemplarBrosnaQXAudioProcessor.h"

#include <gtest/gtest.h>
#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
// An allocation is counted only while counting is set and only if it asks for exactly watchedSize
// bytes. Any other allocation of that same size made during preparation counts too, which is why
// the growth checks use at least.
std::atomic<bool> counting { false };
std::atomic<size_t> watchedSize { 0 };
std::atomic<int> watchedAllocations { 0 };

void* allocate (size_t size)
{
    if (counting.load (std::memory_order_relaxed) && size == watchedSize.load (std::memory_order_relaxed))
        watchedAllocations.fetch_add (1, std::memory_order_relaxed);

    // malloc (0) may return null, so zero-size requests ask for one byte and operator new still
    // returns a distinct non-null pointer.
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}

// Returns the number of allocations of watchedBlockSize floats made during one prepareToPlay call
// at preparedSize.
int allocationsOfBlockSize (ZemplarBrosnaQXAudioProcessor& p, int preparedSize, int watchedBlockSize)
{
    watchedSize = (size_t) watchedBlockSize * sizeof (float);
    watchedAllocations = 0;
    counting = true;
    p.prepareToPlay (44100.0, preparedSize);
    counting = false;
    return watchedAllocations.load();
}
} // namespace

// Replacing the global operators routes every allocation in the test program through allocate,
// including the framework's own.
void* operator new (size_t size) { return allocate (size); }
void* operator new[] (size_t size) { return allocate (size); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, size_t) noexcept { std::free (p); }
void operator delete[] (void* p, size_t) noexcept { std::free (p); }

TEST (PreparationAllocation, WorkBuffersGrowOnlyWithTheLargestBlockSize)
{
    ZemplarBrosnaQXAudioProcessor p;
    constexpr int workBuffers = 6; // fade, crossfade and dry pairs

    EXPECT_GE (allocationsOfBlockSize (p, 1024, 1024), workBuffers);
    // A block size no larger than the largest so far must reuse the existing buffers, so not one
    // allocation of that size may happen.
    EXPECT_EQ (allocationsOfBlockSize (p, 512, 512), 0);
    EXPECT_EQ (allocationsOfBlockSize (p, 1024, 1024), 0) << "1024 is not larger than the largest so far";
    EXPECT_GE (allocationsOfBlockSize (p, 3000, 3000), workBuffers);
    EXPECT_EQ (allocationsOfBlockSize (p, 2048, 2048), 0);
}
