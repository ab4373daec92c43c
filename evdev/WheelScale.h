// The speed of a wheel axis (wheel_speed, horizontal_wheel_speed) with its
// remainder, and the notches made from what it gives: a move's units v are
// scaled by p/q (times the curve's gain/256 where the acceleration gave
// one, whose denominator does not change with the gain) with an exact
// remainder r: n = p*v + r, out = n/q truncated toward zero, r = n - out*q.
// r restarts at a reversal, when the rule's factor changes and at a
// restart, so that over any run one way the output is p*sum(v)/q exactly.
// The output's total not yet given out as notches is kept (across
// reversals, as the kernel keeps its own), and whole notches go out with
// the move that completed them. Always the last stage.
//
// States: still (no direction since a start), turning one way (the
// remainder carried), which a reversal turns the other way.
#ifndef SPINDREL_WHEEL_SCALE_H
#define SPINDREL_WHEEL_SCALE_H

#include "evdev/AxisStage.h"
#include "linuxsettings/WheelCurve.h"

class WheelScale final : public AxisStage
{
  public:
    enum class State
    {
        Still,
        Forward, // the platform's positive direction
        Backward
    };

    WheelScale() = default;
    // vertical: whether the axis is the vertical one, whose evdev values
    // are the platform's negated, and clamped to 32 bits as written.
    WheelScale(const WheelSpeed& speed, bool vertical) : fSpeed(speed), fVertical(vertical) {}

    const char* Name() const override { return "speed"; }
    const char* StateName() const override;
    // The move's units become those written (0: nothing is), its notches
    // those that go out with it.
    void Offer(AxisMove& move, Microseconds read) override;
    // The remainder and the direction start again; the notches' total
    // stays, as the kernel's does.
    void Restart() override;

  private:
    WheelSpeed fSpeed;
    bool fVertical = true;
    State fState = State::Still;
    Int128 fRemainder = 0;
    uint32 fMultiplier = 1; // the rule's, at the last move
    int64 fPending = 0;     // output not yet given out as notches
};

#endif // SPINDREL_WHEEL_SCALE_H
