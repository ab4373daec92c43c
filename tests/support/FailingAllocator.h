// The allocation hooks of a test build: they count the settings library's
// allocations and blocks, and can make one chosen allocation fail.
#ifndef SPINDREL_TEST_FAILING_ALLOCATOR_H
#define SPINDREL_TEST_FAILING_ALLOCATOR_H

namespace failing_allocator {

// From now on, the nth allocation (malloc or realloc, counting from 1) fails;
// 0 fails none. Resets the allocation count.
void FailAllocation(long n);

// Allocations attempted since the last FailAllocation.
long Allocations();

// Blocks allocated and not yet freed, across all calls.
long LiveBlocks();

} // namespace failing_allocator

#endif // SPINDREL_TEST_FAILING_ALLOCATOR_H
