#include "evdev/EvdevFrames.h"

#include <cstdint>
#include <cstring>

namespace {

// The one place the two conventions meet: evdev's vertical wheel counts up
// for positive, the platform's down, so a vertical value changes its sign on
// the way either way.
int64 InOtherConvention(bool vertical, int64 value)
{
    return vertical ? -value : value;
}

int32 Clamped(int64 value)
{
    return value > INT32_MAX   ? INT32_MAX
           : value < INT32_MIN ? INT32_MIN
                               : static_cast<int32>(value);
}

int32 Clamped(Int128 value)
{
    return value > INT32_MAX   ? INT32_MAX
           : value < INT32_MIN ? INT32_MIN
                               : static_cast<int32>(value);
}

uint16_t CodeOf(bool vertical, bool highResolution)
{
    if (vertical)
        return highResolution ? REL_WHEEL_HI_RES : REL_WHEEL;
    return highResolution ? REL_HWHEEL_HI_RES : REL_HWHEEL;
}

bool IsVertical(uint16_t code)
{
    return code == REL_WHEEL || code == REL_WHEEL_HI_RES;
}

bool IsHighResolution(uint16_t code)
{
    return code == REL_WHEEL_HI_RES || code == REL_HWHEEL_HI_RES;
}

bool IsFrameEnd(const input_event& event)
{
    return event.type == EV_SYN && event.code == SYN_REPORT;
}

// Writes a platform delta into a wheel event of the same resolution; times
// a whole speed other than 1, in 128 bits.
void Write(input_event& event, const AxisDelta<int64>& delta)
{
    event.code = CodeOf(delta.vertical, IsHighResolution(event.code));
    event.value = Clamped(InOtherConvention(delta.vertical, delta.value));
}

void Write(input_event& event, const AxisDelta<int64>& delta, uint32 speed)
{
    event.code = CodeOf(delta.vertical, IsHighResolution(event.code));
    event.value = Clamped(Int128{InOtherConvention(delta.vertical, delta.value)} * speed);
}

// A first-wheel event moved by the rule.
AxisDelta<int64> Moved(const input_event& event, const WheelRule& rule)
{
    const bool vertical = IsVertical(event.code);
    return ApplyRule(rule, vertical, InOtherConvention(vertical, int64{event.value}));
}

const WheelSpeed& SpeedOf(const WheelShape& shape, bool vertical)
{
    return vertical ? shape.vertical : shape.horizontal;
}

} // namespace

WheelPair<float> NotchFractions(const WheelPair<int64>& units)
{
    const float notch = static_cast<float>(kUnitsPerNotch);
    return {static_cast<float>(units.h) / notch, static_cast<float>(units.v) / notch};
}

void EvdevFrames::Sums::Add(const input_event& event)
{
    wheel = true;
    switch (event.code) {
    case REL_WHEEL:
        w += event.value;
        classic = true;
        break;
    case REL_HWHEEL:
        h += event.value;
        classic = true;
        break;
    case REL_WHEEL_HI_RES:
        wh += event.value;
        fine = true;
        break;
    default:
        hh += event.value;
        fine = true;
        break;
    }
}

WheelPair<int64> EvdevFrames::Sums::Deltas(bool notches) const
{
    return notches ? WheelPair<int64>{h, InOtherConvention(true, w)}
                   : WheelPair<int64>{hh, InOtherConvention(true, wh)};
}

uint32 ModifiersTested(const Spindrel& filter)
{
    return (filter.speedup_factor != 0 ? filter.accel_key : 0) | filter.wheel_toggle_key |
           filter.bypass_key;
}

EvdevFrames::EvdevFrames(const Spindrel& filter, const WheelShape& shape, CopyResolution copy,
                         std::vector<WheelFrame>* trace, ModifierSource* modifiers)
    : fFilter(&filter), fTrace(trace), fSource(modifiers)
{
    Bind(filter, shape, copy);
}

void EvdevFrames::Bind(const Spindrel& filter, const WheelShape& shape, CopyResolution copy)
{
    fFilter = &filter;
    fShape = shape;
    fCopy = copy;
    fTested = ModifiersTested(filter);
    fStaged = !shape.IsWhole() || shape.IsFelt();
    fMultiplied = !shape.IsIdentity();
    for (const bool vertical : {false, true})
        fChains[vertical].Bind(shape, vertical);
    fMayHold = fChains[0].MayHold() || fChains[1].MayHold();
    fSpeed = {0, 0};
    fGain = {0, 0};
}

