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

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Nodes and journal lines are looked up by these names, so no name may contain another. A copy
// bears its source's name and ids, which is why lookups also give an Origin. The ids are spelled
// out again in the lines expected of devices, such as 1d50:61a0 for kMouse, and must change with
// them.
const HidIdentity kMouse{"Spindrel Service Mouse", BUS_USB, 0x1d50, 0x61a0, 0x0001};
const HidIdentity kHeld{"Spindrel Held Mouse", BUS_USB, 0x1d50, 0x61a1, 0x0001};
const HidIdentity kPointer{"Spindrel Service Pointer", BUS_USB, 0x1d50, 0x61a2, 0x0001};
const HidIdentity kKeyboard{"Spindrel Service Keyboard", BUS_USB, 0x1d50, 0x61a3, 0x0001};
const HidIdentity kSecondMouse{"Spindrel Second Service Mouse", BUS_USB, 0x1d50, 0x61a4, 0x0001};
const HidIdentity kExcluded{"Spindrel Excluded Mouse", BUS_USB, 0x1d50, 0x61a5, 0x0001};
const HidIdentity kTouchpad{"Spindrel Service Touchpad", BUS_USB, 0x1d50, 0x61a6, 0x0001};
const MouseShape kShape{8, true, false};
const char kSettings[] = "/etc/spindrel/spindrel.settings";
const char kOptions[] = "/etc/default/spindrel";
const char kTypo[] = "/dev/input/by-id/usb-no-such-mouse-event-mouse";
// The settings the suite starts with. A test that writes others puts these back, as later tests
// expect a notch to come out reversed.
const std::string kInverted = "invert_vertical yes\n";

// Holds what every start so far has said, not just the last one, so a count or a search here also
// sees lines caused by earlier tests. With -o cat a line is the bare message, without time or
// host.
std::string Journal()
{
    return RunCommand("journalctl -u spindrel --no-pager -o cat 2>&1").out;
}

std::string Devices()
{
    return RunCommand(std::string(SPINDREL_COMMAND) + " devices 2>&1").out;
}

// The value comes with its newline, so a comparison for equality has to end in "\n".
std::string Status()
{
    return RunCommand("systemctl show -P StatusText spindrel").out;
}

// The journal's lines of the service's last start, each without its prefix.
std::vector<std::string> StartLines()
{
    const std::string journal = Journal();
    // The last settings line marks where the last start begins. If there is none, the whole
    // journal is taken.
    const size_t start = journal.rfind("spindrel: daemon: settings: ");
    std::vector<std::string> lines;
    std::istringstream text(journal.substr(start == std::string::npos ? 0 : start));
    for (std::string line; std::getline(text, line);) {
        const std::string prefix = "spindrel: daemon: ";
        // Searching backwards from position 0 can match only at 0, so this asks whether the line
        // begins with the prefix. Lines that do not, such as systemd's own, are left out.
        if (line.rfind(prefix, 0) == 0)
            lines.push_back(line.substr(prefix.size()));
        // The line that ends the start is kept as the last one. What the daemon says later, on a
        // reload or a device that comes, is not counted as part of the start.
        if (line.find("started: ") != std::string::npos)
            break;
    }
    return lines;
}

// Compares the whole word, so "activating", which a unit shows while it waits to be restarted,
// does not pass for active.
bool Active()
{
    return RunCommand("systemctl is-active spindrel").out == "active\n";
}

