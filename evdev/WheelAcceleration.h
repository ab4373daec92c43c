// The acceleration of a wheel axis (wheel_acceleration): the axis's speed
// from its frames' stamps (WheelPace.h) gives a gain in 256ths on its
// curve (WheelCurve.h), for the speed's stage to scale by; a move it does
// not see (a held one, or none) has no gain.
//
// States: resting (nothing measured since a start, or a reversal or a rest
// began a new measure at this frame), measuring.
#ifndef SPINDREL_WHEEL_ACCELERATION_H
#define SPINDREL_WHEEL_ACCELERATION_H

#include "evdev/AxisStage.h"
#include "evdev/WheelPace.h"
#include "linuxsettings/WheelCurve.h"

class WheelAcceleration final : public AxisStage
{
  public:
    enum class State
    {
        Resting,
        Measuring
    };

    WheelAcceleration() = default;
    explicit WheelAcceleration(const WheelCurve& curve) : fCurve(curve) {}

    const char* Name() const override { return "acceleration"; }
    const char* StateName() const override;
    void Offer(AxisMove& move, Microseconds read) override;
    void Restart() override;

  private:
    WheelCurve fCurve;
    WheelPace fPace;
    State fState = State::Resting;
};

#endif // SPINDREL_WHEEL_ACCELERATION_H
