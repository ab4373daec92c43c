// The debounce of a worn wheel, on one axis: a frame against the axis's
// direction within the window (inclusive) of the axis's previous frame is
// held, as a step that the frames after it the same way join. A frame the
// old way within the window of the step's last frame drops the step, as the
// wheel's jump it was. The step goes out, as one frame, once it is more
// than a notch (over 120 units), or once the window has passed since its
// last frame, by that frame's stamp or by the clock it was read at: the
// reversal was real. Nothing else waits.
#ifndef SPINDREL_WHEEL_DEBOUNCE_H
#define SPINDREL_WHEEL_DEBOUNCE_H

#include "evdev/AxisMove.h"
#include "evdev/EventPump.h"

#include <SupportDefs.h>

#include <optional>

// A step that goes out: what it moved, the stamp of its last frame, and the
// filter's factor it was moved with.
struct HeldStep
{
    AxisMove move;
    Microseconds time = 0;
    uint32 multiplier = 1;
};

class WheelDebounce
{
  public:
    WheelDebounce() = default; // off
    explicit WheelDebounce(Microseconds window) : fWindow(window) {}

    // The step, when one is held and time (a frame's stamp) is past its
    // window: it goes out before that frame. Returns whether it does.
    bool Expired(Microseconds time, HeldStep* step);
    // The axis's move of a frame stamped time and read at read, with the
    // filter's factor: replaced by what goes out with the frame, itself,
    // nothing while it is held, or the step it completed.
    void Offer(AxisMove& move, Microseconds time, Microseconds read, uint32 multiplier);
    // When the held step is due by the clock it was read at.
    std::optional<Microseconds> Due() const;
    // The held step, if any, which is no longer held: it goes out now.
    bool Take(HeldStep* step);

  private:
    Microseconds fWindow = 0;
    int fDirection = 0;     // of the last frame that went out
    Microseconds fLast = 0; // the stamp of the axis's previous frame
    bool fHolding = false;
    HeldStep fStep;
    Microseconds fStepRead = 0; // when its last frame was read
};

#endif // SPINDREL_WHEEL_DEBOUNCE_H
