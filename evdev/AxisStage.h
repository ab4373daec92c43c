// A stage of a wheel axis after the filter's rule: a feature of the Linux
// host's wheel (the debounce, the acceleration, the speed), one a file. A
// frame's move on the axis goes through the axis's stages in order
// (AxisChain.h); a stage may change it, hold it back, or give out later
// what it holds. Each stage's states are named, and a transition that
// cannot happen is an assertion in a debug build.
#ifndef SPINDREL_AXIS_STAGE_H
#define SPINDREL_AXIS_STAGE_H

#include "evdev/AxisMove.h"

#include <optional>

// What asks a stage to give out what it holds.
struct Deadline
{
    enum Kind
    {
        Stamp, // a later frame of the stream, stamped time
        Clock, // the clock: time is now, as the frames are read
        Now    // whatever the time: a bypassed frame, the end of input, a rebind
    } kind;
    Microseconds time = 0;
};

class AxisStage
{
  public:
    // As the trace names it: "debounce".
    virtual const char* Name() const = 0;
    // Its state now, as the trace names it: "holding".
    virtual const char* StateName() const = 0;
    // Whether it can hold a move back: the trace names its transitions.
    virtual bool Holds() const { return false; }
    // A frame's move, read at read (the clock): changed in place, emptied
    // while the stage holds it, or replaced by what it completes.
    virtual void Offer(AxisMove& move, Microseconds read) = 0;
    // When what it holds is due by the clock; none while it holds nothing.
    virtual std::optional<Microseconds> Due() const { return std::nullopt; }
    // What it holds, when the deadline has come for it, into *held. Returns
    // whether it gave anything out.
    virtual bool GiveOut(const Deadline& by, AxisMove* held)
    {
        static_cast<void>(by), static_cast<void>(held);
        return false;
    }
    // Starts again, holding nothing: after a bypassed frame, at a rebind.
    virtual void Restart() = 0;

  protected:
    ~AxisStage() = default;
};

#endif // SPINDREL_AXIS_STAGE_H
