// spindrel daemon's acceleration and debounce on a real mouse's descriptor,
// as Debian's libinput reads the copy: the scrolling follows the curve at
// the pace the kernel stamped the mouse's reports, and a worn wheel's jump
// back never reaches libinput.
#include "harness/kernel/Guest.h"
#include "kernel/DaemonRun.h"
#include "kernel/LibinputEvents.h"
#include "kernel/SpeedMouse.h"

#include <gtest/gtest.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

double MonotonicSeconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Sends steps up, gap apart, and returns when each was sent: uhid hands a
// report to the kernel's HID drivers in the write, so the kernel stamps it
// between the two clock readings around the write.
std::vector<double> SpinStamped(SpeedMouse& mouse, int steps, std::chrono::microseconds gap)
{
    std::vector<double> stamps;
    for (int i = 0; i < steps; i++) {
        const double before = MonotonicSeconds();
        mouse.Device().Send(MouseReport(1));
        stamps.push_back((before + MonotonicSeconds()) / 2);
        std::this_thread::sleep_for(gap);
    }
    return stamps;
}

// The curve 8:1 20:2 60:6, in 256ths, rounded as the daemon rounds it.
double Gain256(double speed)
{
    double gain = speed <= 8    ? 1
                  : speed <= 20 ? 1 + (speed - 8) / 12
                  : speed <= 60 ? 2 + (speed - 20) / 10
                                : 6;
    return std::round(gain * 256);
}

// What the curve makes of steps of kStep at those stamps: over the last 8
// frames, the units after the first over the gaps, each at most 150 ms.
double CurveTotal(const std::vector<double>& stamps)
{
    double total = 0;
    for (size_t i = 0; i < stamps.size(); i++) {
        const size_t first = i >= 7 ? i - 7 : 0;
        double seconds = 0;
        for (size_t j = first + 1; j <= i; j++)
            seconds += std::min(stamps[j] - stamps[j - 1], 0.150);
        const double speed =
            seconds > 0 ? kStep * static_cast<double>(i - first) / 120 / seconds : 0;
        total += kStep * Gain256(speed) / 256;
    }
    return total;
}

TEST(DaemonFeel, LibinputScrollsAsTheCurveGivesAtThePaceOfTheMouse)
{
    SpeedMouse mouse("Spindrel Spun Wheel", 0x6210);
    ASSERT_NE(mouse.Node(), "");
    const struct
    {
        const char* what;
        int steps;
        std::chrono::microseconds gap;
    } spins[] = {
        {"slow: 6 notches a second, on the flat of the curve", 24, 40ms},
        {"fast: up to 50 notches a second", 48, 5ms},
    };
    for (const auto& spin : spins) {
        SCOPED_TRACE(spin.what);
        DaemonRun daemon("wheel_acceleration 8:1 20:2 60:6\n");
        const std::string copy = WaitForNode(mouse.MouseName(), Origin::Uinput);
        ASSERT_NE(copy, "") << daemon.Log();
        LibinputEvents libinput(copy);
        ASSERT_TRUE(libinput.Ready());
        const std::vector<double> stamps = SpinStamped(mouse, spin.steps, spin.gap);
        std::this_thread::sleep_for(500ms);
        const LibinputScroll scroll = libinput.Stop();
        // The kernel's stamp of each report lies within the write that
        // sent it, well under a millisecond here; 3% of the total, and a
        // step, hold what that moves the measured speed by.
        const double expected = CurveTotal(stamps);
        std::printf("%s: libinput scrolled %.0f, the curve gives %.0f at the stamps, %d unscaled\n",
                    spin.what, -scroll.vertical, expected, spin.steps * kStep);
        EXPECT_NEAR(-scroll.vertical, expected, expected * 0.03 + kStep) << scroll.log;
        EXPECT_EQ(scroll.down, 0) << scroll.log;
        EXPECT_FALSE(scroll.kernelBug) << scroll.log;
        EXPECT_EQ(daemon.Stop(), 0);
        ASSERT_TRUE(WaitForNodeGone(copy));
    }
}

TEST(DaemonFeel, AWornWheelsJumpBackNeverReachesLibinput)
{
    SpeedMouse mouse("Spindrel Worn Wheel", 0x6211);
    DaemonRun daemon("wheel_debounce 200\n");
    const std::string copy = WaitForNode(mouse.MouseName(), Origin::Uinput);
    ASSERT_NE(copy, "") << daemon.Log();
    LibinputEvents libinput(copy);
    ASSERT_TRUE(libinput.Ready());
    // Two notches up, one notch back in a flick, two more up.
    mouse.Spin(8);
    for (int i = 0; i < 4; i++) {
        mouse.Device().Send(MouseReport(-1));
        std::this_thread::sleep_for(2ms);
    }
    mouse.Spin(8);
    std::this_thread::sleep_for(500ms);
    const LibinputScroll scroll = libinput.Stop();
    EXPECT_EQ(-scroll.vertical, 16.0 * kStep) << scroll.log;
    EXPECT_EQ(scroll.down, 0) << "only forward scrolling:\n" << scroll.log;
    EXPECT_FALSE(scroll.kernelBug) << scroll.log;

    // A real reversal, a spin back: held no more than a notch, then gone
    // through whole.
    LibinputEvents after(copy);
    ASSERT_TRUE(after.Ready());
    mouse.Spin(8);
    mouse.Spin(-8);
    std::this_thread::sleep_for(500ms);
    const LibinputScroll reversed = after.Stop();
    EXPECT_EQ(reversed.vertical, 0.0) << "as far back as up:\n" << reversed.log;
    EXPECT_GT(reversed.down, 0) << reversed.log;
    EXPECT_EQ(daemon.Stop(), 0);
}

// A step back held by the worn-wheel filter, and the wheel going on the old
// way within the window while the daemon is stopped (load, swapping): the
// frames queued meanwhile are read before the clock lets anything out, so
// the jump is dropped as it is without the stall.
TEST(DaemonFeel, AStallOfTheDaemonLetsNoJumpThrough)
{
    SpeedMouse mouse("Spindrel Stalled Wheel", 0x6212);
    DaemonRun daemon("wheel_debounce 200\n");
    const std::string copy = WaitForNode(mouse.MouseName(), Origin::Uinput);
    ASSERT_NE(copy, "") << daemon.Log();
    for (const bool stalled : {false, true}) {
        SCOPED_TRACE(stalled ? "stopped 2 s after the step back" : "the control: no stall");
        LibinputEvents libinput(copy);
        ASSERT_TRUE(libinput.Ready());
        mouse.Spin(8);
        mouse.Device().Send(MouseReport(-1));
        // Read and held before the stop.
        std::this_thread::sleep_for(5ms);
        if (stalled) {
            ASSERT_EQ(daemon.Signal(SIGSTOP), 0);
        }
        mouse.Spin(4);
        if (stalled) {
            std::this_thread::sleep_for(2s);
            ASSERT_EQ(daemon.Signal(SIGCONT), 0);
        }
        std::this_thread::sleep_for(500ms);
        const LibinputScroll scroll = libinput.Stop();
        EXPECT_EQ(scroll.down, 0) << "no jump back:\n" << scroll.log;
        EXPECT_EQ(-scroll.vertical, 12.0 * kStep) << scroll.log;
    }
    EXPECT_EQ(daemon.Stop(), 0);
}

} // namespace
