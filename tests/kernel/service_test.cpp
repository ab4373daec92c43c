// spindrel.service under the real systemd as the guest's init: installed as
// the package installs it, on a machine the old spindrel setup had set up.
#include "harness/kernel/Guest.h"
#include "harness/kernel/HidDescriptors.h"
#include "harness/kernel/InputNodes.h"
#include "harness/kernel/Uhid.h"
#include "harness/RunCommand.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/input.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>

namespace {

using namespace std::chrono_literals;

const HidIdentity kMouse{"Spindrel Service Mouse", BUS_USB, 0x1d50, 0x61a0, 0x0001};
const HidIdentity kHeld{"Spindrel Held Mouse", BUS_USB, 0x1d50, 0x61a1, 0x0001};
const HidIdentity kPointer{"Spindrel Service Pointer", BUS_USB, 0x1d50, 0x61a2, 0x0001};
const HidIdentity kKeyboard{"Spindrel Service Keyboard", BUS_USB, 0x1d50, 0x61a3, 0x0001};
const MouseShape kShape{8, true, false};
const char kSettings[] = "/etc/spindrel/spindrel.settings";
const std::string kOldHeader = "# Written by spindrel setup, which rewrites this file when run "
                               "again and\n# removes it with --remove.\n";

std::string Journal()
{
    return RunCommand("journalctl -u spindrel --no-pager -o cat 2>&1").out;
}

std::string Devices()
{
    return RunCommand(std::string(SPINDREL_COMMAND) + " devices 2>&1").out;
}

bool Active()
{
    return RunCommand("systemctl is-active spindrel").out == "active\n";
}

class Service : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(InGuest()) << "this test runs in the kernel bed: tests/kernel/bed --systemd";
        ASSERT_EQ(RunCommand("cat /proc/1/comm").out, "systemd\n");
        // Installed as the package installs it.
        // A copy, not a link: the unit's sandbox hides /tmp and /root, where a
        // build may be.
        Shell(std::string("install -m 0755 ") + SPINDREL_COMMAND + " /usr/local/bin/spindrel");
        Shell(std::string("cp ") + SPINDREL_UNIT + " /etc/systemd/system/spindrel.service");
        Shell(std::string("mkdir -p /usr/local/share/man/man1 && cp ") + SPINDREL_MANUAL +
              " /usr/local/share/man/man1/");
        Shell(std::string("cp ") + SPINDREL_SOURCE +
              "/daemon/61-spindrel.rules /etc/udev/rules.d/");
        Shell("systemctl daemon-reload && udevadm control --reload");
        WriteGuestFile(kSettings,
                       ReadFile(std::string(SPINDREL_SOURCE) + "/examples/spindrel.settings"));
        // The old setup's files, and its settings file, edited.
        WriteGuestFile("/etc/interception/udevmon.d/spindrel.yaml", kOldHeader + "- JOB: old\n");
        WriteGuestFile("/etc/interception/spindrel/mouse-1.yaml", kOldHeader + "NAME: old\n");
        WriteGuestFile("/etc/interception/spindrel.settings", "invert_vertical yes\n");

        fKeyboard = std::make_unique<UhidDevice>(kKeyboard, kBootKeyboard);
        fMouse = std::make_unique<UhidDevice>(kMouse, MouseDescriptor(kShape));
        fHeld = std::make_unique<UhidDevice>(kHeld, MouseDescriptor(kShape));
        fPointer = std::make_unique<UhidDevice>(kPointer, MouseDescriptor({3, false, false}));
        fMouseNode = WaitForNode(kMouse.name, Origin::Uhid);
        const std::string held = WaitForNode(kHeld.name, Origin::Uhid);
        ASSERT_NE(fMouseNode, "");
        ASSERT_NE(held, "");
        ASSERT_NE(WaitForNode(kPointer.name, Origin::Uhid), "");
        ASSERT_NE(WaitForNode(kKeyboard.name, Origin::Uhid), "");
        // Another program holds this mouse.
        fHolder = open(held.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_EQ(ioctl(fHolder, EVIOCGRAB, 1), 0);
        {
            NodeReader source(fMouseNode);
            fMouse->Send(MouseReport{0, 0, 0, 1, 0}.Bytes(kShape));
            fWheelUp = source.Next();
        }
        Shell("systemctl start spindrel");
        ASSERT_NO_FATAL_FAILURE(AwaitCopy());
    }
    static void TearDownTestSuite()
    {
        fCopy.reset();
        if (fHolder >= 0)
            close(fHolder);
        fMouse.reset();
        fHeld.reset();
        fPointer.reset();
        fKeyboard.reset();
    }

