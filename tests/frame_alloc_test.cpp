// The daemon's frame path allocates nothing: a mouse's events read a batch
// at a time, rewritten by the rule with the keyboards' state asked of the
// kernel, scaled by the speed, and written to the copy in one write.
#include "daemon/KernelModifiers.h"
#include "evdev/EvdevFrames.h"
#include "harness/AllocationHooks.h"
#include "support/Events.h"

#include <InterfaceDefs.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

// Named for gtest, which would otherwise print the shape's bytes, padding and all.
void PrintTo(const WheelShape& shape, std::ostream* out)
{
    *out << WheelSpeedText(shape.horizontal) << " across, " << WheelSpeedText(shape.vertical)
         << " up and down" << (shape.highResolution ? "" : ", no high resolution")
         << (shape.curve.IsOn() ? ", accelerated" : "")
         << (shape.debounce > 0 ? ", debounced" : "");
}

namespace {

// A thousand frames of a mouse at work: motion, buttons, both wheels in
// notches and in fractions, and the second wheel.
std::vector<input_event> MouseAtWork()
{
    const Stream kinds[] = {
        {{EV_REL, REL_X, 3}, {EV_REL, REL_Y, -1}, kSyn},
        {WheelHiRes(15), kSyn},
        {Wheel(1), WheelHiRes(120), kSyn},
        {{EV_KEY, BTN_LEFT, 1}, {EV_MSC, MSC_SCAN, 90001}, kSyn},
        {HWheel(-1), HWheelHiRes(-120), {EV_REL, REL_X, 1}, kSyn},
        {Wheel(-2), WheelHiRes(-240), kSyn},
        {{EV_KEY, BTN_LEFT, 0}, kSyn},
    };
    std::vector<input_event> events;
    for (int frame = 0; frame < 1000; frame++) {
        for (const Ev& e : kinds[frame % std::size(kinds)])
            events.push_back(Raw(e, frame));
    }
    return events;
}

// At the speed of 1, at one that is scaled with its remainders, and with
// acceleration and debounce on as well.
class FramePath : public ::testing::TestWithParam<WheelShape>
{
};

TEST_P(FramePath, AThousandFramesAllocateNothing)
{
    Spindrel filter(nullptr, nullptr);
    filter.invert_vertical = true;
    filter.accel_key = B_LEFT_OPTION_KEY;
    filter.bypass_key = B_CONTROL_KEY;
    filter.y2_up = -2;
    // Keyboards that do not answer: the state is asked all the same.
    KernelModifiers keyboards;
    const int keyboard = open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int copy = open("/dev/null", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(keyboard, 0);
    ASSERT_GE(copy, 0);
    for (int i = 0; i < 4; i++)
        keyboards.Add(keyboard);
    // The reads' buffer, which the frames rewrite where it is.
    std::vector<input_event> events = MouseAtWork();
    EvdevFrames frames(filter, GetParam(), CopyResolution::Both, nullptr, &keyboards);
    auto out = std::make_unique<EventWriter>(copy);

    allocation_hooks::StartWatching();
    // Reads of a frame, then of many, as a slow or a fast mouse brings them.
    for (size_t at = 0, read = 3; at < events.size(); at += read, read = read * 2 % 61 + 1) {
        frames.Take(events.data() + at, std::min(read, events.size() - at), 0, *out);
        ASSERT_EQ(out->Flush(), 0);
    }
    frames.Finish(*out);
    ASSERT_EQ(out->Flush(), 0);
    allocation_hooks::StopWatching();
    EXPECT_EQ(allocation_hooks::WatchedAllocations(), 0);
    close(keyboard);
    close(copy);
}

WheelShape Scaled()
{
    WheelShape shape;
    shape.horizontal = {7, 20};
    shape.vertical = {3, 2};
    return shape;
}

WheelShape Felt()
{
    WheelShape shape = Scaled();
    shape.curve = BuiltInCurve();
    shape.debounce = 60;
    return shape;
}

INSTANTIATE_TEST_SUITE_P(Speeds, FramePath, ::testing::Values(WheelShape{}, Scaled(), Felt()));

} // namespace
