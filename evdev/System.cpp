/*
 * Reads the monotonic clock, turns an event's stamp into microseconds and writes a whole buffer to
 * a descriptor, each on its own, with no shared state.
 */
#include "evdev/System.h"

#include <unistd.h>

#include <cerrno>
#include <ctime>

Microseconds MonotonicNow()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return Microseconds{now.tv_sec} * 1000000 + now.tv_nsec / 1000;
}

Microseconds EventTime(const input_event& event)
{
    const Microseconds seconds = event.input_event_sec;
    Microseconds scaled = 0, time = 0;
    // Too large a product saturates by the sign of the seconds; 2 seconds and 500000 microseconds
    // give 2500000.
    if (__builtin_mul_overflow(seconds, Microseconds{1000000}, &scaled))
        return seconds < 0 ? INT64_MIN : INT64_MAX;
    if (__builtin_add_overflow(scaled, event.input_event_usec, &time))
        return scaled < 0 ? INT64_MIN : INT64_MAX;
    return time;
}

int WriteAll(int fd, const void* data, size_t size)
{
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = write(fd, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return written < 0 ? errno : EIO;
        // After a short write, the next one goes on from here.
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return 0;
}
