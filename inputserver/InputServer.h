// The Input Server's part, as the hosts off the platform play it (the spindrel
// command, the tests, the benchmarks): the modifier state that modifiers()
// answers, and the messages handed to a filter. The add-on never includes
// this.
#ifndef SPINDREL_INPUT_SERVER_H
#define SPINDREL_INPUT_SERVER_H

#include <InputServerFilter.h>
#include <Message.h>
#include <SupportDefs.h>

// The platform's code of a mouse moved: a message that is not a wheel's.
enum
{
    B_MOUSE_MOVED = 0x5F4D4D56 // '_MMV'
};

// Sets what modifiers() answers from now on, for every thread.
void SetModifiers(uint32 state);

// A message as the host fills it.
class HostMessage : public BMessage
{
  public:
    using BMessage::AddFloat;
    using BMessage::AddInt32;
    using BMessage::BMessage;
};

// A B_MOUSE_WHEEL_CHANGED message carrying the two deltas.
HostMessage WheelMessage(float dx, float dy);

// What came back of a wheel message handed to a filter.
struct HostedWheel
{
    filter_result result;
    float h; // the horizontal delta afterwards
    float v; // the vertical delta afterwards
};

// Hosts one wheel message: sets the modifier state, hands the filter a wheel
// message carrying (dx, dy) and reads back both fields. The filter is given
// no list: the add-on never touches it.
HostedWheel HostWheelMessage(BInputServerFilter& filter, float dx, float dy, uint32 modifierState);

#endif // SPINDREL_INPUT_SERVER_H
