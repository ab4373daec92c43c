// spindrel daemon on Debian's kernel: mice and keyboards made through uhid
// and read by the kernel's own HID stack, QEMU's PS/2 mouse, a mouse made
// with uinput, the real udev and its hwdb, and a real udevmon job beside it.
#include "harness/kernel/Guest.h"
#include "harness/kernel/HidDescriptors.h"
#include "harness/kernel/InputNodes.h"
#include "harness/kernel/Uhid.h"
#include "harness/kernel/UinputMouse.h"
#include "harness/RunCommand.h"
#include "kernel/PacedFrames.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <libevdev/libevdev.h>
#include <linux/input.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Checks one running spindrel daemon by sending HID reports into a mouse and reading what its
// uinput copy puts out. SetUpTestSuite writes the rules and settings, makes the devices, records
// the source's frames while nothing grabs it, and only then starts the daemon. Those recorded
// frames are what the tests compare against. Reports go in through fBig and come out through
// fCopy, and NotchUp does both. The devices, the daemon and the reader are shared, and several
// tests stop or restart the daemon, so each leaves it running with kRunning for the next; the last
// one ends it.
const HidIdentity kBigMouse{"Spindrel Daemon Mouse", BUS_USB, 0x1d50, 0x6190, 0x0111};
// Nodes are found by name, so each device needs a name of its own. A copy bears its source's name,
// and then only the Origin passed to WaitForNode tells the two apart.
const HidIdentity kPlainMouse{"Spindrel Plain Wheel", BUS_BLUETOOTH, 0x1d50, 0x6191, 0x0001};
const HidIdentity kPointer{"Spindrel Wheelless Pointer", BUS_USB, 0x1d50, 0x6192, 0x0001};
const HidIdentity kLatecomer{"Spindrel Latecomer", BUS_USB, 0x1d50, 0x6193, 0x0001};
const HidIdentity kKeyboardA{"Spindrel Keyboard A", BUS_USB, 0x1d50, 0x6194, 0x0001};
const HidIdentity kKeyboardB{"Spindrel Keyboard B", BUS_USB, 0x1d50, 0x6195, 0x0001};
const HidIdentity kLitMouse{"Spindrel Mouse With Lights", BUS_USB, 0x1d50, 0x6196, 0x0001};
const char kUinputMouse[] = "Spindrel Uinput Mouse";
// The second value is the vertical wheel, which decides whether the daemon takes the mouse. The
// third is false in all of these shapes, so a horizontal wheel on a copy has to come from the
// daemon.
const MouseShape kPlainShape{8, true, false};
const MouseShape kPointerShape{3, false, false};
const MouseShape kLitShape{8, true, false, true};
const char kSettings[] = "/etc/spindrel/spindrel.settings";
const char kLog[] = "/tmp/daemon.log";
// Has to equal speedup_factor in kRunning, since the expected frames are worked out from it: one
// accelerated notch is 4, or 4 * 120 = 480 in high resolution.
const int kSpeedup = 4;

// The settings tests count on when they begin: a notch of 1 comes out as -1, as -4 with Ctrl, and
// as 1 with Shift. A test that writes another file has to put this one back and send SIGHUP.
const std::string kRunning = "invert_vertical yes\nspeedup_factor 4\naccel_key B_CONTROL_KEY\n"
                             "bypass_key B_SHIFT_KEY\n";

// A device's node opened with libevdev, for its ids and capabilities.
struct Evdev
{
    // device is already null when the body runs, and a failed open ends the condition before
    // libevdev is handed a bad descriptor.
    explicit Evdev(const std::string& node) : fd(open(node.c_str(), O_RDONLY | O_CLOEXEC))
    {
        if (fd < 0 || libevdev_new_from_fd(fd, &device) != 0)
            throw std::runtime_error("cannot read " + node);
    }
    // libevdev does not own the descriptor it was given, so both are released here, the context
    // first because it still refers to the descriptor.
    ~Evdev()
    {
        libevdev_free(device);
        close(fd);
    }
    bool Has(unsigned type, unsigned code) const
    {
        return libevdev_has_event_code(device, type, code);
    }
    int fd;
    libevdev* device = nullptr;
};

