// Every malloc, calloc, realloc and free of the benchmark process, counted,
// and recorded while a recording is open. The process's allocator is replaced
// by thin wrappers around glibc's own, so nothing else changes.
#ifndef SPINDREL_ALLOCATION_LOG_H
#define SPINDREL_ALLOCATION_LOG_H

#include <cstddef>
#include <vector>

namespace allocation_log {

// Allocation calls (malloc, calloc, realloc; free is not one) since start.
unsigned long long Allocations();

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

// Records the calls made between the two, with blocks numbered from 0. Only
// one recording at a time, on one thread.
void StartRecording();
std::vector<Call> StopRecording();

} // namespace allocation_log

#endif // SPINDREL_ALLOCATION_LOG_H
