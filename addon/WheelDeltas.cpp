// The wheel transformation: second-wheel detection, swap, acceleration and
// inversion of one wheel message's deltas.
#include "ExactProduct.h"
#include "ModifierMask.h"
#include "Spindrel.h"

#include <InterfaceDefs.h>
#include <Message.h>

static const char* const kDeltaX = "be:wheel_delta_x";
static const char* const kDeltaY = "be:wheel_delta_y";

// Exact comparisons: -0 matches 0, a NaN matches nothing.
bool Spindrel::IsSecondWheel(float dx, float dy) const
{
    return (dx == x2_up || dx == x2_down) && (dy == y2_up || dy == y2_down);
}

filter_result Spindrel::RewriteWheelDeltas(BMessage* message, uint32 state)
{
    float dx = 0.0f;
    float dy = 0.0f;
    if (message->FindFloat(kDeltaX, &dx) != B_OK || message->FindFloat(kDeltaY, &dy) != B_OK)
        return B_DISPATCH_MESSAGE;

    const bool swap = toggle_wheels != IsActive(wheel_toggle_key, state);
    const bool accelerate = speedup_factor != 0 && IsActive(accel_key, state);

    float h;
    float v;
    if (IsSecondWheel(dx, dy)) {
        // The direction comes from dy alone, even when dx matched the other pattern.
        float step = dy == y2_up ? -1.0f : 1.0f;
        if (accelerate)
            step = MultiplyExactly(step, speedup_factor);
        h = swap ? 0.0f : step;
        v = swap ? step : 0.0f;
    } else {
        if (accelerate) {
            dx = MultiplyExactly(dx, speedup_factor);
            dy = MultiplyExactly(dy, speedup_factor);
        }
        h = swap ? dy : dx;
        v = swap ? dx : dy;
    }

    // A zero of either sign stays as it is, so an idle axis never turns into -0.
    if (invert_horizontal && h != 0.0f)
        h *= -1.0f;
    if (invert_vertical && v != 0.0f)
        v *= -1.0f;

    message->ReplaceFloat(kDeltaX, h);
    message->ReplaceFloat(kDeltaY, v);
    return B_DISPATCH_MESSAGE;
}
