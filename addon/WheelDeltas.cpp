// The wheel transformation of one message: second-wheel detection, then the
// rule.
#include "addon/Spindrel.h"
#include "addon/WheelFields.h"

#include <Message.h>

filter_result Spindrel::RewriteWheelDeltas(BMessage* message, uint32 state)
{
    float dx = 0.0f;
    float dy = 0.0f;
    // A message lacking either delta is passed on unchanged.
    if (message->FindFloat(kWheelDeltaXField, &dx) != B_OK ||
        message->FindFloat(kWheelDeltaYField, &dy) != B_OK)
        return B_DISPATCH_MESSAGE;

    const WheelRule rule = RuleFor(state);
    // With the default settings and no modifier active, (0, -2) matches the second wheel turned up
    // and becomes (-1, 0); (0, -1) does not match and stays as it is.
    const WheelPair<float> out = IsSecondWheel(dx, dy)
                                     ? Alone(SecondWheelStep(rule, SecondWheelTurnedUp(dy), 1.0f))
                                     : ApplyRule(rule, WheelPair<float>{dx, dy});
    message->ReplaceFloat(kWheelDeltaXField, out.h);
    message->ReplaceFloat(kWheelDeltaYField, out.v);
    return B_DISPATCH_MESSAGE;
}
