/*
 * Takes a move on one wheel axis through the stages that Bind chose, which are reached by pointers
 * to the chain's own members. Until Bind has run there are no stages, and a move passes unchanged.
 * Offer sends a new move through all of them, while GiveOut fetches one that a stage held back and
 * sends it through the later stages only. Due gives the time at which the clock has to prompt
 * that.
 */
#include "evdev/AxisChain.h"

#include <cstring>

namespace {

Microseconds Milliseconds(uint32 ms)
{
    return Microseconds{ms} * 1000;
}

// Tells a holding stage's change of state, where the trace asks.
void Note(const AxisStage& stage, const char* before, StageTransitions* seen)
{
    if (seen == nullptr || before == nullptr)
        return;
    const char* after = stage.StateName();
    if (std::strcmp(before, after) != 0)
        seen->Add({stage.Name(), before, after});
}

// The state a holding stage is in before a step, where the trace asks.
const char* Before(const AxisStage& stage, const StageTransitions* seen)
{
    return seen != nullptr && stage.Holds() ? stage.StateName() : nullptr;
}

} // namespace

void AxisChain::Bind(const WheelShape& shape, bool vertical)
{
    // Assigning new stage objects drops what the old ones held. The order counts: the debounce
    // gets the move before the curve and the speed change it.
    fCount = 0;
    fHolding = 0;
    if (shape.debounce > 0) {
        fDebounce = WheelDebounce(Milliseconds(shape.debounce));
        fStages[fCount++] = &fDebounce;
        fHolders[fHolding++] = &fDebounce;
    }
    if (shape.curve.IsOn()) {
        fAcceleration = WheelAcceleration(shape.curve);
        fStages[fCount++] = &fAcceleration;
    }
    fScale = WheelScale(vertical ? shape.vertical : shape.horizontal, vertical);
    fStages[fCount++] = &fScale;
}

void AxisChain::Pass(size_t from, AxisMove& move, Microseconds read, StageTransitions* seen)
{
    for (size_t i = from; i < fCount; i++) {
        const char* before = Before(*fStages[i], seen);
        fStages[i]->Offer(move, read);
        Note(*fStages[i], before, seen);
    }
}

void AxisChain::Offer(AxisMove& move, Microseconds read, StageTransitions* seen)
{
    Pass(0, move, read, seen);
}

bool AxisChain::MayHold() const
{
    return fHolding > 0;
}

std::optional<Microseconds> AxisChain::Due() const
{
    std::optional<Microseconds> due;
    for (size_t i = 0; i < fHolding; i++) {
        if (const std::optional<Microseconds> held = fHolders[i]->Due())
            due = due ? std::min(*due, *held) : *held;
    }
    return due;
}

bool AxisChain::GiveOut(const Deadline& by, AxisMove* out, StageTransitions* seen)
{
    // One move goes out per call, from the first stage that has one due, so callers repeat until
    // false.
    for (size_t i = 0; i < fCount; i++) {
        const char* before = Before(*fStages[i], seen);
        if (!fStages[i]->GiveOut(by, out))
            continue;
        Note(*fStages[i], before, seen);
        // The stages after it have not seen it yet.
        const Microseconds read = by.kind == Deadline::Clock ? by.time : out->time;
        // By the clock, the later stages read the move now; otherwise its own stamp stands in.
        Pass(i + 1, *out, read, seen);
        return true;
    }
    return false;
}

void AxisChain::Restart()
{
    for (size_t i = 0; i < fCount; i++)
        fStages[i]->Restart();
}