// The devices, the installed unit and the running service are made once and shared by the tests,
// which rely on running in the order written. The first ones need the held mouse still held, until
// AMouseLetGoIsTakenWhenUdevReportsItAgain frees it for good. Those that change settings or
// options restore them and leave a running service with a fresh fCopy. The last test stops the
// service and does not start it again.
class Service : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        // Comes before anything is written, as the lines below install into /etc and /usr/local of
        // the machine they run on.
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
        // systemd has to read the new unit before it can start it, and udev the new rules before
        // the devices below are made, so that they are handled by those rules.
        Shell("systemctl daemon-reload && udevadm control --reload");
        WriteGuestFile(kSettings, kInverted);

        fKeyboard = std::make_unique<UhidDevice>(kKeyboard, kBootKeyboard);
        fMouse = std::make_unique<UhidDevice>(kMouse, MouseDescriptor(kShape));
        fSecondMouse = std::make_unique<UhidDevice>(kSecondMouse, MouseDescriptor(kShape));
        fExcluded = std::make_unique<UhidDevice>(kExcluded, MouseDescriptor(kShape));
        fHeld = std::make_unique<UhidDevice>(kHeld, MouseDescriptor(kShape));
        // The false in second place makes this the pointer without a wheel, where kShape has true.
        fPointer = std::make_unique<UhidDevice>(kPointer, MouseDescriptor({3, false, false}));
        fTouchpad = std::make_unique<UhidDevice>(kTouchpad, kTouchpadDescriptor);
        fMouseNode = WaitForNode(kMouse.name, Origin::Uhid);
        const std::string held = WaitForNode(kHeld.name, Origin::Uhid);
        fExcludedNode = WaitForNode(kExcluded.name, Origin::Uhid);
        ASSERT_NE(fMouseNode, "");
        ASSERT_NE(held, "");
        ASSERT_NE(fExcludedNode, "");
        // All devices must have their nodes before the service starts. One that came later could
        // be missing from the lines of the start, which EveryLineOfTheStartIsTrue counts.
        for (const HidIdentity* device : {&kPointer, &kKeyboard, &kSecondMouse, &kTouchpad})
            ASSERT_NE(WaitForNode(device->name, Origin::Uhid), "") << device->name;
        // One mouse left by its node, and a typo in the other option.
        WriteGuestFile(kOptions, std::string("SPINDREL_OPTIONS=\"--exclude ") + kTypo +
                                     " --exclude " + fExcludedNode + "\"\n");
        // Another program holds this mouse.
        fHolder = open(held.c_str(), O_RDONLY | O_CLOEXEC);
        // The kernel lets one open file grab a device, so the daemon's own grab will fail as long
        // as fHolder stays open. A failed open is caught here too, as the ioctl then fails.
        ASSERT_EQ(ioctl(fHolder, EVIOCGRAB, 1), 0);
        {
            // The yardstick is read from the mouse itself before the service starts, since once
            // the daemon grabs the node no other reader gets its events. The tests compare the
            // copy's frames with this one, as it is or reversed.
            NodeReader source(fMouseNode);
            fMouse->Send(MouseReport{0, 0, 0, 1, 0}.Bytes(kShape));
            fWheelUp = source.Next();
        }
        Shell("systemctl start spindrel");
        // A failed ASSERT inside AwaitCopy returns from AwaitCopy alone. The wrapper makes it end
        // the caller as well.
        ASSERT_NO_FATAL_FAILURE(AwaitCopy());
    }
    static void TearDownTestSuite()
    {
        fCopy.reset();
        // The descriptor is -1 once a test has let the mouse go, and must not be closed a second
        // time.
        if (fHolder >= 0)
            close(fHolder);
        fMouse.reset();
        fSecondMouse.reset();
        fExcluded.reset();
        fHeld.reset();
        fPointer.reset();
        fTouchpad.reset();
        fKeyboard.reset();
    }

    // Needed after each start of the daemon, since its copy is then a new device and the old
    // reader is bound to the one that went. If the old copy may still be there, wait for it to go
    // first, or its node could be the one found.
    static void AwaitCopy()
    {
        fCopy.reset();
        fCopyNode = WaitForNode(kMouse.name, Origin::Uinput);
        ASSERT_NE(fCopyNode, "") << Journal();
        fCopy = std::make_unique<NodeReader>(fCopyNode);
    }
    // Sends to the source and reads from the copy, so it needs a running daemon and a reader made
    // since its last start. It takes a single frame: a report sent earlier and not read would be
    // returned in place of this one.
    static Frame NotchUp()
    {
        fMouse->Send(MouseReport{0, 0, 0, 1, 0}.Bytes(kShape));
        return fCopy->Next();
    }

    static inline std::unique_ptr<UhidDevice> fKeyboard, fMouse, fSecondMouse, fExcluded, fHeld,
        fPointer, fTouchpad;
    static inline std::unique_ptr<NodeReader> fCopy;
    static inline std::string fMouseNode, fCopyNode, fExcludedNode;
    static inline Frame fWheelUp;
    static inline int fHolder = -1;
};

