// What spindrel daemon does with each kind of device, decided on udev's
// facts alone; what it keeps of it for spindrel devices; and the modifier
// state it reads from the kernel's bitmaps.
#include "command/LinuxFile.h"
#include "command/PluggedDevices.h"
#include "daemon/CopyMark.h"
#include "daemon/DeviceError.h"
#include "daemon/DeviceRole.h"
#include "daemon/KernelModifiers.h"
#include "daemon/MouseCopy.h"
#include "daemon/RuntimeFolder.h"
#include "daemon/UdevFacts.h"
#include "harness/RunCommand.h"
#include "harness/TempDir.h"

#include <InterfaceDefs.h>

#include <gtest/gtest.h>

#include <linux/input.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

namespace {

// The base that the cases vary: a USB device with both mouse and wheel set, which is all Decide
// needs to grab it. No phys, parent or modifiers are given here, so a case that depends on one of
// them has to set it itself.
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

// Most cases change a fact or two of the mouse above, so a changed decision points at that fact.
// The exact reason is compared along with the role, because several different rules end in Leave
// and the role alone would not show which of them decided.
TEST(DeviceRole, EachKindOfDeviceIsGrabbedWatchedOrLeftForItsReason)
{
    // Starts from a fresh mouse on each call, so that what one case changes does not reach the
    // next.
    const auto with = [](auto change) {
        DeviceFacts facts = Mouse();
        change(facts);
        return facts;
    };
    // The string is copied out here because the DeviceFacts that Mouse() returns is gone at the
    // end of this statement; a reference to its link would dangle in the table below.
    const std::string link = Mouse().links[0];
    // In choices the first list holds what --device names and the second what --exclude names. The
    // cases also pin which rule comes first: the touchpad and the tablet still have mouse and
    // wheel set, yet are judged as touchpad and tablet, and naming a uinput mouse with --device
    // overrides the refusal of virtual devices, while naming a pointer without a wheel does not
    // get it grabbed.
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
             // This path lies under /sys/devices/virtual just as a uinput device's does, but
             // continues with misc/uhid instead of input. A rule that looked for "virtual" alone
             // would leave real Bluetooth mice ungrabbed.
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
        {"another's device with the phys of a copy",
         with([](DeviceFacts& f) { f.phys = "spindrel/usb/usb-0000:00:14.0-2/input0"; }),
         {},
         Role::Grab,
         "a mouse with a wheel"},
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
         with([](DeviceFacts& f) { f.pointingStick = true, f.wheel = false; }),
         {},
         Role::Leave,
         "a trackpoint: scrolling with it is the desktop's"},
        {"a trackpoint whose driver scrolls, as hid-lenovo's",
         with([](DeviceFacts& f) { f.pointingStick = true, f.mouse = false; }),
         {},
         Role::Grab,
         "a trackpoint whose driver scrolls with wheel events"},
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
             // Comma expressions keep the lambda to one statement; each assignment still takes
             // effect, from left to right.
             f.mouse = false, f.wheel = false, f.modifiers = true;
             // The same kind of uinput path that makes a mouse be left alone does not matter for a
             // keyboard: it is watched, not grabbed, so virtual keyboards still count for the
             // modifiers.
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
        // Roles are compared by name so that a failure prints words; making one side a std::string
        // compares the characters and not two pointers.
        EXPECT_EQ(RoleName(decision.role), std::string(RoleName(c.role)));
        EXPECT_EQ(decision.reason, c.reason);
    }
}

