/*
 * Stands in for a machine whose memory runs out at one moment: preloaded
 * into the command (LD_PRELOAD), it counts the calls of malloc, calloc and
 * realloc made from main on, and makes one return null with ENOMEM. Counting
 * starts with main so that the start-up of the C and C++ runtimes, which no
 * program can answer for, is left alone. Set in the environment:
 *
 *   SPINDREL_FAIL_ALLOCATION=N    the Nth call fails
 *   SPINDREL_FAIL_STACK=KEY       the first call made from the call stack
 *                                 KEY (see SPINDREL_ALLOCATION_STACKS) fails;
 *                                 with SPINDREL_FAIL_ARMED_BY_SIGNAL set, only
 *                                 one after the first SIGUSR1
 *   SPINDREL_STOP_AT_ALLOCATION=N the process stops itself (SIGSTOP) at the
 *                                 Nth call, for a test to act at that moment
 *   SPINDREL_COUNT_ALLOCATIONS=FILE  the count is written there when main
 *                                 returns
 *   SPINDREL_ALLOCATION_STACKS=FILE  a line for each call, its call stack's
 *                                 key in hexadecimal; each SIGUSR1 writes a
 *                                 line "mark" there
 *
 *   SPINDREL_FAILED_STACK_FILE=FILE  the call stack of the call made to
 *                                 fail is written there, symbol by symbol
 *   SPINDREL_FAIL_STATIC=1        before main, every call that the
 *                                 program's own code makes fails: its
 *                                 static objects' constructors, which no
 *                                 handler of the program can answer for
 *
 * A call stack's key is a hash of its return addresses, each as its offset
 * in its module and that module's name, so that it is the same from run to
 * run whatever the addresses the modules load at; from the innermost out to
 * the first frame in the program itself: where the program asked, the
 * libraries' frames between included.
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <stdbool.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#include <unwind.h>

extern void* __libc_malloc(size_t size);
extern void* __libc_calloc(size_t count, size_t size);
extern void* __libc_realloc(void* block, size_t size);

static bool counting;
static __thread bool inside; /* a call made by this file itself */
static unsigned long calls;
static unsigned long failAt;
static unsigned long stopAt;
static uint64_t failStack;
static volatile sig_atomic_t armed = 1;
static int stacksFd = -1;
static const void* programBase;

static uint64_t Mix(uint64_t hash, uint64_t value)
{
    hash ^= value + 0x9e3779b97f4a7c15ull + (hash << 6) + (hash >> 2);
    return hash;
}

/* A return address's share of a key, and whether it is in the program:
 * dladdr is slow, and a program's allocations come from few places, so each
 * thread keeps what it found for the addresses it met last. */
struct FrameFact
{
    const void* address;
    uint64_t hash;
    bool inProgram;
};
#define FRAME_FACTS 4096
static __thread struct FrameFact frameFacts[FRAME_FACTS];

static struct FrameFact FactOf(void* address)
{
    struct FrameFact* kept = &frameFacts[((uintptr_t)address >> 2) % FRAME_FACTS];
    if (kept->address == address)
        return *kept;
    struct FrameFact fact = {address, (uint64_t)(uintptr_t)address, false};
    Dl_info where;
    if (dladdr(address, &where) != 0 && where.dli_fname != NULL) {
        fact.hash = 1469598103934665603ull;
        for (const char* c = where.dli_fname; *c != '\0'; c++)
            fact.hash = Mix(fact.hash, (unsigned char)*c);
        fact.hash = Mix(fact.hash, (uint64_t)((char*)address - (char*)where.dli_fbase));
        fact.inProgram = where.dli_fbase == programBase;
    }
    *kept = fact;
    return fact;
}

/* A key as the unwinder walks out, frame by frame. */
struct KeyWalk
{
    int skip; /* frames of this file's still to pass */
    uint64_t key;
};

static _Unwind_Reason_Code AddFrame(struct _Unwind_Context* context, void* walk)
{
    struct KeyWalk* at = walk;
    if (at->skip > 0) {
        at->skip--;
        return _URC_NO_REASON;
    }
    const struct FrameFact fact = FactOf((void*)_Unwind_GetIP(context));
    at->key = Mix(at->key, fact.hash);
    /* Out to the program's first frame, and no further: unwinding the
     * whole stack at each call is most of what a sweep costs. */
    return fact.inProgram ? _URC_END_OF_STACK : _URC_NO_REASON;
}

static uint64_t StackKey(void)
{
    /* The first two frames are this file's. */
    struct KeyWalk walk = {2, 1469598103934665603ull};
    _Unwind_Backtrace(AddFrame, &walk);
    return walk.key;
}

static void WriteFailedStack(void)
{
    const char* path = getenv("SPINDREL_FAILED_STACK_FILE");
    if (path == NULL)
        return;
    void* frames[48];
    const int depth = backtrace(frames, 48);
    const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) {
        backtrace_symbols_fd(frames, depth, fd);
        close(fd);
    }
}