void EvdevFrames::Rebind(const Spindrel& filter, const WheelShape& shape, CopyResolution copy)
{
    Bind(filter, shape, copy);
}

void EvdevFrames::RestartStages()
{
    for (AxisChain& chain : fChains)
        chain.Restart();
}

bool EvdevFrames::HasFine(bool vertical) const
{
    switch (fCopy) {
    case CopyResolution::Detected:
        break;
    case CopyResolution::Both:
        return true;
    case CopyResolution::None:
        return false;
    }
    return fFineSeen[vertical];
}

void EvdevFrames::NoteFine(const input_event* events, size_t count)
{
    for (size_t i = 0; i < count; i++) {
        if (IsWheelEvent(events[i]) && IsHighResolution(events[i].code))
            fFineSeen[IsVertical(events[i].code)] = true;
    }
}

void EvdevFrames::DropUnfinished()
{
    fLength = 0;
    fSums = Sums{};
}

bool EvdevFrames::Holding() const
{
    return fMayHold && (fChains[0].Due() || fChains[1].Due());
}

void EvdevFrames::Take(const input_event* events, size_t count, Microseconds now, FrameSink& out)
{
    fStateAsked = false;
    fRead = now;
    // What was due goes out before what came after it.
    Release(now, out);
    size_t at = 0;
    while (at < count) {
        if (fLength == 0 && !Holding()) {
            if (const size_t passed = PassWheelFree(events + at, count - at, out); passed > 0) {
                at += passed;
                continue;
            }
        }
        Add(events[at++], out);
    }
}

size_t EvdevFrames::PassWheelFree(const input_event* events, size_t count, FrameSink& out)
{
    size_t end = 0, frame = 0;
    for (size_t i = 0; i < count; i++) {
        const input_event& event = events[i];
        if (IsWheelEvent(event))
            break;
        // A frame as long as a frame may be goes out as it came.
        if (IsFrameEnd(event) || i + 1 - frame == kMaxFrameEvents)
            end = frame = i + 1;
    }
    if (end == 0)
        return 0;
    if (fSource == nullptr) {
        for (size_t i = 0; i < end; i++)
            fModifiers.Observe(events[i]);
    }
    out.Put(events, end);
    return end;
}

std::optional<Microseconds> EvdevFrames::Due() const
{
    if (!fMayHold)
        return std::nullopt;
    const std::optional<Microseconds> h = fChains[0].Due(), v = fChains[1].Due();
    if (h && v)
        return std::min(*h, *v);
    return h ? h : v;
}

void EvdevFrames::Release(Microseconds now, FrameSink& out)
{
    if (fMayHold)
        PutHeld({Deadline::Clock, now}, out);
}

void EvdevFrames::Finish(FrameSink& out)
{
    PutHeld({Deadline::Now}, out);
    if (fLength > 0) {
        NoteFine(fFrame, fLength);
        out.Put(fFrame, fLength);
    }
    DropUnfinished();
}

void EvdevFrames::PutHeld(const Deadline& by, FrameSink& out)
{
    if (!fMayHold)
        return;
    for (const bool vertical : {true, false}) {
        AxisMove move;
        StageTransitions seen;
        while (fChains[vertical].GiveOut(by, &move, &seen)) {
            PutStep(vertical, move, seen, out);
            seen = {};
        }
    }
}

void EvdevFrames::PutStep(bool vertical, const AxisMove& move, const StageTransitions& seen,
                          FrameSink& out)
{
    input_event made[3];
    fSpeed = {0, 0};
    fGain = {0, 0};
    (vertical ? fSpeed.v : fSpeed.h) = move.speed;
    (vertical ? fGain.v : fGain.h) = move.gain;
    size_t count = WriteAxis(vertical, move, made);
    if (count == 0)
        return;
    made[count++] = {{}, EV_SYN, SYN_REPORT, 0};
    for (size_t i = 0; i < count; i++) {
        made[i].input_event_sec = move.time / 1000000;
        made[i].input_event_usec = move.time % 1000000;
    }
    if (fTrace != nullptr)
        Trace(Sums{}, made, count, 0, true, seen);
    out.Put(made, count);
}

void EvdevFrames::Add(const input_event& event, FrameSink& out)
{
    if (fSource == nullptr)
        fModifiers.Observe(event);
    fFrame[fLength++] = event;
    if (IsFrameEnd(event)) {
        EndFrame(out);
        return;
    }
    if (IsWheelEvent(event))
        fSums.Add(event);
    // A frame as long as a frame may be goes out as it came.
    if (fLength == kMaxFrameEvents)
        Finish(out);
}