// A mouse's tilt, or the wheel of a receiver's consumer control, can be a
// node of its own beside the mouse's, on the same HID device.
TEST(DeviceRole, AWheelOnANodeOfItsOwnIsTakenWithTheMouseOfItsDevice)
{
    // Built from nothing rather than from Mouse(), so that mouse and wheel stay unset. What it has
    // is anyWheel, which by itself does not get a node grabbed: the case without a mouse ends in
    // "neither a mouse nor a keyboard".
    DeviceFacts tilt;
    tilt.node = "/dev/input/event5";
    tilt.name = "Microsoft Optical Mouse with Tilt Wheel Consumer Control";
    tilt.parent = "/sys/devices/virtual/misc/uhid/0003:045E:00D1.0001";
    tilt.anyWheel = true;
    DeviceFacts mouse = Mouse();
    mouse.parent = tilt.parent;
    // Copies the tilt node for each case, so the original stays as it is for the cases that use it
    // directly and for the GrabsAsMouse check at the end.
    const auto with = [&tilt](auto change) {
        DeviceFacts facts = tilt;
        change(facts);
        return facts;
    };
    const struct
    {
        const char* what;
        DeviceFacts facts;
        // The mouse found on the same device, or null for none. It points at the local above,
        // which outlives the table. The reason names this mouse's node, not the wheel's own.
        const DeviceFacts* mouse;
        DeviceChoices choices;
        Role role;
        // The cases separate typing from modifiers: a wheel node with a modifier is still taken,
        // but one with typing set is not, even where keyboard is unset, since grabbing it would
        // take its typed keys away from the desktop.
        std::string reason;
    } cases[] = {
        {"its wheel",
         tilt,
         &mouse,
         {},
         Role::Grab,
         "the wheel of the mouse /dev/input/event4, on the same device"},
        {"its wheel, and a modifier that types nothing (KEY_LEFTMETA)",
         with([](DeviceFacts& f) { f.modifiers = true; }),
         &mouse,
         {},
         Role::Grab,
         "the wheel of the mouse /dev/input/event4, on the same device"},
        {"a keyboard whose consumer keys cover AC Pan",
         with([](DeviceFacts& f) { f.keyboard = f.typing = f.modifiers = true; }),
         &mouse,
         {},
         Role::Watch,
         "a keyboard: its modifier keys and lock LEDs are watched, never grabbed"},
        {"keys that type, though udev calls it no keyboard",
         with([](DeviceFacts& f) { f.typing = true; }),
         &mouse,
         {},
         Role::Leave,
         "neither a mouse nor a keyboard"},
        {"no mouse on its device",
         tilt,
         nullptr,
         {},
         Role::Leave,
         "neither a mouse nor a keyboard"},
        {"no wheel",
         with([](DeviceFacts& f) { f.anyWheel = false; }),
         &mouse,
         {},
         Role::Leave,
         "neither a mouse nor a keyboard"},
        {"excluded", tilt, &mouse, {{}, {tilt.node}}, Role::Leave, "named with --exclude"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Decision decision = Decide(c.facts, c.choices, c.mouse);
        EXPECT_EQ(RoleName(decision.role), std::string(RoleName(c.role)));
        EXPECT_EQ(decision.reason, c.reason);
    }
    // A wheel node is taken along just where its mouse is itself grabbed. The last check shows
    // that the tilt node does not pass as a mouse, so one wheel node cannot bring in another.
    EXPECT_TRUE(GrabsAsMouse(mouse, {}));
    EXPECT_FALSE(GrabsAsMouse(mouse, {{}, {mouse.name}})) << "an excluded mouse brings no wheel";
    EXPECT_FALSE(GrabsAsMouse(tilt, {}));
}

// The policy over a whole list, as the daemon and spindrel devices place
// it: each device's role and the settings it runs, its wheel node with its
// mouse, whatever the order udev listed them in.
TEST(DeviceRole, EachDeviceOfAListIsPlacedWithItsBlock)
{
    TempDir dir;
    const LinuxFile settings(dir.Write("spindrel.settings", "wheel_speed 2\n"
                                                            "device 045e:00d1 {\n"
                                                            "  wheel_speed 1/2\n"
                                                            "}\n"
                                                            "device \"Ignored Mouse\" {\n"
                                                            "  ignore yes\n"
                                                            "}\n"));
    const std::string parent = "/sys/devices/virtual/misc/uhid/0003:045E:00D1.0001";
    // Makes a mouse with a node and IDs of its own, then lets the case change it. The vendor and
    // product are what the block "045e:00d1" is matched by, so both nodes of the tilt mouse carry
    // the same pair.
    const auto device = [](const char* node, const char* name, uint16_t vendor, uint16_t product,
                           auto change) {
        DeviceFacts facts = Mouse();
        facts.node = std::string("/dev/input/") + node;
        // node + 5 skips the five letters of "event": "event7" gives "7", and the path ends in
        // input7/event7. A node name that does not begin with "event" would give a wrong path
        // here.
        facts.syspath = "/sys/devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0/input/input" +
                        std::string(node + 5) + "/" + node;
        facts.name = name;
        // Mouse() gives one fixed link; left in place, all these devices would share it, though a
        // link should lead to a single device.
        facts.links.clear();
        facts.vendor = vendor;
        facts.product = product;
        change(facts);
        return facts;
    };
    const auto same = [](DeviceFacts&) {};
    // The tilt node first, before its mouse: placing finds the mouse anyway.
    const std::vector<DeviceFacts> found = {
        device("event5", "Tilt Mouse Consumer Control", 0x045e, 0x00d1,
               [&](DeviceFacts& f) {
                   // With mouse and wheel cleared, this node can be grabbed only through the mouse
                   // that has the same parent, which is event4.
                   f.mouse = f.wheel = false;
                   f.anyWheel = true;
                   f.parent = parent;
               }),
        device("event4", "Tilt Mouse", 0x045e, 0x00d1, [&](DeviceFacts& f) { f.parent = parent; }),
        device("event6", "Ignored Mouse", 0x1d50, 0x0001, same),
        device("event7", "Plain Mouse", 0x1d50, 0x0002, same),
        device("event8", "Excluded Mouse", 0x1d50, 0x0003, same),
        device("event9", "Typing", 0x0001, 0x0001,
               [](DeviceFacts& f) {
                   f.mouse = f.wheel = false;
                   f.modifiers = true;
               }),
    };
    const DeviceChoices choices{{}, {"Excluded Mouse"}};
    // The result keeps the order and the length of the list given, so placed[i] belongs to
    // found[i] and to expected[i]. The daemon needs this to match a decision to its device.
    const std::vector<Placed> placed = PlaceUnder(settings, found, choices);
    const struct
    {
        Role role;
        std::string settings;
    } expected[] = {
        {Role::Grab, "the block on line 2 (device \"045e:00d1\")"},
        {Role::Grab, "the block on line 2 (device \"045e:00d1\")"},
        {Role::Leave, "the block on line 5 (device \"Ignored Mouse\")"},
        {Role::Grab, "the top-level settings"},
        {Role::Leave, "the top-level settings"},
        {Role::Watch, "the top-level settings"},
    };
    // Ends the test on a wrong count, before the loop could index past the end of the expected
    // roles.
    ASSERT_EQ(placed.size(), std::size(expected));
    for (size_t i = 0; i < placed.size(); i++) {
        SCOPED_TRACE(found[i].name + ": " + placed[i].decision.reason);
        EXPECT_EQ(RoleName(placed[i].decision.role), std::string(RoleName(expected[i].role)));
        // A block is reported for devices that are left or watched too: the ignored mouse shows
        // the block that ignores it, and the excluded one, which has no block, shows the top-level
        // settings.
        EXPECT_EQ(settings.BlockText(placed[i].block), expected[i].settings);
    }
    // The reasons tell apart what the roles cannot: the tilt node was grabbed through its mouse
    // although it was listed first, and event8 was left for its exclusion and not for a lack of
    // wheel.
    EXPECT_EQ(placed[0].decision.reason,
              "the wheel of the mouse /dev/input/event4, on the same device");
    EXPECT_EQ(placed[4].decision.reason, "named with --exclude");
}

// Code n is bit n % 64 of the word n / 64 places before the last one. Reading from the front would
// go wrong, as the number of words printed varies.
TEST(DeviceRole, SysfsCapabilityBitmapsReadFromTheirLastWord)
{
    // A mouse's rel bitmap: REL_X, REL_Y, REL_HWHEEL, REL_WHEEL, REL_WHEEL_HI_RES,
    // REL_HWHEEL_HI_RES: 0x1943.
    EXPECT_TRUE(CapabilityHas("1943", REL_WHEEL));
    // REL_HWHEEL_HI_RES is 12, the top bit of 0x1943, while "3" has just bits 0 and 1, the two
    // pointer axes. An empty bitmap has no bit set, not even code 0.
    EXPECT_TRUE(CapabilityHas("1943", REL_HWHEEL_HI_RES));
    EXPECT_FALSE(CapabilityHas("3", REL_WHEEL));
    EXPECT_FALSE(CapabilityHas("", REL_X));
    // A keyboard's key bitmap: words of 64 bits, the most significant first;
    // KEY_LEFTCTRL is 29, in the last word, BTN_LEFT (272) in the fifth from it.
    const char* keys = "10000 0 0 0 20000000";
    // 0x20000000 is bit 29, KEY_LEFTCTRL. BTN_LEFT is 272 = 4 * 64 + 16, so it is bit 16, 0x10000,
    // of the word four before the last.
    EXPECT_TRUE(CapabilityHas(keys, KEY_LEFTCTRL));
    EXPECT_TRUE(CapabilityHas(keys, BTN_LEFT));
    EXPECT_FALSE(CapabilityHas(keys, KEY_LEFTSHIFT));
    // KEY_MAX is 767, which would be in the twelfth word from the end. There are five, so the
    // answer must be no, without reading before the start of the text.
    EXPECT_FALSE(CapabilityHas(keys, KEY_MAX));
}

TEST(DeviceRole, TheKernelsKeyAndLedBitmapsGiveThePlatformsBits)
{
    // One byte for every eight codes, plus one so that a count not divisible by eight would still
    // fit. Both arrays start zeroed, which stands for no key held and no LED lit.
    unsigned char keys[KEY_CNT / 8 + 1] = {};
    unsigned char leds[LED_CNT / 8 + 1] = {};
    EXPECT_EQ(ModifierStateOf(keys, sizeof keys, leds, sizeof leds), 0u);
    // Here the lowest bit of the first byte is code 0, unlike the sysfs text: KEY_RIGHTCTRL, 97,
    // is bit 1 of byte 12.
    keys[KEY_RIGHTCTRL / 8] |= 1 << (KEY_RIGHTCTRL % 8);
    // A held key that is no modifier, which must add nothing to the result.
    keys[KEY_A / 8] |= 1 << (KEY_A % 8);
    leds[LED_SCROLLL / 8] |= 1 << (LED_SCROLLL % 8);
    // The right Control key sets two bits, the general one and that of its side. The scroll lock
    // bit comes from the LED bitmap, not from a key, so it tells the lock's state and not whether
    // its key is down.
    EXPECT_EQ(ModifierStateOf(keys, sizeof keys, leds, sizeof leds),
              uint32{B_CONTROL_KEY | B_RIGHT_CONTROL_KEY | B_SCROLL_LOCK});
    // A bitmap shorter than the code holds nothing of it.
    EXPECT_EQ(ModifierStateOf(keys, 1, leds, 0), 0u);
}

DeviceState Listed(const char* node, const char* name, const char* ids, const char* link,
                   Decision decision, const char* settings)
{
    DeviceState device;
    device.node = node;
    device.name = name;
    device.ids = ids;
    device.link = link;
    device.decision = std::move(decision);
    device.settings = settings;
    return device;
}

// Tabs separate the fields and newlines end the records, so the values here contain tabs, a
// backslash and a newline: unless they are escaped when written and restored when read, a device's
// name could split its record or add another.
TEST(DaemonState, WhatTheDaemonDoesReadsBackAsWritten)
{
    DaemonState state;
    state.process = {4321, 987654};
    state.settings = {SettingsInUse::LastGood, "/etc/spindrel/spindrel\tsettings",
                      "2026-12-25 10:04", "/var/lib/spindrel/last\tgood"};
    state.devices.push_back(Listed("/dev/input/event4", "Logitech\tUSB\\Receiver\n", "046d:c52b",
                                   "/dev/input/by-id/usb-Logitech_USB_Receiver-event-mouse",
                                   {Role::Grab, "a mouse with a wheel"},
                                   "the block on line 3 (device \"Logitech\tUSB\")"));
    // Name, link and settings are empty here. Empty fields have to keep their place, or the ones
    // after them would move into the wrong member.
    state.devices.push_back(
        Listed("/dev/input/event2", "", "0001:0001", "", {Role::Watch, "a keyboard"}, ""));
    state.devices.push_back(Listed("/dev/input/event7", "Mouse", "1d50:6190", "",
                                   {Role::Leave, "another program holds it"}, ""));
    const DaemonState read = ParseState(StateText(state), "state");
    EXPECT_EQ(read.process.pid, 4321);
    EXPECT_EQ(read.process.started, 987654u);
    EXPECT_EQ(read.settings.source, SettingsInUse::LastGood);
    EXPECT_EQ(read.settings.file, state.settings.file);
    EXPECT_EQ(read.settings.saved, state.settings.saved);
    EXPECT_EQ(read.settings.copy, state.settings.copy);
    ASSERT_EQ(read.devices.size(), 3u);
    for (size_t i = 0; i < 3; i++) {
        EXPECT_EQ(read.devices[i].node, state.devices[i].node);
        EXPECT_EQ(read.devices[i].name, state.devices[i].name) << "names kept byte for byte";
        EXPECT_EQ(read.devices[i].ids, state.devices[i].ids);
        EXPECT_EQ(read.devices[i].link, state.devices[i].link);
        EXPECT_EQ(read.devices[i].decision.role, state.devices[i].decision.role);
        EXPECT_EQ(read.devices[i].decision.reason, state.devices[i].decision.reason);
        EXPECT_EQ(read.devices[i].settings, state.devices[i].settings);
    }
}

TEST(DaemonState, AnyLineThatDoesNotReadIsTold)
{
    DaemonState state;
    state.process = {4321, 987654};
    state.devices.push_back(
        Listed("/dev/input/event4", "Mouse", "046d:c52b", "", {Role::Grab, "a mouse"}, "the top"));
    // Four lines: the heading, the process, the settings and one device; the line numbers expected
    // below follow from this. The cases cut at the first "grab", "device", "settings" or
    // "built-in" they find, so none of these words may occur earlier in the text than the place
    // meant.
    const std::string good = StateText(state);
    // A heading with another number gets advice to restart the daemon, while a heading of another
    // form just does not read. The PID of twenty nines is beyond 64 bits and must be refused, not
    // wrapped. The binary case passes its length, 4, since the text would otherwise end at its
    // leading zero byte.
    const struct
    {
        const char* what;
        std::string text;
        const char* told;
    } cases[] = {
        {"empty", "", "state does not name the daemon's process and settings"},
        {"cut short", good.substr(0, good.size() - 3), "line 4 of state is cut short"},
        {"another first line", "spindrel 2\n" + good.substr(good.find('\n') + 1),
         "line 1 of state does not read"},
        {"another version", "spindrel-state 1\n" + good.substr(good.find('\n') + 1),
         "state was written by a spindrel daemon of another version: restart it (systemctl "
         "restart spindrel)"},
        {"an unknown role",
         good.substr(0, good.find("grab")) + "take" + good.substr(good.find("grab") + 4),
         "line 4 of state does not read"},
        {"a field too few", good + "device\t/dev/input/event5\tleave\n",
         "line 5 of state does not read"},
        {"a bad escape", good + "device\ta\tleave\tb\tc\td\\x\te\tf\n",
         "line 5 of state does not read"},
        {"no process", "spindrel-state 2\n" + good.substr(good.find("device")),
         "line 2 of state does not read"},
        {"no settings", good.substr(0, good.find("settings")) + good.substr(good.find("device")),
         "line 3 of state does not read"},
        {"an unknown source",
         good.substr(0, good.find("built-in")) + "elsewhere" +
             good.substr(good.find("built-in") + 8),
         "line 3 of state does not read"},
        {"a PID of 0", "spindrel-state 2\nprocess\t0\t5\n", "line 2 of state does not read"},
        {"a PID too long", "spindrel-state 2\nprocess\t99999999999999999999\t5\n",
         "line 2 of state does not read"},
        {"binary", std::string("\0\x01\xff\n", 4), "line 1 of state does not read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            ParseState(c.text, "state");
            // Reached just when ParseState accepts the text, which is the failure here.
            ADD_FAILURE() << "read";
        } catch (const DeviceError& error) {
            EXPECT_EQ(error.Text(), c.told);
        }
    }
}

TEST(DaemonState, OnlyARegularFileWithinItsSizeIsReadAndThisProcessRuns)
{
    TempDir dir;
    const RuntimeFolder folder(dir.Path("run"));
    // No state written yet is an empty result and no error; the DeviceError cases below are for
    // something that is there but cannot be accepted.
    EXPECT_FALSE(folder.ReadState().has_value()) << "none yet";
    // The descriptor holds the lock, so it has to stay in a variable. A second attempt is refused
    // even within the same process, and reports this with an invalid descriptor instead of
    // waiting.
    const Descriptor lock = folder.TakeLock();
    ASSERT_TRUE(lock.Valid());
    EXPECT_FALSE(folder.TakeLock().Valid()) << "held";
    DaemonState state;
    state.process = ThisProcess();
    EXPECT_TRUE(Runs(state.process));
    // A process is known by its PID and its start together, since the kernel hands out PIDs again.
    // A state left by a dead daemon is then not taken for a living one's, even if its PID is in
    // use.
    EXPECT_FALSE(Runs({state.process.pid, state.process.started + 1})) << "a PID used again";
    folder.WriteState(state);
    ASSERT_TRUE(folder.ReadState().has_value());
    EXPECT_EQ(folder.ReadState()->process.pid, state.process.pid);

    const auto refused = [&folder](const std::string& told) {
        try {
            folder.ReadState();
            ADD_FAILURE() << "read";
        } catch (const DeviceError& error) {
            EXPECT_NE(error.Text().find(told), std::string::npos) << error.Text();
        }
    };
    // Each of the next steps needs the path free: mkfifo and symlink fail where something already
    // exists.
    folder.RemoveState();
    ASSERT_EQ(mkfifo(folder.StatePath().c_str(), 0644), 0);
    refused("not a regular file"); // and no wait for a writer
    folder.RemoveState();
    // /dev/zero never ends, so a reader that followed the link and read up to the end would not
    // come back.
    ASSERT_EQ(symlink("/dev/zero", folder.StatePath().c_str()), 0);
    refused("not a regular file");
    folder.RemoveState();
    // One byte over the limit. The text would not parse either, but the error expected is the one
    // about its size.
    dir.Write("run/state", std::string(RuntimeFolder::kMaxStateBytes + 1, 'x'));
    refused("larger than");
}
} // namespace

