// examples/udevmon.yaml as shipped, run by the real udevmon with the real
// interception, mux and uinput, on a mouse and a keyboard made through
// uhid and read by the kernel's own HID stack. Only the links the example
// names are given to them, by a udev rule of the guest's.
#include "harness/kernel/Guest.h"
#include "harness/kernel/HidDescriptors.h"
#include "harness/kernel/InputNodes.h"
#include "harness/kernel/Uhid.h"
#include "kernel/PacedFrames.h"

#include <gtest/gtest.h>

#include <libevdev/libevdev.h>
#include <linux/input.h>
#include <sys/ioctl.h>

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <regex>
#include <sstream>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

const HidIdentity kMouse{"Spindrel Test Mouse", BUS_USB, 0x1d50, 0x6189, 0x0111};
const HidIdentity kKeyboard{"Spindrel Test Keyboard", BUS_USB, 0x1d50, 0x618a, 0x0111};
const char* const kMouseLink = "/dev/input/by-id/usb-YOUR-MOUSE-event-mouse";
const char* const kKeyboardLink = "/dev/input/by-id/usb-YOUR-KEYBOARD-event-kbd";
const int kSpeedup = 4;

// The links, given to the uhid devices only: the mouse's virtual copy has
// its name too.
std::string LinkRule(const HidIdentity& device, const char* link)
{
    return "SUBSYSTEM==\"input\", KERNEL==\"event*\", DEVPATH==\"/devices/virtual/misc/uhid/*\", "
           "ATTRS{name}==\"" +
           device.name + "\", SYMLINK+=\"" + std::string(link).substr(5) + "\"\n";
}

class UdevmonExample : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(InGuest()) << "this test runs in the kernel bed: tests/kernel/bed";
        WriteGuestFile("/etc/udev/rules.d/60-spindrel-test-links.rules",
                       LinkRule(kMouse, kMouseLink) + LinkRule(kKeyboard, kKeyboardLink));
        Shell("udevadm control --reload");
        fKeyboard = std::make_unique<UhidDevice>(kKeyboard, kBootKeyboard);
        PlugMouse();
        const std::string keyboardNode = WaitForNode(kKeyboard.name, Origin::Uhid);
        ASSERT_NE(keyboardNode, "");
        NoAutorepeat(keyboardNode);
        ASSERT_NO_FATAL_FAILURE(ReadSourceFrames());
        ASSERT_NO_FATAL_FAILURE(InstallExample());
        fUdevmon =
            std::make_unique<Started>(std::vector<std::string>{"udevmon"}, "/tmp/udevmon.log");
        fCopyNode = WaitForNode(kMouse.name, Origin::Uinput);
        ASSERT_NE(fCopyNode, "") << ReadFile("/tmp/udevmon.log");
        fCopy = std::make_unique<NodeReader>(fCopyNode);
        ASSERT_TRUE(AwaitFiltering()) << ReadFile("/tmp/udevmon.log");
    }
    static void TearDownTestSuite()
    {
        fCopy.reset();
        fUdevmon.reset();
        std::remove("/etc/interception/udevmon.d/spindrel.yaml");
        fMouse.reset();
        fKeyboard.reset();
    }
    void TearDown() override
    {
        if (fKeyboard)
            fKeyboard->Send(KeyboardReport(0));
    }

    static void PlugMouse()
    {
        fMouse = std::make_unique<UhidDevice>(kMouse, MouseDescriptor(kSixteenButtonMouse));
        fMouseNode = WaitForNode(kMouse.name, Origin::Uhid);
        ASSERT_NE(fMouseNode, "");
        ASSERT_TRUE(WaitForNodeOrLink(kMouseLink));
    }
    static bool WaitForNodeOrLink(const char* link)
    {
        for (int i = 0; i < 500 && access(link, F_OK) != 0; i++)
            usleep(10000);
        return access(link, F_OK) == 0;
    }

    // What the kernel makes of each report, read at the source before
    // anything grabs it.
    static void ReadSourceFrames()
    {
        fSourceFrames = SourceFrames(*fMouse, fMouseNode);
        fWheelUp = fSourceFrames.back();
        ASSERT_TRUE(HasWheel(fWheelUp));
    }

    // The example's files where it says to put them, with the test's
    // settings; the mouse has high-resolution wheels, so its job takes the
    // high-resolution wheels' file, as the example's comment says.
    static void InstallExample()
    {
        const std::string examples = SPINDREL_EXAMPLES;
        std::string jobs = ReadFile(examples + "/udevmon.yaml");
        jobs = std::regex_replace(jobs, std::regex("spindrel-wheels\\.yaml"),
                                  "spindrel-wheels-hi-res.yaml");
        WriteGuestFile("/etc/interception/udevmon.d/spindrel.yaml", jobs);
        WriteGuestFile("/etc/interception/spindrel-wheels-hi-res.yaml",
                       ReadFile(examples + "/spindrel-wheels-hi-res.yaml"));
        WriteGuestFile("/etc/spindrel/spindrel.settings",
                       "invert_vertical yes\nspeedup_factor " + std::to_string(kSpeedup) +
                           "\naccel_key B_OPTION_KEY\nbypass_key B_CONTROL_KEY\n");
        Shell(std::string("ln -sf ") + SPINDREL_COMMAND + " /usr/local/bin/spindrel");
        Shell(std::string("uinput -p -d ") + kMouseLink +
              " >/etc/interception/spindrel-mouse.yaml");
    }

    // Moves the mouse until its motion comes out of the copy: the grab is on.
    static bool AwaitFiltering()
    {
        MouseReport motion;
        motion.x = 1;
        for (int i = 0; i < 100; i++) {
            fMouse->Send(motion.Bytes());
            if (!fCopy->Next(100ms).empty()) {
                usleep(100000);
                fCopy->Drain();
                return true;
            }
        }
        return false;
    }

    // Turns the wheel up until a frame comes out as expected: a key pressed
    // on the keyboard reaches the filter through its own job, some time
    // after the kernel has it. Until then frames come out as before.
    static ::testing::AssertionResult WheelTurnsTo(int factor, int before)
    {
        const auto end = std::chrono::steady_clock::now() + 5s;
        while (std::chrono::steady_clock::now() < end) {
            fMouse->Send(MouseReport{0, 0, 0, 1, 0}.Bytes());
            const Frame out = fCopy->Next();
            if (out == VerticalTimes(fWheelUp, factor))
                return ::testing::AssertionSuccess();
            if (out != VerticalTimes(fWheelUp, before))
                return ::testing::AssertionFailure() << "unexpected frame: " << Describe(out);
            usleep(5000);
        }
        return ::testing::AssertionFailure() << "the wheel never came out times " << factor;
    }

    static inline std::unique_ptr<UhidDevice> fKeyboard, fMouse;
    static inline std::unique_ptr<Started> fUdevmon;
    static inline std::unique_ptr<NodeReader> fCopy;
    static inline std::string fMouseNode, fCopyNode;
    static inline std::vector<Frame> fSourceFrames;
    static inline Frame fWheelUp;
};

