// Writes the benchmarks' evdev streams to files, for whole-process
// measurements (bench/versus):
//
//   spindrel_bench_streams DIR
//
// writes DIR/scrolling and DIR/moving. Exit status 0, 1 when a file could
// not be written, 2 for usage.
#include "bench/EvdevStreams.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: spindrel_bench_streams DIR\n");
        return 2;
    }
    const char* const names[] = {"scrolling", "moving"};
    for (int which = 0; which < 2; which++) {
        const std::string path = std::string(argv[1]) + "/" + names[which];
        std::FILE* file = std::fopen(path.c_str(), "wb");
        const std::vector<input_event>& stream = Stream(which);
        const bool written = file != nullptr && std::fwrite(stream.data(), sizeof stream[0],
                                                            stream.size(), file) == stream.size();
        if (file == nullptr || std::fclose(file) != 0 || !written) {
            std::perror(path.c_str());
            return 1;
        }
    }
    return 0;
}