// spindrel devices lists what the running daemon recorded in node order,
// numbers by their value, each copy right after its mouse.
TEST(DaemonState, DevicesListsInNodeOrderEachCopyAfterItsMouse)
{
    TempDir dir;
    const RuntimeFolder folder(dir.Path("run"));
    DaemonState state;
    // The test's own process is recorded as the daemon's because it is certain to be running while
    // the command reads the state.
    state.process = ThisProcess();
    // Sorted as text, event10 and event12 would come before event2; by number they come last.
    const char* nodes[] = {"/dev/input/event10", "/dev/input/event12", "/dev/input/event2",
                           "/dev/input/event0",  "/dev/input/event3",  "/dev/input/event1"};
    for (const char* node : nodes) {
        state.devices.push_back(Listed(node, "A", "0001:0001", "", {Role::Leave, "left"}, ""));
    }
    // A copy is tied to its mouse by its reason, kCopyReason followed by the mouse's node: event12
    // is the copy of event10, and event3 that of event0. The second pair is the telling one, as
    // event3 has to move ahead of event1 and event2.
    state.devices[1].decision.reason = kCopyReason + std::string(nodes[0]);
    state.devices[4].decision.reason = kCopyReason + std::string(nodes[3]);
    // The folder has to exist before the state is written, and this test takes no lock first.
    mkdir(dir.Path("run").c_str(), 0755);
    folder.WriteState(state);
    const CommandResult listed =
        RunCommand("RUNTIME_DIRECTORY=" + dir.Path("run") + " " + SPINDREL_COMMAND + " devices");
    ASSERT_EQ(listed.status, 0) << listed.out;
    std::vector<std::string> order;
    std::istringstream lines(listed.out);
    for (std::string line; std::getline(lines, line);) {
        // rfind with position 0 tests whether the line begins with the prefix. Other lines are
        // passed over, and the node is what stands before the first space.
        if (line.rfind("/dev/input/", 0) == 0)
            order.push_back(line.substr(0, line.find(' ')));
    }
    EXPECT_EQ(order, (std::vector<std::string>{"/dev/input/event0", "/dev/input/event3",
                                               "/dev/input/event1", "/dev/input/event2",
                                               "/dev/input/event10", "/dev/input/event12"}))
        << listed.out;
}

