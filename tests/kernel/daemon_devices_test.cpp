// spindrel daemon with what real devices bring: real report descriptors
// through the kernel's own HID drivers (a wheel on a node of its own, one
// declared and never sent, a keyboard that declares one, TrackPoints whose
// driver scrolls), a keyboard and mouse in one node, and names a device
// chooses.
#include "harness/kernel/Guest.h"
#include "harness/kernel/HidDescriptors.h"
#include "harness/kernel/InputNodes.h"
#include "harness/kernel/Uhid.h"
#include "harness/kernel/UinputMouse.h"
#include "harness/RunCommand.h"
#include "kernel/DaemonRun.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/input.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

namespace {

using namespace std::chrono_literals;

const std::string kDevices = SPINDREL_SOURCE "/tests/kernel/devices/";

std::string NodeNamed(const std::vector<std::pair<std::string, std::string>>& nodes,
                      const std::string& suffix)
{
    for (const auto& [name, node] : nodes) {
        if (name.size() >= suffix.size() &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            return node;
    }
    return "";
}

bool Has(const Frame& frame, const Event& event)
{
    return std::find(frame.begin(), frame.end(), event) != frame.end();
}

// The Microsoft tilt mouse: report 0x11 is the mouse (buttons, x, y,
// wheel, AC Pan), 0x13 the Consumer Control collection's AC Pan.
std::vector<uint8_t> MicrosoftMouse(int8_t wheel, int8_t pan)
{
    return {0x11, 0, 0, 0, static_cast<uint8_t>(wheel), static_cast<uint8_t>(pan)};
}
std::vector<uint8_t> MicrosoftTilt(int8_t pan)
{
    return {0x13, static_cast<uint8_t>(pan)};
}
// The Rapoo: report 2 is its Consumer Control, one usage of 16 bits.
std::vector<uint8_t> RapooConsumer(uint16_t usage)
{
    return {0x02, static_cast<uint8_t>(usage & 0xff), static_cast<uint8_t>(usage >> 8)};
}
const uint16_t kVolumeIncrement = 0xe9;

TEST(DaemonDevices, EveryWheelOfARealMouseIsFilteredAndANodeThatNeverSendsOneCostsNothing)
{
    const HidRecording microsoft = ReadHidRecording(kDevices + "ms_045e_00d1.hid");
    const HidRecording rapoo = ReadHidRecording(kDevices + "rapoo_24ae_2015.hid");
    UhidDevice tiltMouse(microsoft);
    UhidDevice receiver(rapoo);
    const auto msNodes = WaitForNodesOf(0x045e, 0x00d1, 2);
    const auto rapooNodes = WaitForNodesOf(0x24ae, 0x2015, 3);
    ASSERT_EQ(msNodes.size(), 2u);
    ASSERT_EQ(rapooNodes.size(), 3u);
    const std::string msMouse = NodeNamed(msNodes, " Mouse");
    const std::string msTilt = NodeNamed(msNodes, " Consumer Control");
    const std::string rapooConsumer = NodeNamed(rapooNodes, " Consumer Control");
    ASSERT_NE(msTilt, "");
    ASSERT_NE(rapooConsumer, "");

    // What the kernel makes of each report, read before anything grabs.
    Frame tilted, panned, turned;
    {
        NodeReader tilt(msTilt), mouse(msMouse);
        tiltMouse.Send(MicrosoftTilt(1));
        tilted = tilt.Next();
        tiltMouse.Send(MicrosoftMouse(0, 1));
        panned = mouse.Next();
        tiltMouse.Send(MicrosoftMouse(1, 0));
        turned = mouse.Next();
    }
    ASSERT_TRUE(Has(tilted, {EV_REL, REL_HWHEEL_HI_RES, 120})) << Describe(tilted);
    // The Resolution Multiplier of 4 is set: a step of the wheel is 30.
    ASSERT_TRUE(Has(turned, {EV_REL, REL_WHEEL_HI_RES, 30})) << Describe(turned);

    DaemonRun daemon("invert_horizontal yes\ninvert_vertical yes\n");
    const std::string tiltCopy =
        WaitForNode(microsoft.identity.name + " Consumer Control", Origin::Uinput);
    const std::string mouseCopy = WaitForNode(microsoft.identity.name + " Mouse", Origin::Uinput);
    const std::string consumerCopy =
        WaitForNode(rapoo.identity.name + " Consumer Control", Origin::Uinput);
    ASSERT_NE(tiltCopy, "") << daemon.Log();
    ASSERT_NE(mouseCopy, "") << daemon.Log();
    ASSERT_NE(consumerCopy, "") << daemon.Log();
    // A wheel on a node of its own is no mouse: the start counts the mice,
    // with their nodes.
    const std::string log = daemon.Log();
    const auto lines = [&log](const std::string& part) {
        size_t count = 0;
        for (size_t at = 0; (at = log.find(part, at)) != std::string::npos; at += part.size())
            count++;
        return count;
    };
    const size_t mice = lines(": grab: a mouse with a wheel"), nodes = lines(": grab: ");
    EXPECT_EQ(nodes, mice + 2) << log;
    EXPECT_NE(log.find("started: " + std::to_string(mice) + " mice grabbed on " +
                       std::to_string(nodes) + " nodes, "),
              std::string::npos)
        << log;
    {
        NodeReader tilt(tiltCopy), mouse(mouseCopy);
        tiltMouse.Send(MicrosoftTilt(1));
        EXPECT_EQ(tilt.Next(), HorizontalTimes(tilted, -1)) << "the tilt, on its own node";
        tiltMouse.Send(MicrosoftMouse(0, 1));
        EXPECT_EQ(mouse.Next(), HorizontalTimes(panned, -1)) << "AC Pan, on the mouse's node";
        tiltMouse.Send(MicrosoftMouse(1, 0));
        EXPECT_EQ(mouse.Next(), VerticalTimes(turned, -1)) << "a step of the wheel";
    }

    // The Rapoo's Consumer Control declares a wheel and never sends one: its
    // keys come through its copy, and none stays held when the daemon goes.
    const std::string listed = RunCommand(std::string(SPINDREL_COMMAND) + " devices").out;
    const std::string wheelLine = rapoo.identity.name + " Consumer Control\": the wheel of the "
                                                        "mouse ";
    const size_t line = listed.find("\n" + rapooConsumer + " ");
    ASSERT_NE(line, std::string::npos) << listed;
    const std::string described = listed.substr(line + 1, listed.find('\n', line + 1) - line - 1);
    EXPECT_NE(described.find(" grab "), std::string::npos) << described;
    EXPECT_NE(described.find(wheelLine), std::string::npos) << described;
    NodeReader consumer(consumerCopy);
    receiver.Send(RapooConsumer(kVolumeIncrement));
    EXPECT_TRUE(Has(consumer.Next(), {EV_KEY, KEY_VOLUMEUP, 1}));
    receiver.Send(RapooConsumer(0));
    EXPECT_TRUE(Has(consumer.Next(), {EV_KEY, KEY_VOLUMEUP, 0}));
    receiver.Send(RapooConsumer(kVolumeIncrement));
    EXPECT_TRUE(Has(consumer.Next(), {EV_KEY, KEY_VOLUMEUP, 1}));
    // A reader already waiting sees the copy's last frame.
    ASSERT_EQ(daemon.Signal(SIGTERM), 0);
    EXPECT_TRUE(Has(consumer.Next(), {EV_KEY, KEY_VOLUMEUP, 0})) << "released as the copy goes";
    EXPECT_EQ(daemon.Stop(), 0) << daemon.Log();
    receiver.Send(RapooConsumer(0));
}

// The line spindrel devices gives a node.
std::string ListedLine(const std::string& node)
{
    const std::string listed = RunCommand(std::string(SPINDREL_COMMAND) + " devices").out;
    const size_t line = listed.find("\n" + node + " ");
    if (line == std::string::npos)
        return "not listed:\n" + listed;
    return listed.substr(line + 1, listed.find('\n', line + 1) - line - 1);
}

// The TrackPoint keyboards' report 0x16: hid-lenovo makes its two bytes
// REL_HWHEEL and REL_WHEEL, the scrolling of the stick with the middle
// button held.
std::vector<uint8_t> TrackPointScroll(int8_t horizontal, int8_t vertical)
{
    return {0x16, static_cast<uint8_t>(horizontal), static_cast<uint8_t>(vertical)};
}

TEST(DaemonDevices, AKeyboardThatDeclaresAWheelIsWatchedAndATrackPointThatScrollsItselfIsTaken)
{
    const HidRecording microsoft = ReadHidRecording(kDevices + "ms_045e_07df.hid");
    UhidDevice keyboard(microsoft);
    const auto keyboardNodes = WaitForNodesOf(0x045e, 0x07df, 7);
    const std::string keys = NodeNamed(keyboardNodes, " Keyboard");
    const std::string pointer = NodeNamed(keyboardNodes, " Mouse");
    ASSERT_NE(keys, "");
    ASSERT_NE(pointer, "");
    const struct
    {
        const char* file;
        uint16_t product;
    } trackPoints[] = {{"lenovo_17ef_6047_1.hid", 0x6047}, {"lenovo_17ef_60ee.hid", 0x60ee}};
    std::vector<std::unique_ptr<UhidDevice>> sticks;
    std::vector<std::string> stickNodes, stickNames;
    for (const auto& t : trackPoints) {
        const HidRecording recording = ReadHidRecording(kDevices + t.file);
        sticks.push_back(std::make_unique<UhidDevice>(recording));
        const auto nodes = WaitForNodesOf(0x17ef, t.product, 1);
        ASSERT_EQ(nodes.size(), 1u) << t.file;
        stickNames.push_back(nodes[0].first);
        stickNodes.push_back(nodes[0].second);
    }

    DaemonRun daemon("invert_vertical yes\n");
    ASSERT_TRUE(daemon.HasStarted()) << daemon.Log();
    ASSERT_NE(WaitForNode(microsoft.identity.name + " Mouse", Origin::Uinput), "") << daemon.Log();
    // Its consumer keys cover AC Pan, so the node declares REL_HWHEEL: its
    // typing must not go through a copy.
    const std::string watched = ListedLine(keys);
    EXPECT_NE(watched.find(" watch "), std::string::npos) << watched;
    EXPECT_NE(watched.find("a keyboard: its modifier keys and lock LEDs are watched"),
              std::string::npos)
        << watched;
    EXPECT_TRUE(Grabbable(keys)) << "nothing holds the keyboard";

    for (size_t i = 0; i < sticks.size(); i++) {
        SCOPED_TRACE(stickNames[i]);
        const std::string copy = WaitForNode(stickNames[i], Origin::Uinput);
        ASSERT_NE(copy, "") << daemon.Log();
        const std::string taken = ListedLine(stickNodes[i]);
        EXPECT_NE(taken.find(" grab "), std::string::npos) << taken;
        EXPECT_NE(taken.find("a trackpoint whose driver scrolls with wheel events"),
                  std::string::npos)
            << taken;
        NodeReader reader(copy);
        sticks[i]->Send(TrackPointScroll(0, 1));
        EXPECT_EQ(reader.Next(), (Frame{{EV_REL, REL_WHEEL, -1}, {EV_SYN, SYN_REPORT, 0}}))
            << "inverted, as a mouse's wheel";
        sticks[i]->Send(TrackPointScroll(1, 0));
        EXPECT_EQ(reader.Next(), (Frame{{EV_REL, REL_HWHEEL, 1}, {EV_SYN, SYN_REPORT, 0}}));
    }
    EXPECT_EQ(daemon.Stop(), 0) << daemon.Log();
}

// One application collection with a keyboard's keys and a wheeled pointer,
// as a Logitech K400 behind a receiver: the kernel gives it one node.
std::vector<uint8_t> KeyboardWithPointer()
{
    std::vector<uint8_t> d;
    AddItem(d, {0x05, 0x01, 0x09, 0x06, 0xa1, 0x01}); // Keyboard, Application
    AddItem(d, {0x05, 0x07, 0x19, 0xe0, 0x29, 0xe7, 0x15, 0x00, 0x25, 0x01, 0x75, 0x01, 0x95, 0x08,
                0x81, 0x02}); // the eight modifiers
    AddItem(d, {0x95, 0x01, 0x75, 0x08, 0x15, 0x00, 0x25, 0x65, 0x19, 0x00, 0x29, 0x65, 0x81,
                0x00});                               // one key
    AddItem(d, {0x05, 0x01, 0x09, 0x01, 0xa1, 0x00}); // Pointer, Physical
    AddItem(d, {0x05, 0x09, 0x19, 0x01, 0x29, 0x03, 0x15, 0x00, 0x25, 0x01, 0x95,
                0x03, 0x75, 0x01, 0x81, 0x02, 0x95, 0x01, 0x75, 0x05, 0x81, 0x01}); // three buttons
    AddItem(d, {0x05, 0x01, 0x09, 0x30, 0x09, 0x31, 0x09, 0x38, 0x15, 0x81, 0x25, 0x7f, 0x75, 0x08,
                0x95, 0x03, 0x81, 0x06}); // x, y, wheel
    AddItem(d, {0xc0, 0xc0});
    return d;
}
const uint8_t kUsageA = 0x04;

// How many times the key repeats on the node while it is held for a while.
int RepeatsWhileHeld(UhidDevice& device, const std::string& node)
{
    NodeReader out(node);
    device.Send({0, kUsageA, 0, 0, 0, 0});
    std::this_thread::sleep_for(1200ms);
    device.Send({0, 0, 0, 0, 0, 0});
    int repeats = 0;
    for (Frame frame; !(frame = out.Next(500ms)).empty();)
        repeats +=
            static_cast<int>(std::count(frame.begin(), frame.end(), Event{EV_KEY, KEY_A, 2}));
    return repeats;
}

TEST(DaemonDevices, AKeyboardAndMouseInOneNodeRepeatsKeysAsOftenAsTheDevice)
{
    const HidIdentity identity{"Spindrel Keyboard With Pointer", BUS_USB, 0x1d50, 0x61d0, 1};
    UhidDevice device(identity, KeyboardWithPointer());
    const std::string node = WaitForNode(identity.name, Origin::Uhid);
    ASSERT_NE(node, "");
    const int own = RepeatsWhileHeld(device, node);
    ASSERT_GT(own, 10) << "the kernel repeats the device's keys";
    DaemonRun daemon("");
    const std::string copy = WaitForNode(identity.name, Origin::Uinput);
    ASSERT_NE(copy, "") << daemon.Log();
    ASSERT_TRUE(WaitUntil([&] { return !Grabbable(node); })) << daemon.Log();
    // Under emulation the kernel's timers run late now and then: a repeat
    // or two either way, where the copy's own repeat would double them.
    const int copied = RepeatsWhileHeld(device, copy);
    EXPECT_GE(copied, own - 3);
    EXPECT_LE(copied, own + 3) << "the copy repeats on its own";
}

TEST(DaemonDevices, ANameADeviceChoseIsOneSafeLineAndEveryMouseGetsACopy)
{
    // 78 bytes, then two characters of two bytes: the 79th byte is the first
    // of one.
    const std::string cutHere =
        "Spindrel Mouse Whose Name Is Longer Than Any Copy Of It May Be Named By uinput";
    const std::string longName = cutHere + "\xc3\xa9\xc3\xa9";
    const struct
    {
        const char* what;
        std::string name;
        std::string shown;    // how the journal shows it
        std::string copyName; // what the copy is called
    } cases[] = {
        {"a line feed that forges a line", "Forged\nspindrel: daemon: started: 0 mice grabbed",
         "\"Forged\\x0aspindrel: daemon: started: 0 mice grabbed\"",
         "Forged\nspindrel: daemon: started: 0 mice grabbed"},
        {"an escape that clears the screen", "Clear\x1b[2J\x1b]0;title\x07",
         "\"Clear\\x1b[2J\\x1b]0;title\\x07\"", "Clear\x1b[2J\x1b]0;title\x07"},
        {"no name at all", "", "\"\"", "1d50:61d3"},
        {"a name too long for a copy", longName, "\"" + longName + "\"", cutHere},
    };
    std::vector<std::unique_ptr<UhidDevice>> mice;
    uint32_t product = 0x61d1;
    for (const auto& c : cases) {
        mice.push_back(std::make_unique<UhidDevice>(
            HidIdentity{c.name, BUS_USB, 0x1d50, product++, 1}, MouseDescriptor({3, true, false})));
    }
    for (const auto& c : cases)
        ASSERT_NE(WaitForNode(c.name, Origin::Uhid), "") << c.what;
    DaemonRun daemon("");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NE(WaitForNode(c.copyName, Origin::Uinput), "") << daemon.Log();
    }
    ASSERT_TRUE(daemon.HasStarted());
    const std::string log = daemon.Log();
    EXPECT_EQ(log.find('\x1b'), std::string::npos) << "no escape reaches a terminal";
    std::vector<std::string> lines;
    for (size_t start = 0, end; (end = log.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(log.substr(start, end - start));
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) {
                                return line.rfind("spindrel: daemon: started:", 0) == 0;
                            }),
              1)
        << log;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto grabbed = std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
            return l.find(c.shown + ": grab: a mouse with a wheel") != std::string::npos;
        });
        EXPECT_EQ(grabbed, 1) << log;
    }
    EXPECT_NE(log.find("\"\": it has no name, which a copy must have: its copy is named "
                       "\"1d50:61d3\""),
              std::string::npos)
        << log;
    const auto cut = std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find("its name is longer than the 79 bytes") != std::string::npos;
    });
    EXPECT_EQ(cut, 1) << log;
}