class Daemon : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(InGuest()) << "this test runs in the kernel bed: tests/kernel/bed";
        // The copies' rule, as the command installs it; a rule giving the
        // big mouse a bus (uhid devices have none) and a hwdb entry for it.
        Shell(std::string("cp ") + SPINDREL_SOURCE +
              "/daemon/61-spindrel.rules /etc/udev/rules.d/");
        WriteGuestFile("/etc/udev/rules.d/59-spindrel-test-bus.rules",
                       "SUBSYSTEM==\"input\", DEVPATH==\"/devices/virtual/misc/uhid/*\", "
                       "ATTRS{name}==\"" +
                           kBigMouse.name + "\", ENV{ID_BUS}=\"usb\"\n");
        WriteGuestFile("/etc/udev/hwdb.d/60-spindrel-test.hwdb",
                       "mouse:usb:v1d50p6190:name:" + kBigMouse.name + ":\n MOUSE_DPI=1600@1000\n");
        Shell("systemd-hwdb update && udevadm control --reload");
        // QEMU's PS/2 mouse, as an IntelliMouse: a wheel without high
        // resolution.
        Shell("modprobe psmouse proto=imps");
        WriteGuestFile(kSettings, kRunning);

        fKeyboardA = Keyboard(kKeyboardA);
        fKeyboardB = Keyboard(kKeyboardB);
        fBig = std::make_unique<UhidDevice>(kBigMouse, MouseDescriptor(kSixteenButtonMouse));
        fPlain = std::make_unique<UhidDevice>(kPlainMouse, MouseDescriptor(kPlainShape));
        fPointer = std::make_unique<UhidDevice>(kPointer, MouseDescriptor(kPointerShape));
        ASSERT_NO_FATAL_FAILURE(MakeUinputMouse());
        fBigNode = WaitForNode(kBigMouse.name, Origin::Uhid);
        ASSERT_NE(fBigNode, "");
        ASSERT_NE(WaitForNode(kPlainMouse.name, Origin::Uhid), "");
        ASSERT_NE(WaitForNode(kPointer.name, Origin::Uhid), "");
        Shell("udevadm settle");
        ASSERT_NO_FATAL_FAILURE(ReadSourceFrames());
        ASSERT_NO_FATAL_FAILURE(StartDaemon());
    }
    static void TearDownTestSuite()
    {
        fCopy.reset();
        fDaemon.reset();
        fUinput.reset();
        fBig.reset();
        fPlain.reset();
        fPointer.reset();
        fKeyboardA.reset();
        fKeyboardB.reset();
    }
    void TearDown() override
    {
        for (UhidDevice* keyboard : {fKeyboardA.get(), fKeyboardB.get()}) {
            if (keyboard != nullptr)
                keyboard->Send(KeyboardReport(0));
        }
    }

    // Waits for the node before it returns, as NoAutorepeat works on it. Tests hold a modifier
    // across several notches, and repeats of the key would add events of their own.
    static std::unique_ptr<UhidDevice> Keyboard(const HidIdentity& identity)
    {
        auto keyboard = std::make_unique<UhidDevice>(identity, kBootKeyboard);
        NoAutorepeat(WaitForNode(identity.name, Origin::Uhid));
        return keyboard;
    }

    // A mouse another program made with uinput: left alone.
    static void MakeUinputMouse()
    {
        fUinput = std::make_unique<UinputMouse>(kUinputMouse);
        ASSERT_NE(WaitForNode(kUinputMouse, Origin::Uinput), "");
    }

    // What the kernel makes of each report, read at the source before
    // anything grabs it.
    static void ReadSourceFrames()
    {
        fSourceFrames = SourceFrames(*fBig, fBigNode);
        // Relies on SourceFrames ending with the notch up. The check below guards that, as nearly
        // every expected frame is derived from this one.
        fWheelUp = fSourceFrames.back();
        ASSERT_TRUE(HasWheel(fWheelUp));
    }

    static void StartDaemon()
    {
        fDaemon =
            std::make_unique<Started>(std::vector<std::string>{SPINDREL_COMMAND, "daemon"}, kLog);
        AwaitCopy();
    }
    // The big mouse's copy, grabbed.
    static void AwaitCopy()
    {
        // After a restart the copy is a new device, so the old reader is dropped and the node
        // looked up again.
        fCopy.reset();
        fCopyNode = WaitForNode(kBigMouse.name, Origin::Uinput);
        ASSERT_NE(fCopyNode, "") << ReadFile(kLog);
        fCopy = std::make_unique<NodeReader>(fCopyNode);
        // A copy that exists does not yet prove that the source is grabbed. Once nobody else can
        // grab the source, the daemon holds it and reports sent from here on are its to pass on.
        ASSERT_TRUE(WaitUntil([] { return !Grabbable(fBigNode); })) << ReadFile(kLog);
    }

    // One notch up on the big mouse, as it comes out of the copy.
    // What a notch up made, its frames as one: the copy gives each notch
    // the factor made a frame of its own (the kernel stamps each as it is
    // written).
    static Frame NotchUp()
    {
        fBig->Send(MouseReport{0, 0, 0, 1, 0}.Bytes());
        return Merged(NotchFrames());
    }
    static std::vector<Frame> NotchFrames()
    {
        std::vector<Frame> frames{fCopy->Next()};
        for (Frame more; !frames.back().empty() && !(more = fCopy->Next(50ms)).empty();)
            frames.push_back(more);
        return frames;
    }
    // Frames summed, code by code in the order they first came, under one
    // SYN_REPORT.
    static Frame Merged(const std::vector<Frame>& frames)
    {
        Frame merged;
        for (const Frame& frame : frames) {
            for (const Event& event : frame) {
                if (event.type == EV_SYN)
                    continue;
                const auto same = std::find_if(merged.begin(), merged.end(), [&](const Event& e) {
                    return e.type == event.type && e.code == event.code;
                });
                if (same == merged.end())
                    merged.push_back(event);
                else
                    same->value += event.value;
            }
        }
        if (!frames.front().empty())
            merged.push_back({EV_SYN, SYN_REPORT, 0});
        return merged;
    }

    static inline std::unique_ptr<UhidDevice> fKeyboardA, fKeyboardB, fBig, fPlain, fPointer;
    static inline std::unique_ptr<UinputMouse> fUinput;
    static inline std::unique_ptr<Started> fDaemon;
    static inline std::unique_ptr<NodeReader> fCopy;
    static inline std::string fBigNode, fCopyNode;
    static inline std::vector<Frame> fSourceFrames;
    static inline Frame fWheelUp;
};