TEST_F(Service, TheUnitIsCleanAndSandboxed)
{
    const CommandResult verify =
        RunCommand("systemd-analyze verify /etc/systemd/system/spindrel.service 2>&1");
    EXPECT_EQ(verify.status, 0) << verify.out;
    EXPECT_EQ(verify.out, "");
    // Only the last line, the overall verdict, is kept. The pipe's exit status is that of tail, so
    // the test judges the text and not the status.
    const CommandResult security = RunCommand("systemd-analyze security spindrel 2>&1 | tail -n 1");
    std::printf("%s", security.out.c_str());
    EXPECT_NE(security.out.find(" OK "), std::string::npos) << security.out;
}

// Each line the service says as it starts is true: the settings file it
// reads, a touchpad left, a mouse another program holds told once as held,
// two mice taken, one left by an option, an option that names nothing; no
// word of its own copies.
TEST_F(Service, EveryLineOfTheStartIsTrue)
{
    const std::vector<std::string> lines = StartLines();
    std::string all;
    for (const std::string& line : lines)
        all += line + "\n";
    // Counts lines that contain the part, not occurrences: a line with it twice counts once.
    const auto count = [&lines](const std::string& part) {
        return std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find(part) != std::string::npos;
        });
    };
    EXPECT_EQ(lines.front(), std::string("settings: ") + kSettings) << all;
    EXPECT_EQ(count(kTouchpad.name + "\": leave: a touchpad: scrolling with it is the desktop's"),
              1)
        << all;
    // The bare name is on one line, and the next check finds the reason on one line too, so that
    // line is the only word about this mouse.
    EXPECT_EQ(count(kHeld.name), 1) << all;
    EXPECT_EQ(count(kHeld.name + "\": leave: another program holds it"), 1) << all;
    EXPECT_EQ(count(kMouse.name + "\": grab: a mouse with a wheel"), 1) << all;
    EXPECT_EQ(count(kSecondMouse.name + "\": grab: a mouse with a wheel"), 1) << all;
    EXPECT_EQ(count(kExcluded.name + "\": leave: named with --exclude"), 1) << all;
    EXPECT_EQ(count(kPointer.name + "\": leave: a pointer without a wheel"), 1) << all;
    EXPECT_EQ(count(std::string("--exclude \"") + kTypo + "\" names no input device"), 1) << all;
    EXPECT_EQ(count("copy"), 0) << all;
    // The number is taken from the grab lines rather than written down: the two mice here give
    // "started: 2 mice grabbed", and another wheel mouse in the guest would raise both sides
    // alike.
    const std::string started = "started: " + std::to_string(count(": grab: ")) + " mice grabbed";
    EXPECT_EQ(lines.back().rfind(started, 0), 0u) << all;
    EXPECT_EQ(Status(), std::string("running the settings of ") + kSettings + "\n");
}

TEST_F(Service, TheUnitStartsAndFiltersAMouse)
{
    // The settings in force are kInverted, so the notch recorded from the bare mouse must come out
    // of the copy with its vertical motion negated.
    EXPECT_EQ(NotchUp(), VerticalTimes(fWheelUp, -1)) << Journal();
}

TEST_F(Service, DevicesTellsWhatTheRunningDaemonDoesAndWhy)
{
    const std::string devices = Devices();
    EXPECT_NE(devices.find("spindrel daemon runs"), std::string::npos) << devices;
    // The mouse appears twice under the same ids and name, as grabbed source and as left copy.
    // Only the reason, which names the source's node, tells them apart.
    for (const std::string& line :
         {"grab   1d50:61a0  \"" + kMouse.name + "\": a mouse with a wheel",
          "leave  1d50:61a5  \"" + kExcluded.name + "\": named with --exclude",
          "leave  1d50:61a1  \"" + kHeld.name + "\": another program holds it",
          "leave  1d50:61a2  \"" + kPointer.name + "\": a pointer without a wheel",
          "watch  1d50:61a3  \"" + kKeyboard.name + "\": a keyboard",
          "leave  1d50:61a0  \"" + kMouse.name + "\": the copy the daemon made of " + fMouseNode})
        EXPECT_NE(devices.find(line), std::string::npos) << line << "\n" << devices << Journal();
}

