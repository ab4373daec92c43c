/*
 * Runs a filter on a single wheel message built here and returns the deltas it leaves there.
 */
#include "HostedWheel.h"

#include <AppDefs.h>
#include <Host.h>
#include <InputServerFilter.h>
#include <List.h>
#include <Message.h>

static const char* const kDeltaX = "be:wheel_delta_x";
static const char* const kDeltaY = "be:wheel_delta_y";

WheelOutcome FilterWheel(BInputServerFilter& filter, float dx, float dy, uint32 modifierState)
{
    BMessage message(B_MOUSE_WHEEL_CHANGED);
    message.AddFloat(kDeltaX, dx);
    message.AddFloat(kDeltaY, dy);
    set_modifiers(modifierState);
    // Neither the filter's result nor anything it adds to this list is looked at; the outcome
    // comes from the message alone.
    BList list;
    filter.Filter(&message, &list);

    WheelOutcome outcome{dx, dy};
    message.FindFloat(kDeltaX, &outcome.h);
    message.FindFloat(kDeltaY, &outcome.v);
    return outcome;
}
