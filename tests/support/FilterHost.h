// Plays the host for one message: sets the modifier state, hands a wheel
// message to the filter and reads back what it made of it.
#ifndef SPINDREL_TEST_FILTER_HOST_H
#define SPINDREL_TEST_FILTER_HOST_H

#include "FloatBits.h"

#include <gtest/gtest.h>

#include <AppDefs.h>
#include <Host.h>
#include <InputServerFilter.h>
#include <List.h>
#include <Message.h>

inline const char* const kDeltaX = "be:wheel_delta_x";
inline const char* const kDeltaY = "be:wheel_delta_y";

inline BMessage WheelMessage(float dx, float dy)
{
    BMessage message(B_MOUSE_WHEEL_CHANGED);
    message.AddFloat(kDeltaX, dx);
    message.AddFloat(kDeltaY, dy);
    return message;
}

inline Deltas ReadDeltas(const BMessage& message)
{
    Deltas deltas{-12345.0f, -12345.0f};
    message.FindFloat(kDeltaX, &deltas.h);
    message.FindFloat(kDeltaY, &deltas.v);
    return deltas;
}

inline Deltas Filtered(BInputServerFilter& filter, float dx, float dy, uint32 modifierState = 0)
{
    BMessage message = WheelMessage(dx, dy);
    set_modifiers(modifierState);
    BList list;
    EXPECT_EQ(filter.Filter(&message, &list), B_DISPATCH_MESSAGE);
    return ReadDeltas(message);
}

#endif // SPINDREL_TEST_FILTER_HOST_H