TEST_F(Service, AMouseLetGoIsTakenWhenUdevReportsItAgain)
{
    // Closing the only descriptor that holds the grab releases it. The -1 keeps TearDownTestSuite
    // from closing a number that may by then belong to another file.
    close(fHolder);
    fHolder = -1;
    // udev matches on the kernel's name, such as event5, so "/dev/input/" is cut from the path.
    // The trigger makes udev report the device again although nothing was plugged in.
    Shell("udevadm trigger --action=change --sysname-match=" +
          WaitForNode(kHeld.name, Origin::Uhid).substr(std::strlen("/dev/input/")));
    EXPECT_NE(WaitForNode(kHeld.name, Origin::Uinput, 5s), "") << Journal();
    EXPECT_NE(Journal().find(kHeld.name + "\": grab, now that the other program let it go"),
              std::string::npos)
        << Journal();
}

// A reload applies a good edit; a broken one fails it, saying why as check
// says it, and the running settings stay.
// How many times the text is in the journal.
size_t InJournal(const std::string& text)
{
    const std::string journal = Journal();
    size_t count = 0;
    // Goes on after the end of each match, so matches do not overlap: "aa" is found twice in
    // "aaaa". The text must not be empty, or the position would never move.
    for (size_t at = 0; (at = journal.find(text, at)) != std::string::npos; at += text.size())
        count++;
    return count;
}

TEST_F(Service, AReloadAppliesAGoodEditAndFailsOnABrokenOne)
{
    // A good edit, with a warning the status line counts, and a block whose
    // name misses by a letter.
    WriteGuestFile(kSettings, "invert_vertical no\nspeedup_factor 5\nwheel_sped 2\n"
                              "device \"Spindrel Service Mous\" {\n  wheel_speed 2\n}\n");
    Shell("systemctl reload spindrel");
    // The frame equals the bare mouse's because inversion is now off and the wheel_speed of 2 sits
    // in a block that matches no device. The misspelled wheel_sped is the one warning in the
    // status.
    EXPECT_EQ(NotchUp(), fWheelUp) << Journal();
    EXPECT_EQ(Status(), std::string("running the settings of ") + kSettings +
                            " (1 warning: spindrel check)\n");
    EXPECT_EQ(InJournal("the block on line 4 (device \"Spindrel Service Mous\") names no device "
                        "plugged in now (closest: \"" +
                        kMouse.name + "\")"),
              1u)
        << Journal();

    WriteGuestFile(kSettings, "invert_vertical yes\ndevice {\n");
    const CommandResult refused = RunCommand("systemctl reload spindrel 2>&1");
    EXPECT_NE(refused.status, 0) << refused.out;
    EXPECT_EQ(InJournal(std::string(kSettings) + ":2:8: error: block never closed"), 1u)
        << "the refusal once, from the daemon alone\n"
        << Journal();
    EXPECT_EQ(InJournal("; the running settings stay"), 1u) << Journal();
    EXPECT_EQ(NotchUp(), fWheelUp) << "the running settings";
    EXPECT_NE(Status().find(std::string(kSettings) + ":2:8: block never closed"), std::string::npos)
        << Status();
    // explain shows what runs: the file as the daemon last took it.
    const CommandResult explained =
        RunCommand(std::string(SPINDREL_COMMAND) + " explain --device " + fMouseNode + " 2>&1");
    EXPECT_NE(explained.out.find("spindrel daemon runs this file as it last took it, as it "
                                 "refused a reload since"),
              std::string::npos)
        << explained.out;
    // The factor of 5 stands only in the edit taken before, not in the broken file now on disk, so
    // finding it shows which of the two is explained.
    EXPECT_NE(explained.out.find("speedup_factor          5 "), std::string::npos) << explained.out;

    WriteGuestFile(kSettings, kInverted);
    Shell("systemctl reload spindrel");
    EXPECT_EQ(NotchUp(), VerticalTimes(fWheelUp, -1)) << Journal();
    EXPECT_EQ(Status(), std::string("running the settings of ") + kSettings + "\n");
}