// A device of another's whose phys begins as a copy's does is a device like
// any other: grabbed, and given no bus by the copies' udev rule.
// Two mice of one name are two devices, each with its copy.
TEST(DaemonDevices, TwoMiceOfOneNameAreBothCopied)
{
    const std::string name = "Spindrel Twin Mouse";
    UhidDevice left({name, BUS_USB, 0x1d50, 0x61e1, 1}, MouseDescriptor({3, true, false}));
    UhidDevice right({name, BUS_USB, 0x1d50, 0x61e2, 1}, MouseDescriptor({3, true, false}));
    ASSERT_TRUE(WaitUntil([&] { return CountNodes(name) == 2; }));
    DaemonRun daemon("");
    EXPECT_TRUE(WaitUntil([&] { return CountNodes(name) == 4; })) << daemon.Log();
}

// A keyboard and mouse in one node: a modifier held on it acts on its own
// wheel, as on any other.
TEST(DaemonDevices, AModifierOnAKeyboardAndMouseNodeActsOnItsOwnWheel)
{
    const HidIdentity identity{"Spindrel Keyboard With Wheel", BUS_USB, 0x1d50, 0x61e3, 1};
    UhidDevice device(identity, KeyboardWithPointer());
    const std::string node = WaitForNode(identity.name, Origin::Uhid);
    ASSERT_NE(node, "");
    NoAutorepeat(node); // a held Ctrl repeats no frames
    DaemonRun daemon("speedup_factor 3\naccel_key B_CONTROL_KEY\n");
    const std::string copy = WaitForNode(identity.name, Origin::Uinput);
    ASSERT_NE(copy, "") << daemon.Log();
    NodeReader out(copy);
    const auto notchUnder = [&](uint8_t modifiers) {
        device.Send({modifiers, 0, 0, 0, 0, 0});
        device.Send({modifiers, 0, 0, 0, 0, 1});
        int notches = 0;
        Frame frame;
        for (int frames = 0; frames < 32 && !(frame = out.Next(300ms)).empty(); frames++) {
            for (const Event& event : frame)
                notches += event.type == EV_REL && event.code == REL_WHEEL ? event.value : 0;
        }
        return notches;
    };
    EXPECT_EQ(notchUnder(0), 1);
    EXPECT_EQ(notchUnder(0x01), 3) << "its own left Ctrl accelerates" << daemon.Log();
    EXPECT_EQ(notchUnder(0), 1);
}

