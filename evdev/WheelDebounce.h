// The debounce of a worn wheel, on one axis (wheel_debounce): a frame
// against the axis's direction within the window (inclusive) of the axis's
// previous frame is held, as a step that the frames after it the same way
// join. A frame the old way within the window of the step's last frame
// drops the step, as the wheel's jump it was. The step goes out, as one
// frame, once it is more than a notch (over kUnitsPerNotch), or once the
// window has passed since its last frame, by a later frame's stamp or by
// the clock it was read at: the reversal was real. Nothing else waits.
//
// States: following (a direction, or none yet), holding (a step back).
#ifndef SPINDREL_WHEEL_DEBOUNCE_H
#define SPINDREL_WHEEL_DEBOUNCE_H

#include "evdev/AxisStage.h"

class WheelDebounce final : public AxisStage
{
  public:
    enum class State
    {
        Following,
        Holding
    };

    WheelDebounce() = default; // a window of 0: holds nothing
    explicit WheelDebounce(Microseconds window) : fWindow(window) {}

    const char* Name() const override { return "debounce"; }
    const char* StateName() const override;
    bool Holds() const override { return true; }
    void Offer(AxisMove& move, Microseconds read) override;
    // When the held step is due by the clock it was read at.
    std::optional<Microseconds> Due() const override;
    bool GiveOut(const Deadline& by, AxisMove* held) override;
    void Restart() override;

  private:
    void Become(State next);
    // The held step goes out: the reversal was real.
    void Release(AxisMove* held);

    Microseconds fWindow = 0;
    State fState = State::Following;
    int fDirection = 0;         // of the last frame that went out
    Microseconds fLast = 0;     // the stamp of the axis's previous frame
    AxisMove fStep;             // while holding
    Microseconds fStepRead = 0; // when its last frame was read
};

#endif // SPINDREL_WHEEL_DEBOUNCE_H
