// What spindrel daemon does with each kind of device, decided on udev's
// facts alone; what it keeps of it for spindrel devices; and the modifier
// state it reads from the kernel's bitmaps.
#include "daemon/DeviceRole.h"
#include "daemon/DeviceStates.h"
#include "daemon/KernelModifiers.h"
#include "daemon/UdevFacts.h"

#include <InterfaceDefs.h>

#include <gtest/gtest.h>

#include <linux/input.h>

namespace {

DeviceFacts Mouse()
{
    DeviceFacts facts;
    facts.node = "/dev/input/event4";
    facts.name = "Logitech USB Receiver";
    facts.syspath = "/sys/devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0/input/input4/event4";
    facts.links = {"/dev/input/by-id/usb-Logitech_USB_Receiver-event-mouse"};
    facts.bus = "usb";
    facts.mouse = true;
    facts.wheel = true;
    return facts;
}

TEST(DeviceRole, EachKindOfDeviceIsGrabbedWatchedOrLeftForItsReason)
{
    const auto with = [](auto change) {
        DeviceFacts facts = Mouse();
        change(facts);
        return facts;
    };
    const std::string link = Mouse().links[0];
    const struct
    {
        const char* what;
        DeviceFacts facts;
        DeviceChoices choices;
        Role role;
        const char* reason;
    } cases[] = {
        {"a mouse with a wheel", Mouse(), {}, Role::Grab, "a mouse with a wheel"},
        {"a Bluetooth LE mouse, made through uhid",
         with([](DeviceFacts& f) {
             f.syspath = "/sys/devices/virtual/misc/uhid/0005:046D:B01A.0001/input/input9/event9";
         }),
         {},
         Role::Grab,
         "a mouse with a wheel"},
        {"a keyboard with a pointer",
         with([](DeviceFacts& f) { f.modifiers = true; }),
         {},
         Role::Grab,
         "a mouse with a wheel, and keys that count as modifiers"},
        {"the daemon's own copy, even named with --device",
         with([](DeviceFacts& f) { f.phys = "spindrel/usb/usb-0000:00:14.0-2/input0"; }),
         {{"/dev/input/event4"}, {}},
         Role::Leave,
         "a copy the daemon made"},
        {"a mouse excluded by its link",
         Mouse(),
         {{}, {link}},
         Role::Leave,
         "named with --exclude"},
        {"a mouse excluded by its name",
         Mouse(),
         {{}, {"Logitech USB Receiver"}},
         Role::Leave,
         "named with --exclude"},
        {"a mouse made with uinput",
         with([](DeviceFacts& f) { f.syspath = "/sys/devices/virtual/input/input20/event20"; }),
         {},
         Role::Leave,
         "made by uinput (another program's virtual device); name it with --device to take it"},
        {"a mouse made with uinput, named by its node",
         with([](DeviceFacts& f) { f.syspath = "/sys/devices/virtual/input/input20/event20"; }),
         {{"/dev/input/event4"}, {}},
         Role::Grab,
         "named with --device"},
        {"a pointer without a wheel",
         with([](DeviceFacts& f) { f.wheel = false; }),
         {},
         Role::Leave,
         "a pointer without a wheel"},
        {"a named device without a wheel",
         with([](DeviceFacts& f) { f.wheel = false; }),
         {{link}, {}},
         Role::Leave,
         "named with --device, but it has no wheel"},
        {"a touchpad with a keyboard's buttons",
         with([](DeviceFacts& f) { f.touchpad = true, f.modifiers = true; }),
         {},
         Role::Watch,
         "a touchpad: scrolling with it is the desktop's; its modifier keys and lock LEDs are "
         "watched"},
        {"a trackpoint",
         with([](DeviceFacts& f) { f.pointingStick = true; }),
         {},
         Role::Leave,
         "a trackpoint: scrolling with it is the desktop's"},
        {"a tablet",
         with([](DeviceFacts& f) { f.tablet = true; }),
         {},
         Role::Leave,
         "a tablet: scrolling with it is the desktop's"},
        {"a keyboard",
         with([](DeviceFacts& f) { f.mouse = false, f.wheel = false, f.modifiers = true; }),
         {},
         Role::Watch,
         "a keyboard: its modifier keys and lock LEDs are watched, never grabbed"},
        {"another tool's virtual keyboard",
         with([](DeviceFacts& f) {
             f.mouse = false, f.wheel = false, f.modifiers = true;
             f.syspath = "/sys/devices/virtual/input/input21/event21";
         }),
         {},
         Role::Watch,
         "a keyboard: its modifier keys and lock LEDs are watched, never grabbed"},
        {"a power button",
         with([](DeviceFacts& f) { f.mouse = false, f.wheel = false; }),
         {},
         Role::Leave,
         "neither a mouse nor a keyboard"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Decision decision = Decide(c.facts, c.choices);
        EXPECT_EQ(RoleName(decision.role), std::string(RoleName(c.role)));
        EXPECT_EQ(decision.reason, c.reason);
    }
}

TEST(DeviceRole, SysfsCapabilityBitmapsReadFromTheirLastWord)
{
    // A mouse's rel bitmap: REL_X, REL_Y, REL_HWHEEL, REL_WHEEL, REL_WHEEL_HI_RES,
    // REL_HWHEEL_HI_RES: 0x1943.
    EXPECT_TRUE(CapabilityHas("1943", REL_WHEEL));
    EXPECT_TRUE(CapabilityHas("1943", REL_HWHEEL_HI_RES));
    EXPECT_FALSE(CapabilityHas("3", REL_WHEEL));
    EXPECT_FALSE(CapabilityHas("", REL_X));
    // A keyboard's key bitmap: words of 64 bits, the most significant first;
    // KEY_LEFTCTRL is 29, in the last word, BTN_LEFT (272) in the fifth from it.
    const char* keys = "10000 0 0 0 20000000";
    EXPECT_TRUE(CapabilityHas(keys, KEY_LEFTCTRL));
    EXPECT_TRUE(CapabilityHas(keys, BTN_LEFT));
    EXPECT_FALSE(CapabilityHas(keys, KEY_LEFTSHIFT));
    EXPECT_FALSE(CapabilityHas(keys, KEY_MAX));
}

TEST(DeviceRole, TheKernelsKeyAndLedBitmapsGiveThePlatformsBits)
{
    unsigned char keys[KEY_CNT / 8 + 1] = {};
    unsigned char leds[LED_CNT / 8 + 1] = {};
    EXPECT_EQ(ModifierStateOf(keys, sizeof keys, leds, sizeof leds), 0u);
    keys[KEY_RIGHTCTRL / 8] |= 1 << (KEY_RIGHTCTRL % 8);
    keys[KEY_A / 8] |= 1 << (KEY_A % 8);
    leds[LED_SCROLLL / 8] |= 1 << (LED_SCROLLL % 8);
    EXPECT_EQ(ModifierStateOf(keys, sizeof keys, leds, sizeof leds),
              uint32{B_CONTROL_KEY | B_RIGHT_CONTROL_KEY | B_SCROLL_LOCK});
    // A bitmap shorter than the code holds nothing of it.
    EXPECT_EQ(ModifierStateOf(keys, 1, leds, 0), 0u);
}

TEST(DeviceStates, WhatTheDaemonDoesReadsBackAsWritten)
{
    const std::vector<DeviceState> states = {
        {"/dev/input/event4", "Logitech\tUSB Receiver", {Role::Grab, "a mouse with a wheel"}},
        {"/dev/input/event2", "AT keyboard", {Role::Watch, "a keyboard"}},
        {"/dev/input/event7", "Mouse", {Role::Leave, "another program holds it;\ntried again"}},
    };
    const std::vector<DeviceState> read = ParseStates(StatesText(states) + "broken line\n");
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[0].name, "Logitech USB Receiver"); // no field ends inside a name
    EXPECT_EQ(read[1].decision.role, Role::Watch);
    EXPECT_EQ(read[2].decision.role, Role::Leave);
    EXPECT_EQ(read[2].decision.reason, "another program holds it; tried again");
}

} // namespace
