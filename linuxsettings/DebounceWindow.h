// The window of wheel_debounce: how long after a wheel's frame a step
// against its direction is held (evdev/WheelDebounce.h).
#ifndef SPINDREL_DEBOUNCE_WINDOW_H
#define SPINDREL_DEBOUNCE_WINDOW_H

#include <SupportDefs.h>

// The window a wheel_debounce may set, in milliseconds.
inline constexpr uint32 kShortestDebounce = 1;
inline constexpr uint32 kLongestDebounce = 200;

// Why a wheel_debounce value does not read.
enum class WindowFault
{
    None,
    NotANumber, // neither whole milliseconds nor off
    OutOfRange  // not from kShortestDebounce to kLongestDebounce
};

// Reads "off" (0) or whole milliseconds from kShortestDebounce to
// kLongestDebounce into *ms; returns the fault and stores 0 (off) when it
// does not read.
WindowFault ReadDebounceWindow(const char* text, uint32* ms);

#endif // SPINDREL_DEBOUNCE_WINDOW_H