TEST_F(UdevmonExample, CopyHasEveryButtonAndBothWheelsOfTheMouse)
{
    libevdev *source = nullptr, *copy = nullptr;
    const int sourceFd = open(fMouseNode.c_str(), O_RDONLY | O_CLOEXEC);
    const int copyFd = open(fCopyNode.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(libevdev_new_from_fd(sourceFd, &source), 0);
    ASSERT_EQ(libevdev_new_from_fd(copyFd, &copy), 0);
    int buttons = 0;
    for (unsigned int code = 0; code <= KEY_MAX; code++) {
        if (libevdev_has_event_code(source, EV_KEY, code)) {
            buttons++;
            EXPECT_TRUE(libevdev_has_event_code(copy, EV_KEY, code)) << "button " << code;
        }
    }
    EXPECT_EQ(buttons, 16);
    for (unsigned int code :
         {REL_X, REL_Y, REL_WHEEL, REL_HWHEEL, REL_WHEEL_HI_RES, REL_HWHEEL_HI_RES})
        EXPECT_TRUE(libevdev_has_event_code(copy, EV_REL, code)) << "REL code " << code;
    EXPECT_STREQ(libevdev_get_name(copy), kMouse.name.c_str());
    libevdev_free(source);
    libevdev_free(copy);
    close(sourceFd);
    close(copyFd);
}

TEST_F(UdevmonExample, PacedFramesComeOutWithTheWheelInvertedAndAllElseIdentical)
{
    EXPECT_TRUE(PacedFramesComeOut(*fMouse, *fCopy, fSourceFrames, -1));
}

TEST_F(UdevmonExample, ModifiersOfTheKeyboardBypassAndAccelerate)
{
    fKeyboard->Send(KeyboardReport(kLeftCtrl));
    EXPECT_TRUE(WheelTurnsTo(1, -1)) << "Ctrl bypasses";
    fKeyboard->Send(KeyboardReport(0));
    EXPECT_TRUE(WheelTurnsTo(-1, 1)) << "released, it inverts again";
    fKeyboard->Send(KeyboardReport(kLeftGui));
    EXPECT_TRUE(WheelTurnsTo(-kSpeedup, -1)) << "Super accelerates";
    fKeyboard->Send(KeyboardReport(0));
    EXPECT_TRUE(WheelTurnsTo(-1, -kSpeedup));
}

TEST_F(UdevmonExample, UnpluggedAndPluggedInAgainTheMouseIsFilteredAgain)
{
    const std::string before = fMouseNode;
    const auto unplugged = std::chrono::steady_clock::now();
    fMouse.reset();
    ASSERT_TRUE(WaitForNodeGone(before));
    ASSERT_NO_FATAL_FAILURE(PlugMouse());
    ASSERT_TRUE(AwaitFiltering()) << ReadFile("/tmp/udevmon.log");
    std::printf(
        "filtered again %.2f s after the unplug\n",
        std::chrono::duration<double>(std::chrono::steady_clock::now() - unplugged).count());
    fMouse->Send(MouseReport{0, 0, 0, 1, 0}.Bytes());
    EXPECT_EQ(fCopy->Next(), VerticalTimes(fWheelUp, -1));
}

} // namespace
