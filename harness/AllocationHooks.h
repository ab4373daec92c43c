// The process's allocator, watched: a program that links AllocationHooks.cpp
// has every malloc, calloc, realloc and free go through thin wrappers around
// glibc's own, which count every allocation and, while asked to, fail a
// chosen one, count the blocks left live and record each call. For the
// settings library's allocation tests and the benchmarks. Not for sanitizer
// builds, whose allocator the wrappers would bypass. valgrind sees through
// them when told to leave a program's own malloc in place
// (--soname-synonyms=somalloc=nouserintercepts); otherwise it replaces them.
// Single-threaded: watch and record from one thread at a time.
#ifndef SPINDREL_ALLOCATION_HOOKS_H
#define SPINDREL_ALLOCATION_HOOKS_H

#include <cstddef>
#include <vector>

namespace allocation_hooks {

// Allocation calls (malloc, calloc, realloc; free is not one) since the
// process started, on any thread.
unsigned long long Allocations();

// From now on, counts the allocations and the blocks allocated and not yet
// freed, from 0, and makes the failAt-th allocation (counting from 1) fail
// by returning null; 0 fails none.
void StartWatching(long failAt = 0);
void StopWatching();
// Since StartWatching: allocations attempted, and blocks still live.
long WatchedAllocations();
long LiveBlocks();

struct Call
{
    enum Kind
    {
        Malloc,
        Realloc,
        Free
    } kind;
    size_t size;  // for Malloc and Realloc
    int block;    // the block's number: its order of first allocation
    int oldBlock; // for Realloc: the block it grows, or -1 for realloc(NULL)
};

// Records the calls made between the two, with blocks numbered from 0.
void StartRecording();
std::vector<Call> StopRecording();

} // namespace allocation_hooks

#endif // SPINDREL_ALLOCATION_HOOKS_H
