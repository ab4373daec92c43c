// The fuzzers' bytes as a file: an in-memory file reached by path, so that
// loads run their open, status, read and close as for a file on disk.
#ifndef SPINDREL_FUZZ_MEMORY_FILE_H
#define SPINDREL_FUZZ_MEMORY_FILE_H

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

inline void Check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

// Holds data from now on; returns the path that reaches it.
inline std::string WriteMemoryFile(const uint8_t* data, size_t size)
{
    static const int fd = memfd_create("spindrel-fuzz", MFD_CLOEXEC);
    Check(fd >= 0, "memfd_create");
    Check(ftruncate(fd, 0) == 0, "ftruncate");
    Check(pwrite(fd, data, size, 0) == static_cast<ssize_t>(size), "pwrite");
    return "/proc/self/fd/" + std::to_string(fd);
}

#endif // SPINDREL_FUZZ_MEMORY_FILE_H