    static void AwaitCopy()
    {
        fCopy.reset();
        fCopyNode = WaitForNode(kMouse.name, Origin::Uinput);
        ASSERT_NE(fCopyNode, "") << Journal();
        fCopy = std::make_unique<NodeReader>(fCopyNode);
    }
    static Frame NotchUp()
    {
        fMouse->Send(MouseReport{0, 0, 0, 1, 0}.Bytes(kShape));
        return fCopy->Next();
    }

    static inline std::unique_ptr<UhidDevice> fKeyboard, fMouse, fHeld, fPointer;
    static inline std::unique_ptr<NodeReader> fCopy;
    static inline std::string fMouseNode, fCopyNode;
    static inline Frame fWheelUp;
    static inline int fHolder = -1;
};

TEST_F(Service, TheUnitIsCleanAndSandboxed)
{
    const CommandResult verify =
        RunCommand("systemd-analyze verify /etc/systemd/system/spindrel.service 2>&1");
    EXPECT_EQ(verify.status, 0) << verify.out;
    EXPECT_EQ(verify.out, "");
    const CommandResult security = RunCommand("systemd-analyze security spindrel 2>&1 | tail -n 1");
    std::printf("%s", security.out.c_str());
    EXPECT_NE(security.out.find(" OK "), std::string::npos) << security.out;
}

TEST_F(Service, AnOldSetupIsMovedOverWithItsEditedSettings)
{
    EXPECT_FALSE(std::filesystem::exists("/etc/interception/udevmon.d/spindrel.yaml"));
    EXPECT_FALSE(std::filesystem::exists("/etc/interception/spindrel/mouse-1.yaml"));
    EXPECT_EQ(ReadFile(kSettings), "invert_vertical yes\n");
    const std::string journal = Journal();
    EXPECT_NE(journal.find("removed /etc/interception/udevmon.d/spindrel.yaml"), std::string::npos)
        << journal;
    EXPECT_NE(journal.find("carried your /etc/interception/spindrel.settings"), std::string::npos)
        << journal;
}

TEST_F(Service, TheUnitStartsAndFiltersAMouse)
{
    EXPECT_EQ(NotchUp(), VerticalTimes(fWheelUp, -1)) << Journal();
}

TEST_F(Service, DevicesTellsWhatTheRunningDaemonDoesAndWhy)
{
    const std::string devices = Devices();
    EXPECT_NE(devices.find("spindrel daemon runs"), std::string::npos) << devices;
    for (const std::string& line :
         {"grab   1d50:61a0  \"" + kMouse.name + "\": a mouse with a wheel",
          "leave  1d50:61a1  \"" + kHeld.name + "\": another program holds it",
          "leave  1d50:61a2  \"" + kPointer.name + "\": a pointer without a wheel",
          "watch  1d50:61a3  \"" + kKeyboard.name + "\": a keyboard",
          "leave  1d50:61a0  \"" + kMouse.name + "\": the copy the daemon made of " + fMouseNode})
        EXPECT_NE(devices.find(line), std::string::npos) << line << "\n" << devices << Journal();
}

TEST_F(Service, AMouseLetGoIsTakenWhenUdevReportsItAgain)
{
    close(fHolder);
    fHolder = -1;
    Shell("udevadm trigger --action=change --sysname-match=" +
          WaitForNode(kHeld.name, Origin::Uhid).substr(std::strlen("/dev/input/")));
    EXPECT_NE(WaitForNode(kHeld.name, Origin::Uinput, 5s), "") << Journal();
    EXPECT_NE(Journal().find(kHeld.name + "\": grab, now that the other program let it go"),
              std::string::npos)
        << Journal();
}

