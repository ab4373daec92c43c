// What both Linux routes ask of the system beside the events: the clock,
// an event's stamp on it, and a write of every byte.
#ifndef SPINDREL_SYSTEM_H
#define SPINDREL_SYSTEM_H

#include <linux/input.h>

#include <cstddef>
#include <cstdint>

// Times in microseconds: CLOCK_MONOTONIC's for when events were read, and an
// event's own stamp, saturated where 64 bits of microseconds do not hold it.
using Microseconds = int64_t;
Microseconds MonotonicNow();
Microseconds EventTime(const input_event& event);

// to - from, and time + span, saturated: a stream's stamps are any 64 bits.
inline Microseconds Elapsed(Microseconds from, Microseconds to)
{
    Microseconds span = 0;
    if (__builtin_sub_overflow(to, from, &span))
        return to < from ? INT64_MIN : INT64_MAX;
    return span;
}
inline Microseconds Later(Microseconds time, Microseconds span)
{
    Microseconds later = 0;
    if (__builtin_add_overflow(time, span, &later))
        return span < 0 ? INT64_MIN : INT64_MAX;
    return later;
}

// Writes size bytes to fd, however many writes it takes. Returns 0, or the
// errno of the write that failed (EIO for a write that wrote nothing).
int WriteAll(int fd, const void* bytes, size_t size);

#endif // SPINDREL_SYSTEM_H
