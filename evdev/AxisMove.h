// A frame's movement on one wheel axis, after the filter's rule: what the
// Linux host's debounce, acceleration and speed work on.
#ifndef SPINDREL_AXIS_MOVE_H
#define SPINDREL_AXIS_MOVE_H

// Wide enough for any product of the speed (a GNU extension, which
// -Wpedantic would tell).
__extension__ typedef __int128 Int128;

struct AxisMove
{
    // Its high-resolution total, or 120 a notch where it has none; in the
    // platform's direction.
    Int128 units = 0;
    bool fine = false;    // it had high-resolution events
    bool classic = false; // it had notches

    bool Any() const { return fine || classic; }
    int Direction() const { return units > 0 ? 1 : units < 0 ? -1 : 0; }
};

#endif // SPINDREL_AXIS_MOVE_H