TEST_F(Service, ReloadAppliesAChangedFile)
{
    WriteGuestFile(kSettings, "invert_vertical no\n");
    Shell("systemctl reload spindrel");
    EXPECT_TRUE(WaitUntil([] { return NotchUp() == fWheelUp; })) << Journal();
    WriteGuestFile(kSettings, "invert_vertical yes\n");
    Shell("systemctl reload spindrel");
    EXPECT_TRUE(WaitUntil([] { return NotchUp() == VerticalTimes(fWheelUp, -1); })) << Journal();
}

TEST_F(Service, AfterKillNineSystemdStartsItAgainAndItFiltersAgain)
{
    Shell("systemctl kill --signal=KILL spindrel");
    ASSERT_TRUE(WaitForNodeGone(fCopyNode));
    ASSERT_NO_FATAL_FAILURE(AwaitCopy());
    EXPECT_TRUE(WaitUntil(Active));
    EXPECT_EQ(NotchUp(), VerticalTimes(fWheelUp, -1)) << Journal();
}

std::string MainPid()
{
    return RunCommand("systemctl show --property=MainPID --value spindrel").out;
}

// However often it is killed, it comes back; a usage error, which a start
// cannot mend, is not started again.
TEST_F(Service, KillsInARowNeverLeaveItOffAndAUsageErrorIsNotStartedAgain)
{
    for (int kill = 1; kill <= 6; kill++) {
        SCOPED_TRACE(::testing::Message() << "kill " << kill);
        const std::string before = MainPid();
        Shell("systemctl kill --signal=KILL spindrel");
        ASSERT_TRUE(
            WaitUntil([&] { return Active() && MainPid() != before && MainPid() != "0\n"; }, 20s))
            << RunCommand("systemctl status spindrel 2>&1").out;
    }
    ASSERT_NO_FATAL_FAILURE(AwaitCopy());
    EXPECT_EQ(NotchUp(), VerticalTimes(fWheelUp, -1)) << Journal();

    // A start by hand counts its restarts from 0.
    WriteGuestFile("/etc/default/spindrel", "SPINDREL_OPTIONS=--no-such-option\n");
    RunCommand("systemctl restart spindrel");
    std::this_thread::sleep_for(5s); // longer than RestartSec
    EXPECT_EQ(RunCommand("systemctl is-active spindrel").out, "failed\n");
    EXPECT_EQ(RunCommand("systemctl show -P ExecMainStatus spindrel").out, "2\n");
    EXPECT_EQ(RunCommand("systemctl show -P NRestarts spindrel").out, "0\n");
    Shell("rm /etc/default/spindrel && systemctl restart spindrel");
    ASSERT_NO_FATAL_FAILURE(AwaitCopy());
}

TEST_F(Service, StopLeavesNoCopyNoGrabAndNoButtonPressed)
{
    MouseReport press;
    press.buttons = 1;
    fMouse->Send(press.Bytes(kShape));
    const Frame pressed = fCopy->Next();
    ASSERT_NE(std::find(pressed.begin(), pressed.end(), Event{EV_KEY, BTN_LEFT, 1}), pressed.end());
    // The copy goes as the daemon ends: its release is read as it comes.
    Shell("systemctl stop --no-block spindrel");
    const Frame released = fCopy->Next();
    EXPECT_NE(std::find(released.begin(), released.end(), Event{EV_KEY, BTN_LEFT, 0}),
              released.end())
        << Describe(released);
    EXPECT_TRUE(WaitForNodeGone(fCopyNode));
    EXPECT_TRUE(WaitUntil([] { return !Active(); }));
    EXPECT_EQ(CountNodes(kMouse.name), 1u);
    const int fd = open(fMouseNode.c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_EQ(ioctl(fd, EVIOCGRAB, 1), 0) << "nobody holds the mouse";
    close(fd);
    fMouse->Send(MouseReport{}.Bytes(kShape));

    // Stopped, devices tells what the daemon would do.
    const std::string devices = Devices();
    EXPECT_NE(devices.find("spindrel daemon does not run; what it would do"), std::string::npos)
        << devices;
    EXPECT_NE(devices.find("grab   1d50:61a0  \"" + kMouse.name + "\": a mouse with a wheel"),
              std::string::npos)
        << devices;
}

} // namespace
