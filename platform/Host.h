// Host stand-in: what a host (the spindrel command, a test, a benchmark) uses
// to play the Input Server's part. Add-on code never includes this.
#ifndef _SPINDREL_STANDIN_HOST_H
#define _SPINDREL_STANDIN_HOST_H

#include <InputServerFilter.h>
#include <Message.h>
#include <SupportDefs.h>

// Sets what modifiers() answers from now on, for every thread.
void set_modifiers(uint32 state);

// A B_MOUSE_WHEEL_CHANGED message carrying the two deltas.
BMessage WheelMessage(float dx, float dy);

// What came back of a wheel message handed to a filter.
struct HostedWheel
{
    filter_result result;
    float h; // "be:wheel_delta_x" afterwards
    float v; // "be:wheel_delta_y" afterwards
};

// Hosts one wheel message: sets the modifier state, hands the filter a wheel
// message carrying (dx, dy) and reads back both fields.
HostedWheel HostWheelMessage(BInputServerFilter& filter, float dx, float dy, uint32 modifierState);

#endif // _SPINDREL_STANDIN_HOST_H
