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

EventBlock EvdevFrames::Process(input_event* events, size_t count)
{
    size_t ready = 0;      // the frames done, compacted at the front
    size_t frameStart = 0; // the first event of the frame being read
    for (size_t i = fPending; i < count; i++) {
        const input_event& event = events[i];
        if (fSource == nullptr)
            fModifiers.Observe(event);
        size_t length = i + 1 - frameStart;
        if (event.type == EV_SYN && event.code == SYN_REPORT) {
            length = EndFrame(events + frameStart, length);
        } else {
            if (IsWheelEvent(event))
                fSums.Add(event);
            if (length < kMaxFrameEvents)
                continue;
            fSums = Sums{};
        }
        if (ready != frameStart)
            std::memmove(events + ready, events + frameStart, length * sizeof *events);
        ready += length;
        frameStart = i + 1;
    }
    fPending = count - frameStart;
    if (ready != frameStart)
        std::memmove(events + ready, events + frameStart, fPending * sizeof *events);
    return {ready, fPending};
}

size_t EvdevFrames::EndFrame(input_event* frame, size_t length)
{
    const Sums in = fSums;
    fSums = Sums{};
    if (!in.wheel)
        return length;
    const uint32 state = fSource != nullptr ? fSource->State() : fModifiers.State();
    const WheelRule rule = fFilter.RuleFor(state);
    if (!rule.bypass) {
        const WheelPair<int64> notches = in.Deltas(true);
        const float h = static_cast<float>(notches.h);
        const float v = static_cast<float>(notches.v);
        if (in.classic && fFilter.IsSecondWheel(h, v)) {
            length = RewriteSecondWheel(frame, length, rule, fFilter.SecondWheelTurnedUp(v));
        } else if (!rule.IsIdentity()) {
            for (size_t i = 0; i < length; i++) {
                if (IsWheelEvent(frame[i]))
                    MoveByRule(frame[i], rule);
            }
        }
    }
    if (fTrace != nullptr)
        Trace(in, frame, length, state);
    return length;
}

// The classic events become one event of the step, the high-resolution ones
// one event of the step in their units, each where the first of its kind
// stood.
size_t EvdevFrames::RewriteSecondWheel(input_event* frame, size_t length, const WheelRule& rule,
                                       bool turnedUp) const
{
    const AxisDelta<int64> steps[2] = {SecondWheelStep(rule, turnedUp, int64{1}),
                                       SecondWheelStep(rule, turnedUp, kHighResolutionNotch)};
    bool written[2] = {false, false}; // classic, high-resolution
    size_t kept = 0;
    for (size_t i = 0; i < length; i++) {
        input_event event = frame[i];
        if (IsWheelEvent(event)) {
            const int kind = IsHighResolution(event.code) ? 1 : 0;
            if (written[kind])
                continue;
            written[kind] = true;
            Write(event, steps[kind]);
        }
        frame[kept++] = event;
    }
    return kept;
}

void EvdevFrames::Trace(const Sums& in, const input_event* frame, size_t length, uint32 state) const
{
    Sums out;
    for (size_t i = 0; i < length; i++) {
        if (IsWheelEvent(frame[i]))
            out.Add(frame[i]);
    }
    fTrace->push_back({in.Deltas(in.classic), out.Deltas(in.classic), in.classic, state});
}