// A device chooses its phys: its copy's is one word of printable text.
TEST(DeviceRole, ACopysPhysIsOneWordOfPrintableText)
{
    DeviceFacts facts = Mouse();
    facts.phys = "usb-\n\x1b[2J phys\xc3\xa9";
    // Each unfit byte becomes one underscore: the newline, the escape and the space, and both
    // bytes of the accented letter, which therefore gives two.
    EXPECT_EQ(CopyPhys(facts), "spindrel/usb/usb-__[2J_phys__");
    facts.bus = "";
    facts.phys = std::string(100, 'a');
    // An empty bus is written as "none", so the middle part is never missing. The limit of 64
    // characters applies to the device's own phys, not to the whole: 100 become 64 after the
    // prefix.
    EXPECT_EQ(CopyPhys(facts), "spindrel/none/" + std::string(64, 'a'));
}

// A copy's mark stands while any copy of its phys lives, and goes with the
// last, its folders with it; the udev rule looks where the daemon marks.
TEST(DeviceRole, ACopysMarkStandsWhileACopyOfItsPhysLives)
{
    TempDir dir;
    const std::string marks = dir.Path("copies");
    const std::string phys = "spindrel/usb/usb-0000:00:14.0-2/input0";
    // The mark is a directory whose path is the phys itself, so the slashes in the phys make
    // nested folders under marks.
    const auto marked = [&] {
        struct stat status;
        return stat((marks + "/" + phys).c_str(), &status) == 0 && S_ISDIR(status.st_mode);
    };
    {
        // Held by pointer so that it can be ended by reset() while the test goes on to look at the
        // result.
        auto mouse = std::make_unique<CopyMark>(marks, phys);
        {
            // A second mark on the same phys, as for a mouse and its separate wheel node. It has
            // to accept the folder that is already there, and its end must not remove it while the
            // first mark lives.
            const CopyMark wheel(marks, phys);
            EXPECT_TRUE(marked());
        }
        EXPECT_TRUE(marked()) << "the mouse's copy still lives";
        mouse.reset();
        EXPECT_FALSE(marked());
    }
    EXPECT_NE(access((marks + "/spindrel").c_str(), F_OK), 0) << "the folders it made are gone";

    std::ifstream rules(SPINDREL_SOURCE "/daemon/61-spindrel.rules");
    const std::string text((std::istreambuf_iterator<char>(rules)), {});
    // udev replaces $attr{phys} with the device's phys, which gives the same path that CopyMark
    // makes under kCopyMarks. The two are written in separate places, so changing one without the
    // other fails here, as does a rules file that cannot be opened, since its text is then empty.
    EXPECT_NE(text.find(std::string("TEST!=\"") + kCopyMarks + "/$attr{phys}\""),
              std::string::npos);
}
