#include "evdev/EvdevFrames.h"

#include <cstdint>
#include <cstring>

namespace {

// High-resolution wheel units per notch.
const int64 kHighResolutionNotch = 120;

// The one place the two conventions meet: evdev's vertical wheel counts up
// for positive, the platform's down, so a vertical value changes its sign on
// the way either way.
int64 InOtherConvention(bool vertical, int64 value)
{
    return vertical ? -value : value;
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

// Writes a platform delta, times a whole speed, into a wheel event of the
// same resolution.
void Write(input_event& event, const AxisDelta<int64>& delta, uint32 speed)
{
    event.code = CodeOf(delta.vertical, IsHighResolution(event.code));
    event.value = Clamped(InOtherConvention(delta.vertical, delta.value) * Int128{speed});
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

uint32 MultiplierOf(const WheelRule& rule)
{
    return rule.accelerate ? rule.factor : 1;
}

// A wheel no hand turns may move more than 64 bits: its size, as far as
// 64 bits hold it.
int64 Saturated(Int128 value)
{
    return value > INT64_MAX    ? INT64_MAX
           : value < -INT64_MAX ? -INT64_MAX
                                : static_cast<int64>(value);
}

Microseconds Milliseconds(uint32 ms)
{
    return Microseconds{ms} * 1000;
}

} // namespace

WheelPair<float> NotchFractions(const WheelPair<int64>& units)
{
    const float notch = static_cast<float>(kHighResolutionNotch);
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
    : fFilter(&filter), fShape(shape), fCopy(copy), fTrace(trace), fSource(modifiers),
      fTested(ModifiersTested(filter))
{
    ResetAxes();
}

void EvdevFrames::Rebind(const Spindrel& filter, const WheelShape& shape, CopyResolution copy)
{
    fFilter = &filter;
    fShape = shape;
    fCopy = copy;
    fTested = ModifiersTested(filter);
    for (Axis& axis : fAxes) {
        const bool fineSeen = axis.fineSeen;
        axis = Axis{};
        axis.fineSeen = fineSeen;
    }
    ResetAxes();
}

void EvdevFrames::ResetAxes()
{
    for (Axis& axis : fAxes) {
        axis.remainder = 0;
        axis.direction = 0;
        axis.pace.Reset();
        axis.debounce = WheelDebounce(Milliseconds(fShape.debounce));
    }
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
    return fAxes[vertical].fineSeen;
}

void EvdevFrames::DropUnfinished()
{
    fLength = 0;
    fSums = Sums{};
}

void EvdevFrames::Take(const input_event* events, size_t count, Microseconds now, FrameSink& out)
{
    fStateAsked = false;
    fRead = now;
    // What was due goes out before what came after it.
    Release(now, out);
    for (size_t i = 0; i < count; i++)
        Add(events[i], out);
}

std::optional<Microseconds> EvdevFrames::Due() const
{
    std::optional<Microseconds> due;
    for (const Axis& axis : fAxes) {
        if (const std::optional<Microseconds> held = axis.debounce.Due())
            due = due ? std::min(*due, *held) : *held;
    }
    return due;
}

void EvdevFrames::Release(Microseconds now, FrameSink& out)
{
    for (const bool vertical : {true, false}) {
        const std::optional<Microseconds> due = fAxes[vertical].debounce.Due();
        HeldStep step;
        if (due && *due <= now && fAxes[vertical].debounce.Take(&step))
            PutStep(vertical, step, out);
    }
}

void EvdevFrames::Finish(FrameSink& out)
{
    PutHeld(out);
    if (fLength > 0)
        out.Put(fFrame, fLength);
    DropUnfinished();
}

void EvdevFrames::PutExpired(Microseconds time, FrameSink& out)
{
    for (const bool vertical : {true, false}) {
        HeldStep step;
        if (fAxes[vertical].debounce.Expired(time, &step))
            PutStep(vertical, step, out);
    }
}

void EvdevFrames::PutHeld(FrameSink& out)
{
    for (const bool vertical : {true, false}) {
        HeldStep step;
        if (fAxes[vertical].debounce.Take(&step))
            PutStep(vertical, step, out);
    }
}

// A held step, as a frame of its own, stamped as its last frame was.
void EvdevFrames::PutStep(bool vertical, const HeldStep& step, FrameSink& out)
{
    input_event made[3];
    fAxes[!vertical].speed = 0;
    fAxes[!vertical].gain = 0;
    size_t count = ScaleAxis(vertical, step.move, step.multiplier, step.time, made);
    if (count == 0)
        return;
    made[count++] = {{}, EV_SYN, SYN_REPORT, 0};
    for (size_t i = 0; i < count; i++) {
        made[i].input_event_sec = step.time / 1000000;
        made[i].input_event_usec = step.time % 1000000;
    }
    if (fTrace != nullptr)
        Trace(Sums{}, made, count, 0, true);
    out.Put(made, count);
}

void EvdevFrames::Add(const input_event& event, FrameSink& out)
{
    if (fSource == nullptr)
        fModifiers.Observe(event);
    fFrame[fLength++] = event;
    if (event.type == EV_SYN && event.code == SYN_REPORT) {
        EndFrame(out);
        return;
    }
    if (IsWheelEvent(event)) {
        fSums.Add(event);
        if (IsHighResolution(event.code))
            fAxes[IsVertical(event.code)].fineSeen = true;
    }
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
    if (fShape.debounce > 0)
        PutExpired(EventTime(fFrame[fLength - 1]), out);
    if (!in.wheel) {
        out.Put(fFrame, fLength);
        fLength = 0;
        return;
    }
    const uint32 state = StateAtFrameEnd();
    const WheelRule rule = fFilter->RuleFor(state);
    if (rule.bypass) {
        // Untouched, but that the copy's rule holds; what was held goes
        // out first.
        PutHeld(out);
        ResetAxes();
        if (in.classic && fCopy != CopyResolution::None)
            GiveNotchesFineEvents();
    } else if (!fShape.IsWhole() || fShape.IsFelt() || (in.fine && fCopy == CopyResolution::None))
        MoveScaled(rule, in);
    else
        MoveInPlace(rule, in);
    if (fTrace != nullptr)
        Trace(in, fFrame, fLength, state, false);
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
    } else if (!rule.IsIdentity() || !fShape.IsIdentity()) {
        for (size_t i = 0; i < fLength; i++) {
            if (IsWheelEvent(fFrame[i])) {
                const AxisDelta<int64> delta = Moved(fFrame[i], rule);
                Write(fFrame[i], delta, SpeedOf(fShape, delta.vertical).p);
            }
        }
    }
    if (in.classic && fCopy != CopyResolution::None)
        GiveNotchesFineEvents();
}

// The classic events become one event of the step, the high-resolution ones
// one event of the step in their units, each where the first of its kind
// stood.
size_t EvdevFrames::RewriteSecondWheel(const WheelRule& rule, bool turnedUp)
{
    const AxisDelta<int64> steps[2] = {SecondWheelStep(rule, turnedUp, int64{1}),
                                       SecondWheelStep(rule, turnedUp, kHighResolutionNotch)};
    bool written[2] = {false, false}; // classic, high-resolution
    size_t kept = 0;
    for (size_t i = 0; i < fLength; i++) {
        input_event event = fFrame[i];
        if (IsWheelEvent(event)) {
            const int kind = IsHighResolution(event.code) ? 1 : 0;
            if (written[kind])
                continue;
            written[kind] = true;
            Write(event, steps[kind], SpeedOf(fShape, steps[kind].vertical).p);
        }
        fFrame[kept++] = event;
    }
    return kept;
}

// Where the copy has high resolution, each axis's notches without one get
// their high-resolution event, before the SYN_REPORT.
void EvdevFrames::GiveNotchesFineEvents()
{
    Int128 notches[2] = {0, 0};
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
        added[count].value = Clamped(notches[vertical] * kHighResolutionNotch);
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

void EvdevFrames::MoveScaled(const WheelRule& rule, const Sums& in)
{
    AxisMove axes[2]; // horizontal, vertical
    const WheelPair<int64> notches = in.Deltas(true);
    const float h = static_cast<float>(notches.h);
    const float v = static_cast<float>(notches.v);
    const bool secondWheel = in.classic && fFilter->IsSecondWheel(h, v);
    if (secondWheel) {
        const AxisDelta<int64> step =
            SecondWheelStep(rule, fFilter->SecondWheelTurnedUp(v), kHighResolutionNotch);
        axes[step.vertical] = {step.value, in.fine, in.classic};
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
    for (const bool vertical : {false, true}) {
        if (!axes[vertical].fine)
            axes[vertical].units += classic[vertical] * kHighResolutionNotch;
    }
    const Microseconds time = EventTime(stamp);
    input_event made[4];
    size_t count = 0;
    for (const bool vertical : {true, false}) {
        if (fShape.debounce > 0)
            fAxes[vertical].debounce.Offer(axes[vertical], time, fRead, MultiplierOf(rule));
        count += ScaleAxis(vertical, axes[vertical], MultiplierOf(rule), time, made + count);
    }
    for (size_t i = 0; i < count; i++) {
        made[i].input_event_sec = stamp.input_event_sec;
        made[i].input_event_usec = stamp.input_event_usec;
    }
    std::memmove(&fFrame[at + count], &fFrame[at], (kept - at) * sizeof fFrame[0]);
    std::memcpy(&fFrame[at], made, count * sizeof made[0]);
    fLength = kept + count;
}

// One axis of a scaled frame: its high-resolution event where the copy has
// them, and the notches it completes. Returns how many events it made.
size_t EvdevFrames::ScaleAxis(bool vertical, const AxisMove& in, uint32 multiplier,
                              Microseconds time, input_event* out)
{
    Axis& axis = fAxes[vertical];
    axis.speed = 0;
    axis.gain = 0;
    if (!in.Any())
        return 0;
    const int direction = in.Direction();
    if ((direction != 0 && axis.direction != 0 && direction != axis.direction) ||
        multiplier != axis.multiplier)
        axis.remainder = 0;
    if (direction != 0)
        axis.direction = direction;
    axis.multiplier = multiplier;
    const WheelSpeed& speed = SpeedOf(fShape, vertical);
    // With a curve, the factor is p*gain/(q*256): its denominator stays as
    // the gain changes, so the remainder carries over exactly.
    Int128 p = speed.p, q = speed.q;
    if (fShape.curve.IsOn()) {
        axis.speed = direction != 0 ? axis.pace.Add(time, Saturated(in.units)) : 0;
        axis.gain = fShape.curve.GainAt(axis.speed);
        p *= axis.gain;
        q *= kGainUnit;
    }
    const Int128 n = in.units * p + axis.remainder;
    // A 128-bit division is many times a 64-bit one, and n fits in 64 bits
    // but for a wheel no hand turns.
    const Int128 units = n >= INT64_MIN && n <= INT64_MAX
                             ? Int128{static_cast<int64>(n) / static_cast<int64>(q)}
                             : n / q;
    axis.remainder = n - units * q;
    if (units == 0)
        return 0;
    // Clamped as written, and counted as written.
    const int32 value = Clamped(InOtherConvention(vertical, 1) * units);
    const int64 written = InOtherConvention(vertical, value);
    axis.pending += written;
    const int64 notches = axis.pending / kHighResolutionNotch;
    axis.pending -= notches * kHighResolutionNotch;
    size_t count = 0;
    if (notches != 0)
        out[count++] = {
            {}, EV_REL, CodeOf(vertical, false), Clamped(InOtherConvention(vertical, notches))};
    if (HasFine(vertical))
        out[count++] = {{}, EV_REL, CodeOf(vertical, true), value};
    return count;
}

void EvdevFrames::Trace(const Sums& in, const input_event* events, size_t count, uint32 state,
                        bool released) const
{
    Sums out;
    for (size_t i = 0; i < count; i++) {
        if (IsWheelEvent(events[i]))
            out.Add(events[i]);
    }
    const bool notches = released ? out.classic : in.classic;
    WheelFrame frame{in.Deltas(notches), out.Deltas(notches), notches, state};
    frame.released = released;
    if (fShape.curve.IsOn()) {
        // The platform's axes: what moved on each, at the gain it took.
        const Axis& h = fAxes[0];
        const Axis& v = fAxes[1];
        frame.speed = {h.speed, v.speed};
        frame.gain = {h.gain, v.gain};
    }
    fTrace->push_back(frame);
}