// A mouse another program holds is taken by the timer once it is let go,
// though udev says nothing.
TEST(DaemonDevices, AMouseHeldElsewhereIsTakenByTheTimerOnceLetGo)
{
    const HidIdentity identity{"Spindrel Held Mouse", BUS_USB, 0x1d50, 0x61e4, 1};
    UhidDevice mouse(identity, MouseDescriptor({3, true, false}));
    const std::string node = WaitForNode(identity.name, Origin::Uhid);
    ASSERT_NE(node, "");
    const int held = open(node.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(ioctl(held, EVIOCGRAB, 1), 0);
    DaemonRun daemon("");
    ASSERT_TRUE(WaitUntil([&] {
        return daemon.Log().find("another program holds it") != std::string::npos;
    })) << daemon.Log();
    EXPECT_EQ(CountNodes(identity.name), 1u) << "no copy while held";
    close(held);
    EXPECT_NE(WaitForNode(identity.name, Origin::Uinput, 15s), "")
        << "taken again within the retry's 10 s: " << daemon.Log();
}

TEST(DaemonDevices, APhysLikeACopysMakesNoCopy)
{
    const HidIdentity identity{"Spindrel Phys Like A Copy", BUS_USB, 0x1d50, 0x61d5, 1,
                               "spindrel/usb/made-up"};
    Shell(std::string("cp ") + SPINDREL_SOURCE +
          "/daemon/61-spindrel.rules /etc/udev/rules.d/ && "
          "udevadm control --reload");
    UhidDevice mouse(identity, MouseDescriptor({3, true, false}));
    const std::string node = WaitForNode(identity.name, Origin::Uhid);
    ASSERT_NE(node, "");
    EXPECT_EQ(RunCommand("udevadm info --query=property --property=ID_BUS " + node).out, "");
    DaemonRun daemon("");
    EXPECT_NE(WaitForNode(identity.name, Origin::Uinput), "") << daemon.Log();
    EXPECT_TRUE(WaitUntil([&] { return !Grabbable(node); })) << daemon.Log();
}

// Another program's uinput device whose phys is a copy's gets no bus from
// the copies' rule: only the daemon's own copies have a mark.
TEST(DaemonDevices, AnotherProgramsDeviceWithACopysPhysGetsNoBus)
{
    Shell(std::string("cp ") + SPINDREL_SOURCE +
          "/daemon/61-spindrel.rules /etc/udev/rules.d/ && udevadm control --reload");
    const char* name = "Spindrel Forged Copy";
    const UinputMouse forged(name, "spindrel/usb/forged");
    const std::string node = WaitForNode(name, Origin::Uinput);
    ASSERT_NE(node, "");
    EXPECT_EQ(RunCommand("udevadm info --query=property --property=ID_BUS " + node).out, "");
}

// A mouse let go while a button is held on its copy: the copy's last frame
// releases it, and a reader that polls every 3 ms reads that frame before
// the copy goes; four times over, as a reader's luck would have it.
TEST(DaemonDevices, ACopyLetGoReleasesWhatIsHeldOnItBeforeItGoes)
{
    const HidIdentity identity{"Spindrel Let Go Mouse", BUS_USB, 0x1d50, 0x61e9, 1};
    const MouseShape shape{3, true, false};
    UhidDevice mouse(identity, MouseDescriptor(shape));
    ASSERT_NE(WaitForNode(identity.name, Origin::Uhid), "");
    const std::string taken = "# every mouse\n";
    const std::string ignored = "device \"" + identity.name + "\" {\n  ignore yes\n}\n";
    DaemonRun daemon(taken);
    for (int round = 0; round < 4; round++) {
        SCOPED_TRACE(round);
        const std::string copy = WaitForNode(identity.name, Origin::Uinput);
        ASSERT_NE(copy, "") << daemon.Log();
        const int fd = open(copy.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        mouse.Send(MouseReport{1}.Bytes(shape)); // the left button down
        ASSERT_TRUE(WaitUntil([fd] {
            unsigned char keys[KEY_MAX / 8 + 1] = {};
            return ioctl(fd, EVIOCGKEY(sizeof keys), keys) >= 0 && (keys[BTN_LEFT / 8] & 1) != 0;
        })) << "held on the copy";
        ASSERT_TRUE(daemon.Reload(ignored));
        bool released = false;
        for (;;) {
            input_event event;
            const ssize_t got = read(fd, &event, sizeof event);
            if (got == sizeof event) {
                released |= event.type == EV_KEY && event.code == BTN_LEFT && event.value == 0;
                continue;
            }
            if (got < 0 && errno == EAGAIN) {
                std::this_thread::sleep_for(3ms);
                continue;
            }
            break; // ENODEV: the copy is gone
        }
        close(fd);
        EXPECT_TRUE(released) << "the release was read before the copy went";
        mouse.Send(MouseReport{0}.Bytes(shape));
        ASSERT_TRUE(daemon.Reload(taken));
    }
    EXPECT_EQ(daemon.Stop(), 0);
}

} // namespace