// A start on a broken file runs the last good one, and says so until a good
// file is read.
TEST_F(Service, ARestartOnABrokenFileRunsTheLastGoodSettings)
{
    // The last good file is kInverted, from the end of the test before. This one says "no" ahead
    // of its stray brace, so a reversed notch can only come from the saved settings.
    WriteGuestFile(kSettings, "invert_vertical no\n}\n");
    Shell("systemctl restart spindrel");
    ASSERT_NO_FATAL_FAILURE(AwaitCopy());
    EXPECT_EQ(NotchUp(), VerticalTimes(fWheelUp, -1)) << "the last good settings\n" << Journal();
    const std::string status = Status();
    EXPECT_EQ(status.rfind("running the last good settings (", 0), 0u) << status;
    EXPECT_NE(status.find(std::string("); ") + kSettings + ":2:1: \"}\" closes no block"),
              std::string::npos)
        << status;
    const std::string journal = Journal();
    // Searches from the end for the newest refusal, then cuts out that one line, so that the words
    // about the last good copy must stand in the same message as the error.
    const size_t at = journal.rfind(std::string(kSettings) + ":2:1: error: \"}\" closes no block");
    ASSERT_NE(at, std::string::npos) << journal;
    const std::string refusal = journal.substr(at, journal.find('\n', at) - at);
    EXPECT_NE(refusal.find("; the last good copy runs instead"), std::string::npos) << refusal;
    EXPECT_EQ(Journal().find("the built-in settings run instead"), std::string::npos)
        << "the built-in settings never ran";
    const std::string explained = RunCommand(std::string(SPINDREL_COMMAND) + " explain 2>&1").out;
    EXPECT_NE(explained.find("note: spindrel daemon runs the last good copy of this file"),
              std::string::npos)
        << explained;
    EXPECT_NE(explained.find("invert_vertical         true"), std::string::npos)
        << "the copy's values, not the built-in ones\n"
        << explained;

    WriteGuestFile(kSettings, kInverted);
    Shell("systemctl reload spindrel");
    EXPECT_EQ(Status(), std::string("running the settings of ") + kSettings + "\n");
    // The order of the redirections matters: stderr goes to the pipe first, then stdout is thrown
    // away. What is left is explain's notes alone, and with a good file running there must be
    // none.
    EXPECT_EQ(RunCommand(std::string(SPINDREL_COMMAND) + " explain 2>&1 >/dev/null").out, "");
}

TEST_F(Service, AfterKillNineSystemdStartsItAgainAndItFiltersAgain)
{
    Shell("systemctl kill --signal=KILL spindrel");
    // A killed daemon cleans up nothing: its copy goes when the kernel closes its files. Waiting
    // for that keeps AwaitCopy from finding the dead daemon's node.
    ASSERT_TRUE(WaitForNodeGone(fCopyNode));
    ASSERT_NO_FATAL_FAILURE(AwaitCopy());
    EXPECT_TRUE(WaitUntil(Active));
    EXPECT_EQ(NotchUp(), VerticalTimes(fWheelUp, -1)) << Journal();
}

// Gives "0\n" while the service has no main process, as between a kill and the restart.
std::string MainPid()
{
    return RunCommand("systemctl show --property=MainPID --value spindrel").out;
}

// However often it is killed, it comes back; a usage error, which a start
// cannot mend, is not started again.
TEST_F(Service, KillsInARowNeverLeaveItOffAndAUsageErrorIsNotStartedAgain)
{
    // Restarts a tenth of a second apart: six kills come well within
    // systemd's default start limit of five starts in ten seconds, which the
    // unit lifts; its own pause would space them past it.
    const char* kFastRestart = "/run/systemd/system/spindrel.service.d/fast-restart.conf";
    Shell("mkdir -p /run/systemd/system/spindrel.service.d");
    WriteGuestFile(kFastRestart, "[Service]\nRestartSec=100ms\n");
    // systemd does not see the drop-in until it reloads its units. The same holds for its removal
    // at the end of the test.
    Shell("systemctl daemon-reload");
    for (int kill = 1; kill <= 6; kill++) {
        SCOPED_TRACE(::testing::Message() << "kill " << kill);
        // Taken before the kill, to compare with. Active alone could still be true of the process
        // just killed, so the wait also asks for a different pid that is not 0.
        const std::string before = MainPid();
        Shell("systemctl kill --signal=KILL spindrel");
        ASSERT_TRUE(
            WaitUntil([&] { return Active() && MainPid() != before && MainPid() != "0\n"; }, 20s))
            << RunCommand("systemctl status spindrel 2>&1").out;
    }
    ASSERT_NO_FATAL_FAILURE(AwaitCopy());
    EXPECT_EQ(NotchUp(), VerticalTimes(fWheelUp, -1)) << Journal();

    // A start by hand counts its restarts from 0.
    const std::string options = ReadFile(kOptions);
    WriteGuestFile(kOptions, "SPINDREL_OPTIONS=--no-such-option\n");
    // The restart is meant to fail, so its status is not looked at here. The state, the exit
    // status 2 and the count of restarts are checked after the pause.
    RunCommand("systemctl restart spindrel");
    std::this_thread::sleep_for(2s); // many times RestartSec
    EXPECT_EQ(RunCommand("systemctl is-active spindrel").out, "failed\n");
    EXPECT_EQ(RunCommand("systemctl show -P ExecMainStatus spindrel").out, "2\n");
    EXPECT_EQ(RunCommand("systemctl show -P NRestarts spindrel").out, "0\n");
    WriteGuestFile(kOptions, options);
    std::remove(kFastRestart);
    Shell("systemctl daemon-reload");
    Shell("systemctl restart spindrel");
    ASSERT_NO_FATAL_FAILURE(AwaitCopy());
}

