// How fast a wheel axis spins, from its frames' own timestamps: over the
// last kPaceFrames frames since a reset, the units of all but the first
// (a high-resolution total, or 120 a notch) over the gaps between them,
// each gap counted at most kLongestGap, so that a slow wheel reads as
// steady rather than as stopped. A reversal, or a gap over kRestingGap,
// resets: that frame is the first again.
#ifndef SPINDREL_WHEEL_PACE_H
#define SPINDREL_WHEEL_PACE_H

#include "evdev/System.h"

#include <cstddef>
#include <cstdint>

inline constexpr size_t kPaceFrames = 8;
inline constexpr Microseconds kLongestGap = 150000;
inline constexpr Microseconds kRestingGap = 500000;

class WheelPace
{
  public:
    // A frame of the axis at its event time, with units on it (never 0).
    // Returns the speed with it, in notches a second: 0 for a first frame,
    // and for frames all of one time.
    double Add(Microseconds time, int64_t units);
    void Reset() { fCount = 0; }

  private:
    struct Frame
    {
        Microseconds time;
        int64_t units; // their size: the direction is fDirection
    };
    Frame fFrames[kPaceFrames];
    size_t fNext = 0, fCount = 0;
    int fDirection = 0;
};

#endif // SPINDREL_WHEEL_PACE_H
