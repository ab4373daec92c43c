/*
 * Stands in for a machine whose memory runs out at one moment: preloaded
 * into the command (LD_PRELOAD), it counts the calls of malloc, calloc and
 * realloc made from main on, and makes the Nth return null with ENOMEM
 * (SPINDREL_FAIL_ALLOCATION=N). SPINDREL_COUNT_ALLOCATIONS=FILE has the
 * count written there when main returns. Counting starts with main so that
 * the start-up of the C and C++ runtimes, which no program can answer for,
 * is left alone.
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdbool.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

extern void* __libc_malloc(size_t size);
extern void* __libc_calloc(size_t count, size_t size);
extern void* __libc_realloc(void* block, size_t size);

static bool counting;
static unsigned long calls;
static unsigned long failAt;

static bool Fails(void)
{
    if (!counting)
        return false;
    calls++;
    if (calls != failAt)
        return false;
    errno = ENOMEM;
    return true;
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

static int CountingMain(int argc, char** argv, char** environment)
{
    const char* failing = getenv("SPINDREL_FAIL_ALLOCATION");
    failAt = failing != NULL ? strtoul(failing, NULL, 10) : 0;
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
    StartMain next;
    void* found = dlsym(RTLD_NEXT, "__libc_start_main");
    memcpy(&next, &found, sizeof next); /* ISO C converts no object pointer to a function's */
    return next(CountingMain, argc, argv, init, fini, rtldFini, stackEnd);
}
