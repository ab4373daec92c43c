// The stages of one wheel axis, in order: the debounce, the acceleration,
// the speed; each there only when its key asks for it, the speed always
// (see EvdevFrames.h for when a frame takes the chain at all). A new wheel
// feature is a new stage here and a row of the key table.
#ifndef SPINDREL_AXIS_CHAIN_H
#define SPINDREL_AXIS_CHAIN_H

#include "evdev/WheelAcceleration.h"
#include "evdev/WheelDebounce.h"
#include "evdev/WheelScale.h"
#include "linuxsettings/LinuxSettings.h"

#include <cstddef>

// A holding stage's change of state, for the trace.
struct StageTransition
{
    const char* stage;
    const char* from;
    const char* to;
};

// The transitions of one frame's stages, as many as fit.
struct StageTransitions
{
    static constexpr size_t kMost = 4;
    StageTransition seen[kMost] = {};
    size_t count = 0;

    void Add(const StageTransition& transition)
    {
        if (count < kMost)
            seen[count++] = transition;
    }
};

class AxisChain
{
  public:
    AxisChain() = default;
    AxisChain(const AxisChain&) = delete;
    AxisChain& operator=(const AxisChain&) = delete;

    // The stages that shape asks for on this axis, new.
    void Bind(const WheelShape& shape, bool vertical);
    // A frame's move through every stage, read at read. The holding
    // stages' transitions go to seen, when not null.
    void Offer(AxisMove& move, Microseconds read, StageTransitions* seen);
    // Whether a stage of it can hold a move back.
    bool MayHold() const;
    // The earliest time something held is due by the clock.
    std::optional<Microseconds> Due() const;
    // What a stage holds and the deadline has come for, through the stages
    // after it, into *out. Returns whether anything went out; called again,
    // the next.
    bool GiveOut(const Deadline& by, AxisMove* out, StageTransitions* seen);
    // Every stage starts again.
    void Restart();

  private:
    void Pass(size_t from, AxisMove& move, Microseconds read, StageTransitions* seen);

    WheelDebounce fDebounce;
    WheelAcceleration fAcceleration;
    WheelScale fScale;
    static constexpr size_t kMostStages = 3;
    AxisStage* fStages[kMostStages] = {};
    size_t fCount = 0;
    AxisStage* fHolders[kMostStages] = {}; // those of the stages that can hold a move
    size_t fHolding = 0;
};

#endif // SPINDREL_AXIS_CHAIN_H
