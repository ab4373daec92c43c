// A watched keyboard on Debian's kernel: its descriptor brings the daemon
// its modifier keys and lock LEDs and nothing typed, and its state is kept
// from them as they come.
#include "daemon/KernelModifiers.h"
#include "harness/kernel/HidDescriptors.h"
#include "harness/kernel/InputNodes.h"
#include "harness/kernel/Uhid.h"

#include <InterfaceDefs.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// The boot keyboard's usage of the key A.
const uint8_t kKeyA = 0x04;

// What the descriptor brings within a moment.
std::vector<Event> Brought(int fd)
{
    std::vector<Event> events;
    pollfd readable{fd, POLLIN, 0};
    while (poll(&readable, 1, 300) > 0) {
        input_event event;
        while (read(fd, &event, sizeof event) == sizeof event)
            events.push_back({event.type, event.code, event.value});
    }
    return events;
}

TEST(KernelModifiers, AWatchedKeyboardBringsItsModifiersAloneAndNothingTyped)
{
    const HidIdentity identity{"Spindrel Masked Keyboard", BUS_USB, 0x1d50, 0x61f5, 1};
    UhidDevice keyboard(identity, kBootKeyboard);
    const std::string node = WaitForNode(identity.name, Origin::Uhid);
    ASSERT_NE(node, "");
    NoAutorepeat(node);
    const int fd = open(node.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    KernelModifiers modifiers;
    ASSERT_TRUE(modifiers.Watch(fd)) << "the kernel masks what a reader gets";

    // Typed: A alone, then A under Shift.
    keyboard.Send({0, 0, kKeyA, 0, 0, 0, 0, 0});
    keyboard.Send(KeyboardReport(0));
    keyboard.Send({kLeftShift, 0, kKeyA, 0, 0, 0, 0, 0});
    const std::vector<Event> brought = Brought(fd);
    EXPECT_EQ(brought, (std::vector<Event>{{EV_KEY, KEY_LEFTSHIFT, 1}, {EV_SYN, SYN_REPORT, 0}}))
        << "no A, no scan code, no frame of A alone";

    // Kept as they come: Shift up, then down, and the Scroll Lock LED.
    const uint32 wanted = B_SHIFT_KEY | B_LEFT_SHIFT_KEY | B_SCROLL_LOCK;
    EXPECT_EQ(modifiers.State(wanted), 0u) << "the Shift brought above went to the test";
    keyboard.Send(KeyboardReport(kLeftShift));
    std::this_thread::sleep_for(100ms);
    ASSERT_EQ(modifiers.Read(fd), 0);
    EXPECT_EQ(modifiers.State(wanted), 0u) << "still down: no change came";
    keyboard.Send(KeyboardReport(0));
    keyboard.Send(KeyboardReport(kLeftShift));
    const int led = open(node.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(led, 0);
    const input_event on[2] = {{{}, EV_LED, LED_SCROLLL, 1}, {{}, EV_SYN, SYN_REPORT, 0}};
    ASSERT_EQ(write(led, on, sizeof on), static_cast<ssize_t>(sizeof on));
    close(led);
    std::this_thread::sleep_for(100ms);
    ASSERT_EQ(modifiers.Read(fd), 0);
    EXPECT_EQ(modifiers.State(wanted), wanted);
    EXPECT_EQ(modifiers.State(B_SCROLL_LOCK), uint32{B_SCROLL_LOCK}) << "only the bits asked for";
    modifiers.Remove(fd);
    EXPECT_EQ(modifiers.State(wanted), 0u);
    close(fd);
}

// A keyboard watched while a modifier is held counts it from the start,
// and its release as it comes.
TEST(KernelModifiers, AKeyboardWatchedWhileHeldCountsItsStateAtOnce)
{
    const HidIdentity identity{"Spindrel Held Keyboard", BUS_USB, 0x1d50, 0x61f6, 1};
    UhidDevice keyboard(identity, kBootKeyboard);
    const std::string node = WaitForNode(identity.name, Origin::Uhid);
    ASSERT_NE(node, "");
    NoAutorepeat(node);
    keyboard.Send(KeyboardReport(kLeftCtrl));
    std::this_thread::sleep_for(100ms);
    const int fd = open(node.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    KernelModifiers modifiers;
    ASSERT_TRUE(modifiers.Watch(fd));
    EXPECT_EQ(modifiers.State(B_CONTROL_KEY | B_LEFT_CONTROL_KEY),
              uint32{B_CONTROL_KEY | B_LEFT_CONTROL_KEY});
    keyboard.Send(KeyboardReport(0));
    std::this_thread::sleep_for(100ms);
    ASSERT_EQ(modifiers.Read(fd), 0);
    EXPECT_EQ(modifiers.State(B_CONTROL_KEY), 0u);
    close(fd);
}

} // namespace
