// The float fields of a B_MOUSE_WHEEL_CHANGED message: the horizontal and the
// vertical delta. The platform's headers give no names for them, so the
// add-on, and every host that builds a wheel message, takes them from here.
#ifndef SPINDREL_WHEEL_FIELDS_H
#define SPINDREL_WHEEL_FIELDS_H

inline constexpr const char kWheelDeltaXField[] = "be:wheel_delta_x";
inline constexpr const char kWheelDeltaYField[] = "be:wheel_delta_y";

#endif // SPINDREL_WHEEL_FIELDS_H
