// A filter for the tests of the Linux host's speed and feel: no second
// wheel is matched and no lock key swaps, so every wheel event is the first
// wheel's, as it came.
#ifndef SPINDREL_TEST_FIRST_WHEEL_ONLY_H
#define SPINDREL_TEST_FIRST_WHEEL_ONLY_H

#include "addon/Spindrel.h"

#include <limits>

inline void MatchFirstWheelOnly(Spindrel& filter)
{
    const float none = std::numeric_limits<float>::quiet_NaN();
    filter.x2_up = filter.x2_down = filter.y2_up = filter.y2_down = none;
    filter.wheel_toggle_key = 0;
}

#endif // SPINDREL_TEST_FIRST_WHEEL_ONLY_H