uint32 EvdevFrames::StateAtFrameEnd()
{
    if (fSource == nullptr)
        return fModifiers.State();
    if (!fStateAsked) {
        fAsked = fSource->State(fTested);
        fStateAsked = true;
    }
    return fAsked;
}

void EvdevFrames::EndFrame(FrameSink& out)
{
    const Sums in = fSums;
    fSums = Sums{};
    if (Holding())
        PutHeld({Deadline::Stamp, EventTime(fFrame[fLength - 1])}, out);
    if (!in.wheel) {
        out.Put(fFrame, fLength);
        fLength = 0;
        return;
    }
    const uint32 state = StateAtFrameEnd();
    const WheelRule rule = fFilter->RuleFor(state);
    StageTransitions seen;
    if (rule.bypass) {
        // Untouched, but that the copy's rule holds; what was held goes
        // out first.
        PutHeld({Deadline::Now}, out);
        RestartStages();
        fSpeed = {0, 0};
        fGain = {0, 0};
        NoteFine(fFrame, fLength);
        if (in.classic && fCopy != CopyResolution::None)
            GiveNotchesFineEvents();
    } else if (fStaged || (in.fine && fCopy == CopyResolution::None))
        MoveStaged(rule, in, seen);
    else
        MoveInPlace(rule, in);
    if (fTrace != nullptr)
        Trace(in, fFrame, fLength, state, false, seen);
    // A frame had a wheel event and more: left with its SYN_REPORT alone,
    // it says nothing.
    if (fLength > 1)
        out.Put(fFrame, fLength);
    fLength = 0;
}

void EvdevFrames::MoveInPlace(const WheelRule& rule, const Sums& in)
{
    const WheelPair<int64> notches = in.Deltas(true);
    const float h = static_cast<float>(notches.h);
    const float v = static_cast<float>(notches.v);
    if (in.classic && fFilter->IsSecondWheel(h, v)) {
        fLength = RewriteSecondWheel(rule, fFilter->SecondWheelTurnedUp(v));
    } else if (fMultiplied) {
        for (size_t i = 0; i < fLength; i++) {
            if (IsWheelEvent(fFrame[i])) {
                const AxisDelta<int64> delta = Moved(fFrame[i], rule);
                Write(fFrame[i], delta, SpeedOf(fShape, delta.vertical).p);
            }
        }
    } else if (!rule.IsIdentity()) {
        for (size_t i = 0; i < fLength; i++) {
            if (IsWheelEvent(fFrame[i]))
                Write(fFrame[i], Moved(fFrame[i], rule));
        }
    }
    NoteFine(fFrame, fLength);
    if (in.classic && fCopy != CopyResolution::None)
        GiveNotchesFineEvents();
}

// The classic events become one event of the step, the high-resolution ones
// one event of the step in their units, each where the first of its kind
// stood.
size_t EvdevFrames::RewriteSecondWheel(const WheelRule& rule, bool turnedUp)
{
    const AxisDelta<int64> steps[2] = {SecondWheelStep(rule, turnedUp, int64{1}),
                                       SecondWheelStep(rule, turnedUp, kUnitsPerNotch)};
    bool written[2] = {false, false}; // classic, high-resolution
    size_t kept = 0;
    for (size_t i = 0; i < fLength; i++) {
        input_event event = fFrame[i];
        if (IsWheelEvent(event)) {
            const int kind = IsHighResolution(event.code) ? 1 : 0;
            if (written[kind])
                continue;
            written[kind] = true;
            if (fMultiplied)
                Write(event, steps[kind], SpeedOf(fShape, steps[kind].vertical).p);
            else
                Write(event, steps[kind]);
        }
        fFrame[kept++] = event;
    }
    return kept;
}

// Where the copy has high resolution, each axis's notches without one get
// their high-resolution event, before the SYN_REPORT.
void EvdevFrames::GiveNotchesFineEvents()
{
    int64 notches[2] = {0, 0};
    bool fine[2] = {false, false};
    const input_event* lastNotch[2] = {nullptr, nullptr};
    for (size_t i = 0; i < fLength; i++) {
        const input_event& event = fFrame[i];
        if (!IsWheelEvent(event))
            continue;
        const bool vertical = IsVertical(event.code);
        if (IsHighResolution(event.code)) {
            fine[vertical] = true;
        } else {
            notches[vertical] += event.value;
            lastNotch[vertical] = &event;
        }
    }
    input_event added[2];
    size_t count = 0;
    for (const bool vertical : {true, false}) {
        if (notches[vertical] == 0 || fine[vertical] || !HasFine(vertical))
            continue;
        added[count] = *lastNotch[vertical];
        added[count].code = CodeOf(vertical, true);
        // At most kMaxFrameEvents 32-bit notches: 64 bits hold them.
        added[count].value = Clamped(notches[vertical] * kUnitsPerNotch);
        count++;
    }
    if (count == 0)
        return;
    // Before the SYN_REPORT, which ends every frame that gets here.
    const input_event end = fFrame[fLength - 1];
    for (size_t i = 0; i < count; i++)
        fFrame[fLength - 1 + i] = added[i];
    fLength += count;
    fFrame[fLength - 1] = end;
}

