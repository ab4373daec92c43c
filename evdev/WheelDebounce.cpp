#include "evdev/WheelDebounce.h"

namespace {

// High-resolution units of one notch: a step more than this is a reversal.
const Int128 kNotch = 120;

Int128 Size(Int128 units)
{
    return units < 0 ? -units : units;
}

} // namespace

bool WheelDebounce::Expired(Microseconds time, HeldStep* step)
{
    if (!fHolding || time - fStep.time <= fWindow)
        return false;
    return Take(step);
}

void WheelDebounce::Offer(AxisMove& move, Microseconds time, Microseconds read, uint32 multiplier)
{
    const int direction = move.Direction();
    if (direction == 0)
        return;
    const Microseconds previous = fLast;
    fLast = time;
    if (fHolding) {
        if (direction == fDirection) {
            // The wheel went on the old way: the step was its jump.
            fHolding = false;
            return;
        }
        fStep.move.units += move.units;
        fStep.move.fine |= move.fine;
        fStep.move.classic |= move.classic;
        fStep.time = time;
        fStepRead = read;
        move = {};
        if (Size(fStep.move.units) > kNotch) {
            // More than a notch back: the reversal is plain.
            fHolding = false;
            fDirection = fStep.move.Direction();
            move = fStep.move;
        }
        return;
    }
    if (fDirection != 0 && direction != fDirection && time - previous <= fWindow &&
        Size(move.units) <= kNotch) {
        fHolding = true;
        fStep = {move, time, multiplier};
        fStepRead = read;
        move = {};
        return;
    }
    fDirection = direction;
}

std::optional<Microseconds> WheelDebounce::Due() const
{
    if (!fHolding)
        return std::nullopt;
    return fStepRead + fWindow;
}

bool WheelDebounce::Take(HeldStep* step)
{
    if (!fHolding)
        return false;
    fHolding = false;
    fDirection = fStep.move.Direction();
    *step = fStep;
    return true;
}
