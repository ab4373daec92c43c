/*
 * Turns each wheel move into the units to write and the whole notches that go with them. Offer
 * carries two leftovers between calls: the division's remainder, and the written units short of a
 * notch. A changed multiplier or direction drops only the first.
 */
#include "evdev/WheelScale.h"

#include <cassert>

namespace {

WheelScale::State StateOf(int direction)
{
    return direction > 0 ? WheelScale::State::Forward : WheelScale::State::Backward;
}

} // namespace

const char* WheelScale::StateName() const
{
    switch (fState) {
    case State::Still:
        break;
    case State::Forward:
        return "forward";
    case State::Backward:
        return "backward";
    }
    return "still";
}

void WheelScale::Offer(AxisMove& move, Microseconds read)
{
    static_cast<void>(read);
    const Int128 in = move.units;
    move.offered = in;
    move.units = 0;
    move.notches = 0;
    if (!move.Any())
        return;
    const int direction = in > 0 ? 1 : in < 0 ? -1 : 0;
    // A move of 0 units has no direction, so it leaves the state alone.
    if (direction != 0) {
        const State next = StateOf(direction);
        if (fState != State::Still && next != fState)
            fRemainder = 0;
        fState = next;
    }
    if (move.multiplier != fMultiplier)
        fRemainder = 0;
    fMultiplier = move.multiplier;
    Int128 p = fSpeed.p, q = fSpeed.q;
    if (move.gain != 0) {
        p *= move.gain;
        q *= kGainUnit;
    }
    const Int128 n = in * p + fRemainder;
    // A 128-bit division is many times a 64-bit one, and n fits in 64 bits
    // but for a wheel no hand turns.
    const Int128 units = n >= INT64_MIN && n <= INT64_MAX
                             ? Int128{static_cast<int64>(n) / static_cast<int64>(q)}
                             : n / q;
    // At 7/20, a move of 10 gives 70: 3 out, 10 kept; the next gives 80: 4 out, 0 kept.
    fRemainder = n - units * q;
    assert(fRemainder > -q && fRemainder < q);
    if (units == 0)
        return;
    // Clamped as written, and counted as written.
    const int64 written = fVertical ? -int64{ClampedTo32(-units)} : int64{ClampedTo32(units)};
    // What the clamp cut off is lost, as fRemainder came from the unclamped units.
    fPending += written;
    move.units = written;
    move.notches = fPending / kUnitsPerNotch;
    // Division truncates toward zero, so less than one notch stays, with its sign.
    fPending -= move.notches * kUnitsPerNotch;
}

void WheelScale::Restart()
{
    fState = State::Still;
    fRemainder = 0;
}
