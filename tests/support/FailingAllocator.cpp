/*
 * Passes allocations on to the C library while counting them; malloc and realloc share one count
 * of attempts, which decides the one to refuse.
 */
#define SPINDREL_ALLOC_HOOKS_DEFINITION
#include "alloc_hooks.h"

#include "FailingAllocator.h"

#include <cstdlib>

namespace {
long sFailAt = 0;
long sAllocations = 0;
long sLiveBlocks = 0;

// True when the allocation being attempted is the one chosen to fail.
bool FailsNow()
{
    // Counts refused attempts too; the first is 1, so 0 matches none.
    return ++sAllocations == sFailAt;
}
} // namespace

namespace failing_allocator {

void FailAllocation(long n)
{
    sFailAt = n;
    sAllocations = 0;
}

long Allocations()
{
    return sAllocations;
}

long LiveBlocks()
{
    return sLiveBlocks;
}

} // namespace failing_allocator

extern "C" void* hooked_malloc(size_t size)
{
    if (FailsNow())
        return nullptr;
    void* block = std::malloc(size);
    if (block != nullptr)
        sLiveBlocks++;
    return block;
}

extern "C" void* hooked_realloc(void* block, size_t size)
{
    // A refused realloc leaves the old block allocated and counted.
    if (FailsNow())
        return nullptr;
    void* grown = std::realloc(block, size);
    // Resizing an existing block keeps the count; only growing from null adds one.
    if (grown != nullptr && block == nullptr)
        sLiveBlocks++;
    return grown;
}

extern "C" void hooked_free(void* block)
{
    if (block != nullptr)
        sLiveBlocks--;
    std::free(block);
}
