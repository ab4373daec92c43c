/*
 * Filters an axis's moves in place: Offer lets a move through by leaving it alone, and holds it by
 * taking it into fStep and clearing the caller's. A held step is either dropped or leaves through
 * Release, called from Offer when the step grows and from GiveOut when its time is up. Due tells
 * when that is by the clock.
 */
#include "evdev/WheelDebounce.h"

#include <cassert>

namespace {

Int128 Size(Int128 units)
{
    return units < 0 ? -units : units;
}

} // namespace

const char* WheelDebounce::StateName() const
{
    switch (fState) {
    case State::Following:
        break;
    case State::Holding:
        return "holding";
    }
    return "following";
}

// Every change is between the two states: holding what is already held, or
// following while following, is no transition.
void WheelDebounce::Become(State next)
{
    assert(next != fState);
    fState = next;
}

void WheelDebounce::Offer(AxisMove& move, Microseconds read)
{
    const int direction = move.Direction();
    if (direction == 0)
        return;
    const Microseconds previous = fLast;
    fLast = move.time;
    if (fState == State::Holding) {
        // The window is not tested here: GiveOut must run first for an expired step to go out.
        if (direction == fDirection) {
            // The wheel went on the old way: the step was its jump.
            Become(State::Following);
            return;
        }
        fStep.units += move.units;
        fStep.fine |= move.fine;
        fStep.classic |= move.classic;
        fStep.time = move.time;
        fStepRead = read;
        // Cleared first, because Release may fill the same move.
        move = {};
        // More than a notch back: the reversal is plain.
        if (Size(fStep.units) > kUnitsPerNotch)
            Release(&move);
        return;
    }
    if (fDirection != 0 && direction != fDirection && Elapsed(previous, move.time) <= fWindow &&
        Size(move.units) <= kUnitsPerNotch) {
        Become(State::Holding);
        fStep = move;
        fStepRead = read;
        move = {};
        return;
    }
    fDirection = direction;
}

std::optional<Microseconds> WheelDebounce::Due() const
{
    if (fState != State::Holding)
        return std::nullopt;
    return Later(fStepRead, fWindow);
}

bool WheelDebounce::GiveOut(const Deadline& by, AxisMove* held)
{
    if (fState != State::Holding)
        return false;
    switch (by.kind) {
    case Deadline::Stamp:
        // With a window of 500 and a step stamped 1000, stamp 1500 still holds it and 1501 lets it
        // out; by the clock, read time plus 500 is enough.
        if (Elapsed(fStep.time, by.time) <= fWindow)
            return false;
        break;
    case Deadline::Clock:
        if (Later(fStepRead, fWindow) > by.time)
            return false;
        break;
    case Deadline::Now:
        break;
    }
    Release(held);
    return true;
}

void WheelDebounce::Release(AxisMove* held)
{
    Become(State::Following);
    // Later frames this way now pass.
    fDirection = fStep.Direction();
    *held = fStep;
}

// Drops a held step and keeps only the window.
void WheelDebounce::Restart()
{
    *this = WheelDebounce(fWindow);
}