void EvdevFrames::MoveStaged(const WheelRule& rule, const Sums& in, StageTransitions& seen)
{
    AxisMove axes[2]; // horizontal, vertical
    const WheelPair<int64> notches = in.Deltas(true);
    const float h = static_cast<float>(notches.h);
    const float v = static_cast<float>(notches.v);
    const bool secondWheel = in.classic && fFilter->IsSecondWheel(h, v);
    if (secondWheel) {
        const AxisDelta<int64> step =
            SecondWheelStep(rule, fFilter->SecondWheelTurnedUp(v), kUnitsPerNotch);
        axes[step.vertical].units = step.value;
        axes[step.vertical].fine = in.fine;
        axes[step.vertical].classic = in.classic;
    }
    // The wheel events leave the frame; what the axes make of them goes
    // where the first stood.
    size_t kept = 0, at = fLength;
    input_event stamp{};
    Int128 classic[2] = {0, 0};
    for (size_t i = 0; i < fLength; i++) {
        const input_event event = fFrame[i];
        if (!IsWheelEvent(event)) {
            fFrame[kept++] = event;
            continue;
        }
        if (at == fLength) {
            at = kept;
            stamp = event;
        }
        if (secondWheel)
            continue;
        const AxisDelta<int64> delta = Moved(event, rule);
        AxisMove& axis = axes[delta.vertical];
        if (IsHighResolution(event.code)) {
            axis.units += delta.value;
            axis.fine = true;
        } else {
            classic[delta.vertical] += delta.value;
            axis.classic = true;
        }
    }
    input_event made[4];
    size_t count = 0;
    for (const bool vertical : {true, false}) {
        AxisMove& move = axes[vertical];
        if (!move.fine)
            move.units += classic[vertical] * kUnitsPerNotch;
        move.time = EventTime(stamp);
        move.multiplier = rule.Factor();
        // The copy's axis has high resolution from what feeds it.
        fFineSeen[vertical] |= move.fine;
        fChains[vertical].Offer(move, fRead, &seen);
        (vertical ? fSpeed.v : fSpeed.h) = move.speed;
        (vertical ? fGain.v : fGain.h) = move.gain;
        count += WriteAxis(vertical, move, made + count);
    }
    for (size_t i = 0; i < count; i++) {
        made[i].input_event_sec = stamp.input_event_sec;
        made[i].input_event_usec = stamp.input_event_usec;
    }
    std::memmove(&fFrame[at + count], &fFrame[at], (kept - at) * sizeof fFrame[0]);
    std::memcpy(&fFrame[at], made, count * sizeof made[0]);
    fLength = kept + count;
}

size_t EvdevFrames::WriteAxis(bool vertical, const AxisMove& move, input_event* out) const
{
    if (move.units == 0)
        return 0;
    size_t count = 0;
    if (move.notches != 0)
        out[count++] = {{},
                        EV_REL,
                        CodeOf(vertical, false),
                        Clamped(InOtherConvention(vertical, move.notches))};
    if (HasFine(vertical))
        out[count++] = {{},
                        EV_REL,
                        CodeOf(vertical, true),
                        Clamped(InOtherConvention(vertical, static_cast<int64>(move.units)))};
    return count;
}

void EvdevFrames::Trace(const Sums& in, const input_event* events, size_t count, uint32 state,
                        bool released, const StageTransitions& seen) const
{
    Sums out;
    for (size_t i = 0; i < count; i++) {
        if (IsWheelEvent(events[i]))
            out.Add(events[i]);
    }
    const bool notches = released ? out.classic : in.classic;
    WheelFrame frame{in.Deltas(notches), out.Deltas(notches), notches, state};
    frame.released = released;
    // The platform's axes: what moved on each, at the gain it took.
    frame.speed = fSpeed;
    frame.gain = fGain;
    frame.transitions = seen;
    fTrace->push_back(frame);
}