TEST_F(Daemon, CopiesAreExactWithBothWheelsAndOnlyMiceWithWheelsAreTaken)
{
    // The daemon's grab withholds only events: names, ids and capabilities can still be read from
    // the source.
    const Evdev source(fBigNode), copy(fCopyNode);
    EXPECT_STREQ(libevdev_get_name(copy.device), kBigMouse.name.c_str());
    EXPECT_EQ(libevdev_get_id_bustype(copy.device), libevdev_get_id_bustype(source.device));
    EXPECT_EQ(libevdev_get_id_vendor(copy.device), libevdev_get_id_vendor(source.device));
    EXPECT_EQ(libevdev_get_id_product(copy.device), libevdev_get_id_product(source.device));
    EXPECT_EQ(libevdev_get_id_version(copy.device), libevdev_get_id_version(source.device));
    int buttons = 0;
    // Compares one way only: each button of the source has to be on the copy, while extra codes on
    // the copy would not be noticed.
    for (unsigned code = 0; code <= KEY_MAX; code++) {
        if (source.Has(EV_KEY, code)) {
            buttons++;
            EXPECT_TRUE(copy.Has(EV_KEY, code)) << "button " << code;
        }
    }
    // Keeps the loop above from passing on a source that reports no buttons.
    EXPECT_EQ(buttons, 16);

    // A vertical wheel alone gets a horizontal one, in high resolution
    // exactly when the mouse has it.
    const struct
    {
        std::string name;
        bool highResolution;
    } wheelsOnly[] = {{kPlainMouse.name, true},
                      {"ImExPS/2 Generic Explorer Mouse", false},
                      {"ImPS/2 Generic Wheel Mouse", false}};
    // The PS/2 mouse bears one of the two names, depending on the protocol the driver settled on.
    // A name that is not found is skipped after 2 s, and the total has to be 2: the plain mouse
    // and one of those.
    int found = 0;
    for (const auto& mouse : wheelsOnly) {
        const std::string node = WaitForNode(mouse.name, Origin::Uinput, 2s);
        if (node.empty())
            continue;
        found++;
        const Evdev copyOf(node);
        EXPECT_TRUE(copyOf.Has(EV_REL, REL_HWHEEL)) << mouse.name;
        EXPECT_EQ(copyOf.Has(EV_REL, REL_HWHEEL_HI_RES), mouse.highResolution) << mouse.name;
        EXPECT_EQ(copyOf.Has(EV_REL, REL_WHEEL_HI_RES), mouse.highResolution) << mouse.name;
    }
    EXPECT_EQ(found, 2) << "the plain wheel mouse and the PS/2 mouse have copies\n"
                        << ReadFile(kLog);

    // Left alone: a pointer without a wheel, a mouse made with uinput, and
    // the copies themselves (no copy of a copy).
    EXPECT_EQ(CountNodes(kPointer.name), 1u);
    EXPECT_EQ(CountNodes(kUinputMouse), 1u);
    EXPECT_EQ(CountNodes(kBigMouse.name), 2u);
    const std::string log = ReadFile(kLog);
    // The counts would also be 1 if the daemon had not looked at these devices at all. The log
    // shows that it did, and for which reason it left them.
    EXPECT_NE(log.find(kPointer.name + "\": leave: a pointer without a wheel"), std::string::npos)
        << log;
    EXPECT_NE(log.find(std::string(kUinputMouse) + "\": leave: made by uinput"), std::string::npos)
        << log;
}

