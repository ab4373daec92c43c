// The one rule by which the filter moves wheel deltas, for both hosts: the
// add-on applies it to a message's float deltas, the Linux host to event
// values in 64-bit integers. Only pairs of numbers: no host's types.
#ifndef SPINDREL_WHEEL_RULE_H
#define SPINDREL_WHEEL_RULE_H

#include "addon/ExactProduct.h"

#include <SupportDefs.h>

// The rule runs on every wheel message, so its callers always get it
// inlined, whatever the compiler would weigh.
#if defined(__GNUC__)
#define SPINDREL_RULE inline __attribute__((always_inline))
#else
#define SPINDREL_RULE inline
#endif

// A horizontal and a vertical delta, in the platform's directions: positive
// scrolls right and down.
template <typename Number>
struct WheelPair
{
    Number h;
    Number v;
};

// What the filter does to wheel deltas under one modifier state.
struct WheelRule
{
    bool bypass;     // the message is left untouched
    bool swap;       // the horizontal delta goes to the vertical axis, and back
    bool accelerate; // multiply by factor
    uint32 factor;
    bool invertHorizontal; // negate what goes out on the horizontal axis
    bool invertVertical;

    // The factor the rule multiplies every delta by: 1 unless accelerating.
    uint32 Factor() const { return accelerate ? factor : 1; }
    // Whether every delta comes out as it went in.
    bool IsIdentity() const
    {
        return !swap && !(accelerate && factor != 1) && !invertHorizontal && !invertVertical;
    }
};

// The number kinds: a float's product rounded once and a negation that keeps
// a zero's sign, so that an idle axis never turns into -0; an integer's
// product exact in 64 bits, for any 32-bit value and factor.
SPINDREL_RULE float Multiplied(float delta, uint32 factor)
{
    return MultiplyExactly(delta, factor);
}
SPINDREL_RULE float Negated(float delta)
{
    return delta != 0.0f ? delta * -1.0f : delta;
}
SPINDREL_RULE int64 Multiplied(int64 delta, uint32 factor)
{
    return delta * static_cast<int64>(factor);
}
SPINDREL_RULE int64 Negated(int64 delta)
{
    return -delta;
}

// One delta moved by the rule: multiplied by the factor while accelerating,
// moved to the other axis while swapped, negated where that axis is inverted.
template <typename Number>
struct AxisDelta
{
    bool vertical; // the axis it goes out on
    Number value;
};

template <typename Number>
SPINDREL_RULE AxisDelta<Number> ApplyRule(const WheelRule& rule, bool vertical, Number delta)
{
    if (rule.accelerate)
        delta = Multiplied(delta, rule.factor);
    const bool outVertical = vertical != rule.swap;
    if (outVertical ? rule.invertVertical : rule.invertHorizontal)
        delta = Negated(delta);
    return {outVertical, delta};
}

// A delta on its axis, and zero on the other.
template <typename Number>
SPINDREL_RULE WheelPair<Number> Alone(const AxisDelta<Number>& delta)
{
    return delta.vertical ? WheelPair<Number>{Number{0}, delta.value}
                          : WheelPair<Number>{delta.value, Number{0}};
}

// Both deltas of a message moved by the rule.
template <typename Number>
SPINDREL_RULE WheelPair<Number> ApplyRule(const WheelRule& rule, const WheelPair<Number>& deltas)
{
    const AxisDelta<Number> h = ApplyRule(rule, false, deltas.h);
    const AxisDelta<Number> v = ApplyRule(rule, true, deltas.v);
    return h.vertical ? WheelPair<Number>{v.value, h.value} : WheelPair<Number>{h.value, v.value};
}

// What a report of the second wheel becomes: one horizontal step of unit,
// backwards when the wheel was turned up, moved by the rule as any delta is.
template <typename Number>
SPINDREL_RULE AxisDelta<Number> SecondWheelStep(const WheelRule& rule, bool turnedUp, Number unit)
{
    return ApplyRule(rule, false, turnedUp ? Negated(unit) : unit);
}

#endif // SPINDREL_WHEEL_RULE_H
