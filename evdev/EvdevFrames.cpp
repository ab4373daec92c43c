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

int32 Clamped(int64 value)
{
    return value > INT32_MAX   ? INT32_MAX
           : value < INT32_MIN ? INT32_MIN
                               : static_cast<int32>(value);
}

bool IsVertical(uint16_t code)
{
    return code == REL_WHEEL || code == REL_WHEEL_HI_RES;
}

bool IsHighResolution(uint16_t code)
{
    return code == REL_WHEEL_HI_RES || code == REL_HWHEEL_HI_RES;
}

// Writes a platform delta into a wheel event of the same resolution.
void Write(input_event& event, const AxisDelta<int64>& delta)
{
    const bool highResolution = IsHighResolution(event.code);
    if (delta.vertical)
        event.code = highResolution ? REL_WHEEL_HI_RES : REL_WHEEL;
    else
        event.code = highResolution ? REL_HWHEEL_HI_RES : REL_HWHEEL;
    event.value = Clamped(InOtherConvention(delta.vertical, delta.value));
}

// A first-wheel event moved by the rule.
void MoveByRule(input_event& event, const WheelRule& rule)
{
    const bool vertical = IsVertical(event.code);
    Write(event, ApplyRule(rule, vertical, InOtherConvention(vertical, int64{event.value})));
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
        break;
    default:
        hh += event.value;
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

EvdevFrames::EvdevFrames(const Spindrel& filter, std::vector<WheelFrame>* trace,
                         ModifierSource* modifiers)
    : fFilter(&filter), fTrace(trace), fSource(modifiers), fTested(ModifiersTested(filter))
{
}

void EvdevFrames::Rebind(const Spindrel& filter)
{
    fFilter = &filter;
    fTested = ModifiersTested(filter);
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
    if (!in.wheel) {
        out.Put(fFrame, fLength);
        fLength = 0;
        return;
    }
    const uint32 state = StateAtFrameEnd();
    const WheelRule rule = fFilter->RuleFor(state);
    if (!rule.bypass) {
        const WheelPair<int64> notches = in.Deltas(true);
        const float h = static_cast<float>(notches.h);
        const float v = static_cast<float>(notches.v);
        if (in.classic && fFilter->IsSecondWheel(h, v)) {
            fLength = RewriteSecondWheel(rule, fFilter->SecondWheelTurnedUp(v));
        } else if (!rule.IsIdentity()) {
            for (size_t i = 0; i < fLength; i++) {
                if (IsWheelEvent(fFrame[i]))
                    MoveByRule(fFrame[i], rule);
            }
        }
    }
    if (fTrace != nullptr)
        Trace(in, state);
    out.Put(fFrame, fLength);
    fLength = 0;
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
            Write(event, steps[kind]);
        }
        fFrame[kept++] = event;
    }
    return kept;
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