TEST_F(Daemon, TheCopyHasTheMouseHwdbEntries)
{
    const auto dpi = [](const std::string& node) {
        const CommandResult out =
            RunCommand("udevadm info --query=property --property=MOUSE_DPI " + node);
        return out.out;
    };
    // Shows first that the source has the property, so that the comparison below cannot pass on
    // two empty outputs.
    EXPECT_NE(dpi(fBigNode).find("1600@1000"), std::string::npos) << dpi(fBigNode);
    EXPECT_EQ(dpi(fCopyNode), dpi(fBigNode));
}

TEST_F(Daemon, PacedFramesComeOutWithTheWheelInvertedAndAllElseIdentical)
{
    // The -1 is the factor expected on the vertical wheel, from invert_vertical with no modifier
    // held.
    EXPECT_TRUE(PacedFramesComeOut(*fBig, *fCopy, fSourceFrames, -1));
}

TEST_F(Daemon, AfterABurstThatOverflowsTheKernelBufferNoButtonStaysPressed)
{
    MouseReport press;
    // Bits 0 and 2, so two buttons go down at once and both need a release.
    press.buttons = 0x0005;
    fBig->Send(press.Bytes());
    ASSERT_FALSE(fCopy->Next().empty());
    // Asks for the state of the copy's node, so that the check at the end cannot pass because
    // nothing was ever pressed.
    ASSERT_TRUE(AnyKeyDown(fCopyNode));
    // Stopped, the daemon reads nothing while the kernel's buffer for it
    // overflows: the release is among what the kernel drops.
    ASSERT_EQ(fDaemon->Signal(SIGSTOP), 0);
    // Its buttons are 0, so the first of the 600 reports carries the release. x is 1 because a
    // relative motion of 0 makes no event; each report thus gives at least REL_X and SYN_REPORT,
    // 1200 events in all.
    MouseReport moved;
    moved.x = 1;
    for (int i = 0; i < 600; i++)
        fBig->Send(moved.Bytes());
    ASSERT_EQ(fDaemon->Signal(SIGCONT), 0);
    // Reads until the copy has been quiet for 500 ms, so that the key state is final and NotchUp
    // gets its own frame rather than a leftover motion.
    while (!fCopy->Next(500ms).empty()) {
    }
    EXPECT_FALSE(AnyKeyDown(fCopyNode)) << ReadFile(kLog);
    EXPECT_EQ(NotchUp(), VerticalTimes(fWheelUp, -1)) << "filtering goes on";
}

