// Plays the host for one message through the stand-in's helper, and reads
// back what the filter made of it as bits.
#ifndef SPINDREL_TEST_FILTER_HOST_H
#define SPINDREL_TEST_FILTER_HOST_H

#include "addon/WheelFields.h"
#include "inputserver/InputServer.h"
#include "support/FloatBits.h"

#include <AppDefs.h>

#include <gtest/gtest.h>

inline Deltas ReadDeltas(const BMessage& message)
{
    Deltas deltas{-12345.0f, -12345.0f};
    message.FindFloat(kWheelDeltaXField, &deltas.h);
    message.FindFloat(kWheelDeltaYField, &deltas.v);
    return deltas;
}

inline Deltas Filtered(BInputServerFilter& filter, float dx, float dy, uint32 modifierState = 0)
{
    const HostedWheel out = HostWheelMessage(filter, dx, dy, modifierState);
    EXPECT_EQ(out.result, B_DISPATCH_MESSAGE);
    return {out.h, out.v};
}

#endif // SPINDREL_TEST_FILTER_HOST_H