static void WriteStack(uint64_t key)
{
    char line[24];
    const int length = snprintf(line, sizeof line, "%016llx\n", (unsigned long long)key);
    if (write(stacksFd, line, (size_t)length) != length)
        abort();
}

static bool failStatic;

/* Whether a frame of the call stack is in the program. */
static _Unwind_Reason_Code FindProgram(struct _Unwind_Context* context, void* found)
{
    if (!FactOf((void*)_Unwind_GetIP(context)).inProgram)
        return _URC_NO_REASON;
    *(bool*)found = true;
    return _URC_END_OF_STACK;
}

static bool FailsBeforeMain(void)
{
    if (!failStatic || inside)
        return false;
    inside = true;
    bool found = false;
    _Unwind_Backtrace(FindProgram, &found);
    inside = false;
    if (found)
        errno = ENOMEM;
    return found;
}

static bool Fails(void)
{
    if (!counting)
        return FailsBeforeMain();
    if (inside)
        return false;
    inside = true;
    calls++;
    bool fails = calls == failAt;
    if (stacksFd >= 0 || failStack != 0) {
        const uint64_t key = StackKey();
        if (stacksFd >= 0)
            WriteStack(key);
        if (armed && key == failStack) {
            fails = true;
            failStack = 0; /* once */
        }
    }
    if (fails)
        WriteFailedStack();
    if (calls == stopAt)
        raise(SIGSTOP);
    inside = false;
    if (fails)
        errno = ENOMEM;
    return fails;
}

void* malloc(size_t size)
{
    return Fails() ? NULL : __libc_malloc(size);
}

void* calloc(size_t count, size_t size)
{
    return Fails() ? NULL : __libc_calloc(count, size);
}

void* realloc(void* block, size_t size)
{
    return Fails() ? NULL : __libc_realloc(block, size);
}

static void OnMark(int signal)
{
    (void)signal;
    armed = 1;
    if (stacksFd >= 0 && write(stacksFd, "mark\n", 5) != 5)
        abort();
}

typedef int (*Main)(int, char**, char**);
static Main realMain;

static void WriteCount(void)
{
    const char* path = getenv("SPINDREL_COUNT_ALLOCATIONS");
    if (path == NULL)
        return;
    char text[32];
    const int length = snprintf(text, sizeof text, "%lu\n", calls);
    const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd >= 0) {
        if (write(fd, text, (size_t)length) != length)
            abort();
        close(fd);
    }
}

static unsigned long Number(const char* name, int base)
{
    const char* text = getenv(name);
    return text != NULL ? strtoul(text, NULL, base) : 0;
}

static int CountingMain(int argc, char** argv, char** environment)
{
    Dl_info program;
    void* mainAddress;
    memcpy(&mainAddress, &realMain, sizeof mainAddress);
    if (dladdr(mainAddress, &program) != 0)
        programBase = program.dli_fbase;
    failAt = Number("SPINDREL_FAIL_ALLOCATION", 10);
    stopAt = Number("SPINDREL_STOP_AT_ALLOCATION", 10);
    const char* stack = getenv("SPINDREL_FAIL_STACK");
    failStack = stack != NULL ? strtoull(stack, NULL, 16) : 0;
    const char* stacks = getenv("SPINDREL_ALLOCATION_STACKS");
    if (stacks != NULL)
        stacksFd = open(stacks, O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0600);
    if (getenv("SPINDREL_FAIL_ARMED_BY_SIGNAL") != NULL)
        armed = 0;
    if (stacksFd >= 0 || failStack != 0) {
        /* The unwinder loads on its first use: not in the middle of a call. */
        void* frames[4];
        backtrace(frames, 4);
        struct sigaction mark;
        memset(&mark, 0, sizeof mark);
        mark.sa_handler = OnMark;
        mark.sa_flags = SA_RESTART;
        sigaction(SIGUSR1, &mark, NULL);
    }
    failStatic = false;
    counting = true;
    const int status = realMain(argc, argv, environment);
    counting = false;
    WriteCount();
    return status;
}

typedef int (*StartMain)(Main, int, char**, void (*)(void), void (*)(void), void (*)(void), void*);

int __libc_start_main(Main main, int argc, char** argv, void (*init)(void), void (*fini)(void),
                      void (*rtldFini)(void), void* stackEnd)
{
    realMain = main;
    if (getenv("SPINDREL_FAIL_STATIC") != NULL) {
        /* The program's constructors run after this, before main. */
        Dl_info program;
        void* mainAddress;
        memcpy(&mainAddress, &realMain, sizeof mainAddress);
        if (dladdr(mainAddress, &program) != 0) {
            programBase = program.dli_fbase;
            failStatic = true;
        }
    }
    StartMain next;
    void* found = dlsym(RTLD_NEXT, "__libc_start_main");
    memcpy(&next, &found, sizeof next); /* ISO C converts no object pointer to a function's */
    return next(CountingMain, argc, argv, init, fini, rtldFini, stackEnd);
}