TEST_F(Service, StopLeavesNoCopyNoGrabAndNoButtonPressed)
{
    MouseReport press;
    press.buttons = 1;
    fMouse->Send(press.Bytes(kShape));
    // Reading the press here takes it off the reader, so that the next frame read is the one the
    // stop brings.
    const Frame pressed = fCopy->Next();
    ASSERT_NE(std::find(pressed.begin(), pressed.end(), Event{EV_KEY, BTN_LEFT, 1}), pressed.end());
    // The copy goes as the daemon ends: its release is read as it comes.
    Shell("systemctl stop --no-block spindrel");
    // The mouse itself still reports the button as down, so this release can only be the daemon's
    // doing. Without it the desktop would be left with a pressed button.
    const Frame released = fCopy->Next();
    EXPECT_NE(std::find(released.begin(), released.end(), Event{EV_KEY, BTN_LEFT, 0}),
              released.end())
        << Describe(released);
    EXPECT_TRUE(WaitForNodeGone(fCopyNode));
    EXPECT_TRUE(WaitUntil([] { return !Active(); }));
    // The one node left under this name is the mouse's own: the copy had the same name and would
    // make it two.
    EXPECT_EQ(CountNodes(kMouse.name), 1u);
    const int fd = open(fMouseNode.c_str(), O_RDONLY | O_CLOEXEC);
    // This grab would fail if any other open file still held one. Closing the descriptor gives it
    // up again.
    EXPECT_EQ(ioctl(fd, EVIOCGRAB, 1), 0) << "nobody holds the mouse";
    close(fd);
    // An empty report lets go of the button that has been down on the mouse since the start of the
    // test.
    fMouse->Send(MouseReport{}.Bytes(kShape));

    // Stopped, devices tells what the service would do, its options
    // honoured.
    const std::string devices = Devices();
    EXPECT_NE(devices.find(std::string("spindrel daemon does not run; what it would do with each "
                                       "device, with the options of ") +
                           kOptions),
              std::string::npos)
        << devices;
    EXPECT_NE(devices.find("grab   1d50:61a0  \"" + kMouse.name + "\": a mouse with a wheel"),
              std::string::npos)
        << devices;
    EXPECT_NE(devices.find("leave  1d50:61a5  \"" + kExcluded.name + "\": named with --exclude"),
              std::string::npos)
        << devices;
    // Options it cannot honour are said, not a wrong role.
    const std::string options = ReadFile(kOptions);
    WriteGuestFile(kOptions, "SPINDREL_OPTIONS=--exclud\n");
    const CommandResult unhonoured = RunCommand(std::string(SPINDREL_COMMAND) + " devices 2>&1");
    EXPECT_EQ(unhonoured.status, 1);
    EXPECT_NE(unhonoured.out.find("cannot honour the options /etc/default/spindrel gives"),
              std::string::npos)
        << unhonoured.out;
    // With options that cannot be read no role may be listed at all, since a mouse meant to be
    // excluded might be shown as grabbed.
    EXPECT_EQ(unhonoured.out.find("grab"), std::string::npos) << unhonoured.out;
    WriteGuestFile(kOptions, options);
}

} // namespace