// A desktop that takes a frame's notches as one step scrolls each notch
// the factor made: each comes in a frame of its own.
TEST_F(Daemon, EachNotchTheFactorMadeComesInAFrameOfItsOwn)
{
    fKeyboardA->Send(KeyboardReport(kLeftCtrl));
    fBig->Send(MouseReport{0, 0, 0, 1, 0}.Bytes());
    const std::vector<Frame> frames = NotchFrames();
    fKeyboardA->Send(KeyboardReport(0));
    ASSERT_EQ(frames.size(), static_cast<size_t>(kSpeedup));
    for (const Frame& frame : frames)
        EXPECT_EQ(frame, VerticalTimes(fWheelUp, -1));
    EXPECT_EQ(NotchUp(), VerticalTimes(fWheelUp, -1)) << "one again once Ctrl is up";
}

TEST_F(Daemon, ModifiersOfEveryKeyboardCountAsTheKernelHasThem)
{
    EXPECT_EQ(NotchUp(), VerticalTimes(fWheelUp, -1));
    fKeyboardA->Send(KeyboardReport(kLeftCtrl));
    // Inversion and speedup multiply: a REL_WHEEL of 1 becomes 1 * -1 * 4 = -4.
    EXPECT_EQ(NotchUp(), VerticalTimes(fWheelUp, -kSpeedup)) << "Ctrl accelerates";
    // Ctrl pressed and released on B leaves A's held.
    fKeyboardB->Send(KeyboardReport(kLeftCtrl));
    // If all keyboards shared one flag for Ctrl, this release would clear it and the next notch
    // would come out as -1 instead of -4.
    fKeyboardB->Send(KeyboardReport(0));
    EXPECT_EQ(NotchUp(), VerticalTimes(fWheelUp, -kSpeedup)) << "Ctrl still held on A";
    fKeyboardA->Send(KeyboardReport(0));
    EXPECT_EQ(NotchUp(), VerticalTimes(fWheelUp, -1));
    fKeyboardB->Send(KeyboardReport(kLeftShift));
    EXPECT_EQ(NotchUp(), fWheelUp) << "Shift bypasses";
    fKeyboardB->Send(KeyboardReport(0));
    EXPECT_EQ(NotchUp(), VerticalTimes(fWheelUp, -1));
}

TEST_F(Daemon, BesideAnotherToolThatGrabsTheKeyboard)
{
    // Ctrl held, then another tool grabs the keyboard into a virtual one of
    // its own, then Ctrl released: nothing stays accelerated.
    fKeyboardA->Send(KeyboardReport(kLeftCtrl));
    WriteGuestFile("/etc/interception/udevmon.d/other-tool.yaml",
                   "- JOB: interception -g $DEVNODE | uinput -d $DEVNODE\n"
                   "  DEVICE:\n    NAME: \"" +
                       kKeyboardA.name + "\"\n");
    Started udevmon({"udevmon"}, "/tmp/other-tool.log");
    const std::string node = WaitForNode(kKeyboardA.name, Origin::Uhid);
    ASSERT_TRUE(WaitUntil([&] { return !Grabbable(node); })) << ReadFile("/tmp/other-tool.log");
    const std::string theirs = WaitForNode(kKeyboardA.name, Origin::Uinput);
    ASSERT_NE(theirs, "") << ReadFile("/tmp/other-tool.log");
    NodeReader tool(theirs);
    const auto ctrlPressed = [&tool] {
        for (Frame frame; !(frame = tool.Next()).empty();) {
            if (std::find(frame.begin(), frame.end(), Event{EV_KEY, KEY_LEFTCTRL, 1}) !=
                frame.end())
                return true;
        }
        return false;
    };
    // The tool's keyboard has the release once the tool has passed it on:
    // from then on, nothing is held anywhere.
    const auto released = [] {
        return WaitUntil([] { return NotchUp() == VerticalTimes(fWheelUp, -1); }, 3s);
    };
    fKeyboardA->Send(KeyboardReport(0));
    EXPECT_TRUE(released()) << "no acceleration after the release";

    // The daemon still sees the keyboard's modifiers, as the tool passes
    // them on (its grab keeps the keyboard's own events from any other
    // reader), and the tool still gets its keys.
    fKeyboardA->Send(KeyboardReport(kLeftCtrl));
    EXPECT_TRUE(WaitUntil([] { return NotchUp() == VerticalTimes(fWheelUp, -kSpeedup); }, 3s));
    EXPECT_TRUE(ctrlPressed()) << "the tool's keyboard has the key";
    fKeyboardA->Send(KeyboardReport(0));
    EXPECT_TRUE(released());
    udevmon.Stop();
    Shell("rm /etc/interception/udevmon.d/other-tool.yaml");
}

