/*
 * Keeps a modifier state for modifiers() to report, and runs a wheel message through a filter,
 * reading the deltas back from the same message afterwards.
 */
#include "inputserver/InputServer.h"

#include "addon/WheelFields.h"

#include <AppDefs.h>
#include <InterfaceDefs.h>

#include <atomic>

// Relaxed is enough: the state is one word with no data hanging off it.
static std::atomic<uint32> sModifierState{0};

uint32 modifiers()
{
    return sModifierState.load(std::memory_order_relaxed);
}

void SetModifiers(uint32 state)
{
    sModifierState.store(state, std::memory_order_relaxed);
}

HostMessage WheelMessage(float dx, float dy)
{
    HostMessage message(B_MOUSE_WHEEL_CHANGED);
    message.AddFloat(kWheelDeltaXField, dx);
    message.AddFloat(kWheelDeltaYField, dy);
    return message;
}

HostedWheel HostWheelMessage(BInputServerFilter& filter, float dx, float dy, uint32 modifierState)
{
    HostMessage message = WheelMessage(dx, dy);
    // Set before Filter runs, so that a filter calling modifiers() gets this state; it stays set
    // after the call.
    SetModifiers(modifierState);
    HostedWheel hosted{filter.Filter(&message, nullptr), dx, dy};
    message.FindFloat(kWheelDeltaXField, &hosted.h);
    message.FindFloat(kWheelDeltaYField, &hosted.v);
    return hosted;
}
