#include "evdev/WheelAcceleration.h"

namespace {

// A wheel no hand turns may move more than 64 bits: its size, as far as
// 64 bits hold it.
int64 Saturated(Int128 value)
{
    return value > INT64_MAX    ? INT64_MAX
           : value < -INT64_MAX ? -INT64_MAX
                                : static_cast<int64>(value);
}

} // namespace

const char* WheelAcceleration::StateName() const
{
    switch (fState) {
    case State::Resting:
        break;
    case State::Measuring:
        return "measuring";
    }
    return "resting";
}

void WheelAcceleration::Offer(AxisMove& move, Microseconds read)
{
    static_cast<void>(read);
    if (!move.Any())
        return;
    // A move of no units still takes the curve's gain at no speed.
    move.speed = move.Direction() != 0 ? fPace.Add(move.time, Saturated(move.units)) : 0;
    move.gain = fCurve.GainAt(move.speed);
    if (move.Direction() != 0)
        fState = State::Measuring;
}

void WheelAcceleration::Restart()
{
    fPace.Reset();
    fState = State::Resting;
}
