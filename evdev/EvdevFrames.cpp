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

int DirectionOf(Int128 units)
{
    return units > 0 ? 1 : units < 0 ? -1 : 0;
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
}

void EvdevFrames::Rebind(const Spindrel& filter, const WheelShape& shape, CopyResolution copy)
{
    fFilter = &filter;
    fShape = shape;
    fCopy = copy;
    fTested = ModifiersTested(filter);
    for (Axis& axis : fAxes)
        axis = Axis{0, 0, 1, 0, axis.fineSeen};
}

void EvdevFrames::RestartRemainders()
{
    for (Axis& axis : fAxes) {
        axis.remainder = 0;
        axis.direction = 0;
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

void EvdevFrames::Take(const input_event* events, size_t count, Microseconds, FrameSink& out)
{
    fStateAsked = false;
    for (size_t i = 0; i < count; i++)
        Add(events[i], out);
}

void EvdevFrames::Finish(FrameSink& out)
{
    if (fLength > 0)
        out.Put(fFrame, fLength);
    DropUnfinished();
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
    if (!in.wheel) {
        out.Put(fFrame, fLength);
        fLength = 0;
        return;
    }
    const uint32 state = StateAtFrameEnd();
    const WheelRule rule = fFilter->RuleFor(state);
    if (rule.bypass) {
        // Untouched, but that the copy's rule holds.
        RestartRemainders();
        if (in.classic && fCopy != CopyResolution::None)
            GiveNotchesFineEvents();
    } else if (!fShape.IsWhole() || (in.fine && fCopy == CopyResolution::None))
        MoveScaled(rule, in);
    else
        MoveInPlace(rule, in);
    if (fTrace != nullptr)
        Trace(in, state);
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
    Scaled axes[2]; // horizontal, vertical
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
        Scaled& axis = axes[delta.vertical];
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
    input_event made[4];
    size_t count = 0;
    for (const bool vertical : {true, false})
        count += ScaleAxis(vertical, axes[vertical], MultiplierOf(rule), made + count);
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
size_t EvdevFrames::ScaleAxis(bool vertical, const Scaled& in, uint32 multiplier,
                              input_event* out)
{
    if (!in.fine && !in.classic)
        return 0;
    Axis& axis = fAxes[vertical];
    const int direction = DirectionOf(in.units);
    if ((direction != 0 && axis.direction != 0 && direction != axis.direction) ||
        multiplier != axis.multiplier)
        axis.remainder = 0;
    if (direction != 0)
        axis.direction = direction;
    axis.multiplier = multiplier;
    const WheelSpeed& speed = SpeedOf(fShape, vertical);
    const Int128 n = in.units * speed.p + axis.remainder;
    // A 128-bit division is many times a 64-bit one, and n fits in 64 bits
    // but for a wheel no hand turns.
    const Int128 units = n >= INT64_MIN && n <= INT64_MAX
                             ? Int128{static_cast<int64>(n) / static_cast<int64>(speed.q)}
                             : n / speed.q;
    axis.remainder = n - units * speed.q;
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
        out[count++] = {{}, EV_REL, CodeOf(vertical, false),
                        Clamped(InOtherConvention(vertical, notches))};
    if (HasFine(vertical))
        out[count++] = {{}, EV_REL, CodeOf(vertical, true), value};
    return count;
}

void EvdevFrames::Trace(const Sums& in, uint32 state) const
{
    Sums out;
    for (size_t i = 0; i < fLength; i++) {
        if (IsWheelEvent(fFrame[i]))
            out.Add(fFrame[i]);
    }
    fTrace->push_back({in.Deltas(in.classic), out.Deltas(in.classic), in.classic, state});
}
