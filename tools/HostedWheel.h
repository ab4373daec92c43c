// Plays the Input Server's part for one wheel message, as the command's verbs
// host the filter.
#ifndef SPINDREL_HOSTED_WHEEL_H
#define SPINDREL_HOSTED_WHEEL_H

#include <SupportDefs.h>

class BInputServerFilter;

struct WheelOutcome
{
    float h; // "be:wheel_delta_x" after the filter
    float v; // "be:wheel_delta_y" after the filter
};

// Sets the modifier state, hands the filter a B_MOUSE_WHEEL_CHANGED message
// carrying dx and dy, and reads back both fields.
WheelOutcome FilterWheel(BInputServerFilter& filter, float dx, float dy, uint32 modifierState);

#endif // SPINDREL_HOSTED_WHEEL_H
