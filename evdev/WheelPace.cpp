#include "evdev/WheelPace.h"

#include <algorithm>

double WheelPace::Add(Microseconds time, int64_t units)
{
    const int direction = units > 0 ? 1 : -1;
    if (fCount > 0) {
        const Frame& last = fFrames[(fNext + kPaceFrames - 1) % kPaceFrames];
        if (direction != fDirection || Elapsed(last.time, time) > kRestingGap)
            fCount = 0;
    }
    fDirection = direction;
    fFrames[fNext] = {time, units > 0 ? units : -units};
    fNext = (fNext + 1) % kPaceFrames;
    fCount = std::min(fCount + 1, kPaceFrames);
    // Oldest first: the first frame's units moved the wheel before the
    // first gap began.
    const size_t first = (fNext + kPaceFrames - fCount) % kPaceFrames;
    double moved = 0;
    Microseconds gaps = 0;
    for (size_t i = 1; i < fCount; i++) {
        const Frame& before = fFrames[(first + i - 1) % kPaceFrames];
        const Frame& frame = fFrames[(first + i) % kPaceFrames];
        moved += static_cast<double>(frame.units);
        // A stamp earlier than the one before it (a stream put together by
        // hand) counts as no time.
        gaps += std::clamp<Microseconds>(Elapsed(before.time, frame.time), 0, kLongestGap);
    }
    if (gaps == 0)
        return 0;
    return moved / 120.0 / (static_cast<double>(gaps) / 1e6);
}