TEST_F(Daemon, MicePluggedInLaterAreTakenAndUnpluggingRemovesTheCopy)
{
    auto later = std::make_unique<UhidDevice>(kLatecomer, MouseDescriptor(kPlainShape));
    const std::string copy = WaitForNode(kLatecomer.name, Origin::Uinput);
    ASSERT_NE(copy, "") << ReadFile(kLog);
    later.reset();
    EXPECT_TRUE(WaitForNodeGone(copy)) << ReadFile(kLog);
    later = std::make_unique<UhidDevice>(kLatecomer, MouseDescriptor(kPlainShape));
    EXPECT_NE(WaitForNode(kLatecomer.name, Origin::Uinput), "") << ReadFile(kLog);
    // The journal says what each was: a mouse's copy goes, a keyboard is no
    // longer watched.
    const auto toldOf = [](const std::string& name, const std::string& words) {
        return ReadFile(kLog).find("\"" + name + "\": " + words) != std::string::npos;
    };
    EXPECT_TRUE(toldOf(kLatecomer.name, "unplugged: its copy is gone")) << ReadFile(kLog);
    const HidIdentity keyboard{"Spindrel Latecomer Keyboard", BUS_USB, 0x1d50, 0x619a, 0x0001};
    auto typing = std::make_unique<UhidDevice>(keyboard, kBootKeyboard);
    ASSERT_TRUE(WaitUntil([&] { return toldOf(keyboard.name, "watch: "); })) << ReadFile(kLog);
    typing.reset();
    EXPECT_TRUE(WaitUntil([&] { return toldOf(keyboard.name, "unplugged: no longer watched"); }))
        << ReadFile(kLog);
    EXPECT_FALSE(toldOf(keyboard.name, "unplugged: its copy is gone")) << ReadFile(kLog);
}

TEST_F(Daemon, SighupAppliesAChangedFileAndKeepsTheRunningSettingsForABrokenOne)
{
    WriteGuestFile(kSettings, "invert_vertical no\n");
    ASSERT_EQ(fDaemon->Signal(SIGHUP), 0);
    // Signal returns before the daemon has read the file, so notches are sent until one comes out
    // with the new settings.
    ASSERT_TRUE(WaitUntil([] { return NotchUp() == fWheelUp; }, 5s)) << ReadFile(kLog);

    // The first line is valid on its own and would invert the wheel. A notch that still comes out
    // unchanged therefore shows that a broken file is refused as a whole, not applied up to the
    // error.
    WriteGuestFile(kSettings, "invert_vertical yes\n\"unclosed\n");
    ASSERT_EQ(fDaemon->Signal(SIGHUP), 0);
    // The log line proves that the file was read and refused. A notch sent earlier would come out
    // unchanged in either case.
    ASSERT_TRUE(WaitUntil([] {
        return ReadFile(kLog).find("the running settings stay") != std::string::npos;
    })) << ReadFile(kLog);
    EXPECT_EQ(NotchUp(), fWheelUp) << "the running settings, not the broken file's";
    EXPECT_NE(ReadFile(kLog).find("quote never closed"), std::string::npos) << ReadFile(kLog);

    WriteGuestFile(kSettings, kRunning);
    ASSERT_EQ(fDaemon->Signal(SIGHUP), 0);
    ASSERT_TRUE(WaitUntil([] { return NotchUp() == VerticalTimes(fWheelUp, -1); }, 5s));
}

