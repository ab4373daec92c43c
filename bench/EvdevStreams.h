// The evdev streams the Linux host's benchmarks share: a high-resolution
// mouse scrolling (0), and a mouse moving (1), about 50 MB of records each.
#ifndef SPINDREL_BENCH_EVDEV_STREAMS_H
#define SPINDREL_BENCH_EVDEV_STREAMS_H

#include <linux/input.h>

#include <cstddef>
#include <vector>

constexpr size_t kEvents = 2200000;

const std::vector<input_event>& Stream(int which);
const char* StreamName(int which);

#endif // SPINDREL_BENCH_EVDEV_STREAMS_H
