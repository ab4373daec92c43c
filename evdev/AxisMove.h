// A frame's movement on one wheel axis, after the filter's rule, as it goes
// down the axis's stages (AxisStage.h) to be written.
#ifndef SPINDREL_AXIS_MOVE_H
#define SPINDREL_AXIS_MOVE_H

#include "evdev/System.h"

#include <SupportDefs.h>

// Wide enough for any product of the speed (a GNU extension, which
// -Wpedantic would tell).
__extension__ typedef __int128 Int128;

// High-resolution wheel units in a notch, as the kernel counts them.
inline constexpr int64 kUnitsPerNotch = 120;

// A value as an event's 32 bits hold it.
inline int32 ClampedTo32(Int128 value)
{
    return value > INT32_MAX   ? INT32_MAX
           : value < INT32_MIN ? INT32_MIN
                               : static_cast<int32>(value);
}

struct AxisMove
{
    // Its high-resolution total, or kUnitsPerNotch a notch where it has
    // none; in the platform's direction. After the speed's stage, what is
    // written in high resolution.
    Int128 units = 0;
    bool fine = false;     // it had high-resolution events
    bool classic = false;  // it had notches
    Microseconds time = 0; // its frame's stamp
    uint32 multiplier = 1; // the rule's factor it was moved with
    // Set on the way: the speed measured, in notches a second, and the
    // curve's gain in 256ths (0: no curve scaled it); the notches that go
    // out with it.
    double speed = 0;
    uint32 gain = 0;
    int64 notches = 0;
    // What the speed's stage was offered: the move before its factor.
    Int128 offered = 0;

    bool Any() const { return fine || classic; }
    int Direction() const { return units > 0 ? 1 : units < 0 ? -1 : 0; }
};

#endif // SPINDREL_AXIS_MOVE_H
