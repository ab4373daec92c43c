// Host stand-in: the message codes Spindrel and its hosts use, and the fields
// of a wheel message.
#ifndef _APP_DEFS_H
#define _APP_DEFS_H

enum
{
    B_MOUSE_MOVED = 0x5F4D4D56,        // '_MMV'
    B_MOUSE_WHEEL_CHANGED = 0x5F4D5743 // '_MWC'
};

// The float fields of a B_MOUSE_WHEEL_CHANGED message, as hosts build it: the
// horizontal and the vertical delta. The add-on spells the names out itself,
// since it must build against the platform's own headers.
inline constexpr const char kWheelDeltaXField[] = "be:wheel_delta_x";
inline constexpr const char kWheelDeltaYField[] = "be:wheel_delta_y";

#endif // _APP_DEFS_H