TEST_F(Daemon, ASecondInstanceIsRefusedAndAfterKillNineANewOneStarts)
{
    const CommandResult second = RunCommand(std::string(SPINDREL_COMMAND) + " daemon 2>&1");
    EXPECT_EQ(second.status, 1);
    EXPECT_NE(second.out.find("another spindrel daemon is running"), std::string::npos)
        << second.out;

    ASSERT_EQ(fDaemon->Signal(SIGKILL), 0);
    // Wait gives -1 for a daemon killed by a signal, where the SIGTERM test expects the 0 of an
    // orderly exit.
    EXPECT_EQ(fDaemon->Wait(), -1);
    // The kernel removes a uinput device when its owner's descriptor closes, so the copy goes even
    // though SIGKILL allows no cleanup. Waiting also keeps AwaitCopy from finding the old node.
    ASSERT_TRUE(WaitForNodeGone(fCopyNode));
    // A mouse plugged in as the daemon starts, between its monitor and its
    // list, is taken all the same.
    fDaemon = std::make_unique<Started>(std::vector<std::string>{SPINDREL_COMMAND, "daemon"}, kLog);
    UhidDevice meanwhile(kLatecomer, MouseDescriptor(kPlainShape));
    EXPECT_NE(WaitForNode(kLatecomer.name, Origin::Uinput), "") << ReadFile(kLog);
    ASSERT_NO_FATAL_FAILURE(AwaitCopy());
    EXPECT_EQ(NotchUp(), VerticalTimes(fWheelUp, -1));
}

