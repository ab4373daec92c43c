/*
 * Plays one wheel event through a filter and collects its answer together with the deltas it left
 * in the message.
 */
#include <AppDefs.h>
#include <Host.h>
#include <List.h>

BMessage WheelMessage(float dx, float dy)
{
    BMessage message(B_MOUSE_WHEEL_CHANGED);
    message.AddFloat(kWheelDeltaXField, dx);
    message.AddFloat(kWheelDeltaYField, dy);
    return message;
}

HostedWheel HostWheelMessage(BInputServerFilter& filter, float dx, float dy, uint32 modifierState)
{
    BMessage message = WheelMessage(dx, dy);
    set_modifiers(modifierState);
    BList list;
    // The deltas start as dx and dy because FindFloat leaves its target alone on failure.
    HostedWheel hosted{filter.Filter(&message, &list), dx, dy};
    message.FindFloat(kWheelDeltaXField, &hosted.h);
    message.FindFloat(kWheelDeltaYField, &hosted.v);
    return hosted;
}
