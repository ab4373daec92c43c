/*
 * Each wrapper asks Fails whether to refuse the call, otherwise goes to glibc, then hands the
 * outcome to CountBlock and Record. Watching and recording are independent switches over shared
 * globals, and StopRecording needs a StartRecording before it, since it takes over the containers
 * made there.
 */
#include "harness/AllocationHooks.h"

#include <atomic>
#include <unordered_map>

extern "C" {
// glibc's own entry points; calling malloc from inside the wrapper would recurse without end.
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void __libc_free(void* block);
}

namespace {

std::atomic<unsigned long long> sAllocations{0};

bool sWatching = false;
long sFailAt = 0;
long sWatched = 0;
long sLiveBlocks = 0;

// The recording's own containers allocate too; the flag keeps those calls,
// made while a call is being recorded, out of the log.
thread_local bool sInside = false;
bool sRecording = false;
// Held by pointer, so no constructor or destructor of theirs runs at program start or exit, when
// allocations also happen.
std::vector<allocation_hooks::Call>* sCalls = nullptr;
std::unordered_map<void*, int>* sBlocks = nullptr;
int sNextBlock = 0;

// Counts an allocation about to be made; true when it is the one to fail.
bool Fails()
{
    sAllocations.fetch_add(1, std::memory_order_relaxed);
    // Counting comes before comparing, so a sFailAt of 3 fails the third call alone, and 0 never
    // matches.
    return sWatching && ++sWatched == sFailAt;
}

void CountBlock(bool allocated, long change)
{
    // Freeing a block that was allocated before watching began also subtracts, so the count can go
    // below 0.
    if (sWatching && allocated)
        sLiveBlocks += change;
}

int BlockOf(void* pointer)
{
    // -1 marks a block allocated before recording started.
    auto found = sBlocks->find(pointer);
    return found == sBlocks->end() ? -1 : found->second;
}

void Record(allocation_hooks::Call::Kind kind, size_t size, void* result, void* old)
{
    if (!sRecording || sInside)
        return;
    sInside = true;
    const int oldBlock = old != nullptr ? BlockOf(old) : -1;
    int block = oldBlock;
    if (kind == allocation_hooks::Call::Free) {
        // Forgotten at once, so that a later block at the same address gets a new number.
        sBlocks->erase(old);
    } else if (result != nullptr) {
        if (old != nullptr)
            sBlocks->erase(old);
        // A resized block keeps its number even if it moves: block 0 stays 0 at its new address.
        // One not known yet takes the next number. After a failed realloc the old entry stays.
        block = oldBlock >= 0 ? oldBlock : sNextBlock++;
        (*sBlocks)[result] = block;
    }
    sCalls->push_back({kind, size, block, oldBlock});
    sInside = false;
}

} // namespace

namespace allocation_hooks {

unsigned long long Allocations()
{
    return sAllocations.load(std::memory_order_relaxed);
}

void StartWatching(long failAt)
{
    sFailAt = failAt;
    sWatched = 0;
    sLiveBlocks = 0;
    sWatching = true;
}

void StopWatching()
{
    sWatching = false;
}

long WatchedAllocations()
{
    return sWatched;
}

long LiveBlocks()
{
    return sLiveBlocks;
}

void StartRecording()
{
    sInside = true;
    sCalls = new std::vector<Call>();
    sBlocks = new std::unordered_map<void*, int>();
    sCalls->reserve(1 << 16);
    sNextBlock = 0;
    sInside = false;
    sRecording = true;
}

std::vector<Call> StopRecording()
{
    sRecording = false;
    sInside = true;
    std::vector<Call> calls = std::move(*sCalls);
    delete sCalls;
    delete sBlocks;
    sInside = false;
    return calls;
}

} // namespace allocation_hooks

extern "C" void* malloc(size_t size)
{
    void* block = Fails() ? nullptr : __libc_malloc(size);
    CountBlock(block != nullptr, 1);
    Record(allocation_hooks::Call::Malloc, size, block, nullptr);
    return block;
}

extern "C" void* calloc(size_t count, size_t size)
{
    void* block = Fails() ? nullptr : __libc_calloc(count, size);
    CountBlock(block != nullptr, 1);
    Record(allocation_hooks::Call::Malloc, count * size, block, nullptr);
    return block;
}

extern "C" void* realloc(void* old, size_t size)
{
    void* block = Fails() ? nullptr : __libc_realloc(old, size);
    // Resizing a live block leaves the count as it was; only realloc of null adds one.
    CountBlock(block != nullptr && old == nullptr, 1);
    Record(allocation_hooks::Call::Realloc, size, block, old);
    return block;
}

extern "C" void free(void* block)
{
    CountBlock(block != nullptr, -1);
    // Logged before the release, while the address still belongs to this block.
    if (block != nullptr)
        Record(allocation_hooks::Call::Free, 0, nullptr, block);
    __libc_free(block);
}