TEST_F(Daemon, LocksAndHeldKeysFromBeforeTheStartCountFromTheFirstFrame)
{
    fDaemon->Stop();
    ASSERT_TRUE(WaitForNodeGone(fCopyNode));
    // Ctrl held on A and Scroll Lock lit on B, as a desktop lights it.
    fKeyboardA->Send(KeyboardReport(kLeftCtrl));
    const std::string keyboardB = WaitForNode(kKeyboardB.name, Origin::Uhid);
    const int fd = open(keyboardB.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // Written to an input node, an EV_LED event sets the light. The times stay zero because the
    // kernel ignores them on a write.
    const input_event lit[2] = {{{}, EV_LED, LED_SCROLLL, 1}, {{}, EV_SYN, SYN_REPORT, 0}};
    ASSERT_EQ(write(fd, lit, sizeof lit), static_cast<ssize_t>(sizeof lit));
    ASSERT_NO_FATAL_FAILURE(StartDaemon());
    // Swapped by Scroll Lock, the notch up goes out horizontally, where
    // nothing is inverted, four times: REL_HWHEEL -4.
    const Frame out = NotchUp();
    // Put out before the checks, so that the lock does not swap the wheels in later tests. Ctrl on
    // keyboard A is released by TearDown.
    const input_event unlit[2] = {{{}, EV_LED, LED_SCROLLL, 0}, {{}, EV_SYN, SYN_REPORT, 0}};
    EXPECT_EQ(write(fd, unlit, sizeof unlit), static_cast<ssize_t>(sizeof unlit));
    close(fd);
    const Frame expected = {{EV_REL, REL_HWHEEL, -kSpeedup},
                            {EV_REL, REL_HWHEEL_HI_RES, -kSpeedup * 120},
                            {EV_SYN, SYN_REPORT, 0}};
    Frame sorted = out;
    std::sort(sorted.begin(), sorted.end(), [](const Event& a, const Event& b) {
        return std::tie(a.type, a.code) < std::tie(b.type, b.code);
    });
    // Three events with one of each wheel event leave room only for the one that closes the frame.
    // The checks do not depend on the order within it.
    EXPECT_EQ(sorted.size(), 3u) << Describe(out);
    EXPECT_EQ(std::count(out.begin(), out.end(), expected[0]), 1) << Describe(out);
    EXPECT_EQ(std::count(out.begin(), out.end(), expected[1]), 1) << Describe(out);
}

TEST_F(Daemon, LightsTheDesktopSetsOnACopyReachTheMouseAndItsLocksCount)
{
    UhidDevice lit(kLitMouse, MouseDescriptor(kLitShape));
    const std::string source = WaitForNode(kLitMouse.name, Origin::Uhid);
    const std::string copy = WaitForNode(kLitMouse.name, Origin::Uinput);
    ASSERT_NE(copy, "") << ReadFile(kLog);
    NodeReader out(copy);
    EXPECT_NE(ReadFile(kLog).find(kLitMouse.name + "\": grab: a mouse with a wheel, and keys that "
                                                   "count as modifiers"),
              std::string::npos)
        << ReadFile(kLog);
    // Scroll Lock lit on the copy, as a desktop lights it.
    const int fd = open(copy.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const input_event light[2] = {{{}, EV_LED, LED_SCROLLL, 1}, {{}, EV_SYN, SYN_REPORT, 0}};
    ASSERT_EQ(write(fd, light, sizeof light), static_cast<ssize_t>(sizeof light));
    // Opens the source for each try and asks for its lights, which the grab does not prevent. The
    // answer is a bit field: LED_SCROLLL is 2, so its light is bit 2 of byte 0.
    const auto lightOn = [&source] {
        const int in = open(source.c_str(), O_RDONLY | O_CLOEXEC);
        unsigned char leds[LED_CNT / 8 + 1] = {};
        const bool read = in >= 0 && ioctl(in, EVIOCGLED(sizeof leds), leds) >= 0;
        close(in);
        return read && (leds[LED_SCROLLL / 8] & (1 << (LED_SCROLLL % 8))) != 0;
    };
    EXPECT_TRUE(WaitUntil(lightOn, 3s)) << "the mouse's own light is on";
    // Its Scroll Lock swaps the wheels of every mouse: a notch up goes out
    // horizontally, where nothing is inverted.
    const Frame swapped = NotchUp();
    EXPECT_NE(std::find(swapped.begin(), swapped.end(), Event{EV_REL, REL_HWHEEL, -1}),
              swapped.end())
        << Describe(swapped);
    const input_event dark[2] = {{{}, EV_LED, LED_SCROLLL, 0}, {{}, EV_SYN, SYN_REPORT, 0}};
    EXPECT_EQ(write(fd, dark, sizeof dark), static_cast<ssize_t>(sizeof dark));
    close(fd);
    // Once the mouse's own light is out, the notch below has to be vertical and inverted again.
    EXPECT_TRUE(WaitUntil([&] { return !lightOn(); }, 3s));
    EXPECT_EQ(NotchUp(), VerticalTimes(fWheelUp, -1));
}

// Has to stay last, as it leaves no daemon running and fCopy on a node that is gone.
TEST_F(Daemon, SigtermLeavesNoCopyNoGrabAndNoButtonPressed)
{
    MouseReport press;
    press.buttons = 0x0001;
    fBig->Send(press.Bytes());
    const Frame pressed = fCopy->Next();
    ASSERT_NE(std::find(pressed.begin(), pressed.end(), Event{EV_KEY, BTN_LEFT, 1}), pressed.end())
        << Describe(pressed);
    // The button is still down on the mouse when the daemon ends, so the release read below can
    // only come from the daemon.
    ASSERT_EQ(fDaemon->Signal(SIGTERM), 0);
    const Frame released = fCopy->Next();
    EXPECT_NE(std::find(released.begin(), released.end(), Event{EV_KEY, BTN_LEFT, 0}),
              released.end())
        << Describe(released);
    EXPECT_EQ(fDaemon->Wait(), 0) << ReadFile(kLog);
    EXPECT_TRUE(WaitForNodeGone(fCopyNode));
    EXPECT_EQ(CountNodes(kBigMouse.name), 1u);
    EXPECT_TRUE(Grabbable(fBigNode));
    // Lets go of the button at the source, which the test has held down since its first report.
    fBig->Send(MouseReport{}.Bytes());
}

} // namespace
