// The wheel transformation: second-wheel detection, swap, acceleration and
// inversion of one wheel message's deltas.
#include "ExactProduct.h"
#include "Spindrel.h"
#include "WheelFields.h"

#include <InterfaceDefs.h>
#include <Message.h>

// A zero of either sign stays as it is, so an idle axis never turns into -0.
static float Inverted(float delta, bool invert)
{
    return invert && delta != 0.0f ? delta * -1.0f : delta;
}

filter_result Spindrel::RewriteWheelDeltas(BMessage* message, uint32 state)
{
    float dx = 0.0f;
    float dy = 0.0f;
    if (message->FindFloat(kWheelDeltaXField, &dx) != B_OK ||
        message->FindFloat(kWheelDeltaYField, &dy) != B_OK)
        return B_DISPATCH_MESSAGE;

    const WheelRule rule = RuleFor(state);
    float h;
    float v;
    if (IsSecondWheel(dx, dy)) {
        float step = SecondWheelStep(dy);
        if (rule.accelerate)
            step = MultiplyExactly(step, rule.factor);
        h = rule.swap ? 0.0f : step;
        v = rule.swap ? step : 0.0f;
    } else {
        if (rule.accelerate) {
            dx = MultiplyExactly(dx, rule.factor);
            dy = MultiplyExactly(dy, rule.factor);
        }
        h = rule.swap ? dy : dx;
        v = rule.swap ? dx : dy;
    }
    message->ReplaceFloat(kWheelDeltaXField, Inverted(h, rule.invertHorizontal));
    message->ReplaceFloat(kWheelDeltaYField, Inverted(v, rule.invertVertical));
    return B_DISPATCH_MESSAGE;
}
