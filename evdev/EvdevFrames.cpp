#include "EvdevFrames.h"

#include <cstdint>
#include <cstring>

namespace {

// High-resolution wheel units per notch.
const int64 kHighResolutionNotch = 120;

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

uint16_t WheelCode(bool vertical, bool highResolution)
{
    if (vertical)
        return highResolution ? REL_WHEEL_HI_RES : REL_WHEEL;
    return highResolution ? REL_HWHEEL_HI_RES : REL_HWHEEL;
}

// A delta on the platform's axis as the event value of that axis: the
// vertical axis is the other way round.
int64 EventValue(bool vertical, int64 delta)
{
    return vertical ? -delta : delta;
}

bool IsIdentity(const WheelRule& rule)
{
    return !rule.swap && !(rule.accelerate && rule.factor != 1) && !rule.invertHorizontal &&
           !rule.invertVertical;
}

// The first wheel's rule on one event: (h, v) to (v, h) when swapped, times
// the factor when accelerating, negated where inverted. The product of a
// 32-bit value and a 32-bit factor is exact in 64 bits.
void Map(input_event& event, const WheelRule& rule)
{
    const bool vertical = IsVertical(event.code);
    int64 delta = EventValue(vertical, event.value);
    if (rule.accelerate)
        delta *= rule.factor;
    const bool outVertical = vertical != rule.swap;
    if (outVertical ? rule.invertVertical : rule.invertHorizontal)
        delta = -delta;
    event.code = WheelCode(outVertical, IsHighResolution(event.code));
    event.value = Clamped(EventValue(outVertical, delta));
}

} // namespace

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

EventBlock EvdevFrames::Process(input_event* events, size_t count)
{
    size_t ready = 0;      // the frames done, compacted at the front
    size_t frameStart = 0; // the first event of the frame being read
    for (size_t i = fPending; i < count; i++) {
        const input_event& event = events[i];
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
    const uint32 state = fModifiers.State();
    const WheelRule rule = fFilter.RuleFor(state);
    if (!rule.bypass) {
        if (in.classic &&
            fFilter.IsSecondWheel(static_cast<float>(in.h), static_cast<float>(-in.w))) {
            length = RewriteSecondWheel(frame, length, rule,
                                        fFilter.SecondWheelStep(static_cast<float>(-in.w)));
        } else if (!IsIdentity(rule)) {
            for (size_t i = 0; i < length; i++) {
                if (IsWheelEvent(frame[i]))
                    Map(frame[i], rule);
            }
        }
    }
    if (fTrace != nullptr)
        Trace(in, frame, length, state);
    return length;
}

// The classic events become one event of the step, the high-resolution ones
// one event of 120 times it, each where the first of its kind stood.
size_t EvdevFrames::RewriteSecondWheel(input_event* frame, size_t length, const WheelRule& rule,
                                       float direction) const
{
    int64 step = direction < 0 ? -1 : 1;
    if (rule.accelerate)
        step *= rule.factor;
    const bool vertical = rule.swap;
    if (vertical ? rule.invertVertical : rule.invertHorizontal)
        step = -step;

    bool classicWritten = false;
    bool highResolutionWritten = false;
    size_t kept = 0;
    for (size_t i = 0; i < length; i++) {
        input_event event = frame[i];
        if (IsWheelEvent(event)) {
            const bool highResolution = IsHighResolution(event.code);
            bool& written = highResolution ? highResolutionWritten : classicWritten;
            if (written)
                continue;
            written = true;
            event.code = WheelCode(vertical, highResolution);
            event.value =
                Clamped(EventValue(vertical, highResolution ? kHighResolutionNotch * step : step));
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
    // The message's deltas: notches, or fractions of one.
    const auto deltas = [](const Sums& sums, bool notches, float* h, float* v) {
        const float scale = notches ? 1.0f : static_cast<float>(kHighResolutionNotch);
        *h = static_cast<float>(notches ? sums.h : sums.hh) / scale;
        *v = static_cast<float>(-(notches ? sums.w : sums.wh)) / scale;
    };
    WheelFrame traced{0, 0, 0, 0, state};
    deltas(in, in.classic, &traced.inH, &traced.inV);
    deltas(out, in.classic, &traced.outH, &traced.outV);
    fTrace->push_back(traced);
}
