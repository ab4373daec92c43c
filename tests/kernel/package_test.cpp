// The Debian package under the real systemd: installed, upgraded with an
// edited conffile, removed and purged, on Debian's kernel with a uhid mouse
// and keyboard. The overlay's upper folder (/mnt/data) is what the guest
// changed on the machine.
#include "harness/kernel/Guest.h"
#include "harness/kernel/HidDescriptors.h"
#include "harness/kernel/InputNodes.h"
#include "harness/kernel/Uhid.h"
#include "harness/RunCommand.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Takes the package through an upgrade from an older version, an upgrade with edited settings,
// removal and purge, and checks service state, files and the frame of one wheel notch along the
// way. The three tests form one sequence and have to run in the order written, each starting from
// the installation the one before left. fWheelUp is read from the mouse before the package is
// installed, and frames from the copy are compared with it. After each start of the service
// AwaitCopy has to run before a notch is sent, as the copy is then a new device.
const HidIdentity kMouse{"Spindrel Package Mouse", BUS_USB, 0x1d50, 0x61c0, 0x0001};
const HidIdentity kKeyboard{"Spindrel Package Keyboard", BUS_USB, 0x1d50, 0x61c1, 0x0001};
const MouseShape kShape{8, true, false};
const char kConffile[] = "/etc/spindrel/spindrel.settings";
const char kOptions[] = "/etc/default/spindrel";
// Heads the two job files in the first test, which the upgrade has to delete. The settings file
// there goes without it and is carried over.
const std::string kOldHeader = "# Written by spindrel setup, which rewrites this file when run "
                               "again and\n# removes it with --remove.\n";

// Throws with the command's output on any status but 0, so a failed step ends the test where it
// happened.
std::string Sh(const std::string& command)
{
    const CommandResult out = RunCommand(command + " 2>&1");
    if (out.status != 0)
        throw std::runtime_error(command + " failed:\n" + out.out);
    return out.out;
}

// Returns the bare value with its line break, hence comparisons such as "active\n". The status is
// not looked at.
std::string Show(const char* property)
{
    return RunCommand(std::string("systemctl show -P ") + property + " spindrel").out;
}

class Package : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(InGuest()) << "this test runs in the kernel bed: tests/kernel/bed --systemd";
        // man-db's trigger would index this machine's manual pages, for
        // minutes under emulation, at each dpkg run.
        fs::remove("/var/lib/man-db/auto-update");
        fKeyboard = std::make_unique<UhidDevice>(kKeyboard, kBootKeyboard);
        fMouse = std::make_unique<UhidDevice>(kMouse, MouseDescriptor(kShape));
        const std::string node = WaitForNode(kMouse.name, Origin::Uhid);
        ASSERT_NE(node, "");
        NoAutorepeat(WaitForNode(kKeyboard.name, Origin::Uhid));
        // Local on purpose: it is closed when the set-up returns and does not hold the mouse when
        // the service comes to take it.
        NodeReader source(node);
        fMouse->Send(MouseReport{0, 0, 0, 1, 0}.Bytes(kShape));
        fWheelUp = source.Next();
    }
    static void TearDownTestSuite()
    {
        fCopy.reset();
        fMouse.reset();
        fKeyboard.reset();
    }

    // On failure it returns with fCopy null, which NotchUp would dereference, so callers wrap it
    // in ASSERT_NO_FATAL_FAILURE.
    static void AwaitCopy()
    {
        fCopy.reset();
        const std::string copy = WaitForNode(kMouse.name, Origin::Uinput);
        ASSERT_NE(copy, "") << Sh("journalctl -u spindrel --no-pager -o cat");
        fCopy = std::make_unique<NodeReader>(copy);
    }
    static Frame NotchUp()
    {
        fMouse->Send(MouseReport{0, 0, 0, 1, 0}.Bytes(kShape));
        return fCopy->Next();
    }
    // The key goes up only after the frame has been read, so it is held while the notch is handled
    // and is not left over for the next call. A modifier of 0 gives a plain notch.
    static Frame NotchUpUnder(uint8_t modifier)
    {
        fKeyboard->Send(KeyboardReport(modifier));
        const Frame out = NotchUp();
        fKeyboard->Send(KeyboardReport(0));
        return out;
    }

    static inline std::unique_ptr<UhidDevice> fKeyboard, fMouse;
    static inline std::unique_ptr<NodeReader> fCopy;
    static inline Frame fWheelUp;
};

// A spindrel from before 2.0.0, whose spindrel setup wrote udevmon jobs
// and an edited settings file, upgraded to this one: moved over, and then
// the shipped settings change nothing under any modifier.
TEST_F(Package, AnUpgradeFromSetupMovesOverAndTheShippedSettingsChangeNothing)
{
    // An empty package is enough: with 1.9.0 registered, dpkg treats the install below as an
    // upgrade and tells the package's scripts the old version.
    Sh("mkdir -p /tmp/old/DEBIAN && printf 'Package: spindrel\\nVersion: 1.9.0\\n"
       "Architecture: all\\nMaintainer: nobody <nobody@example.org>\\n"
       "Description: spindrel before 2.0.0\\n' > /tmp/old/DEBIAN/control && "
       "dpkg-deb --root-owner-group -b /tmp/old /tmp/old.deb >/dev/null && dpkg -i /tmp/old.deb");
    WriteGuestFile("/etc/interception/udevmon.d/spindrel.yaml", kOldHeader + "- JOB: old\n");
    WriteGuestFile("/etc/interception/spindrel/mouse-1.yaml", kOldHeader + "NAME: old\n");
    WriteGuestFile("/etc/interception/spindrel.settings", "invert_horizontal yes\n");
    const std::string installed = Sh(std::string("dpkg -i ") + SPINDREL_PACKAGE);
    EXPECT_FALSE(fs::exists("/etc/interception/udevmon.d/spindrel.yaml")) << installed;
    EXPECT_FALSE(fs::exists("/etc/interception/spindrel"));
    EXPECT_FALSE(fs::exists("/etc/interception/spindrel.settings"));
    EXPECT_EQ(ReadFile(kConffile), "invert_horizontal yes\n") << "carried";
    EXPECT_NE(installed.find("carried your /etc/interception/spindrel.settings"), std::string::npos)
        << installed;

    EXPECT_EQ(Show("ActiveState"), "active\n");
    EXPECT_EQ(RunCommand("systemctl is-enabled spindrel").out, "enabled\n");
    ASSERT_NO_FATAL_FAILURE(AwaitCopy());
    // The shipped file, as it comes with the package.
    WriteGuestFile(kConffile, Sh(std::string("dpkg-deb --fsys-tarfile ") + SPINDREL_PACKAGE +
                                 " | tar -xO ." + kConffile));
    Sh("systemctl reload spindrel");
    // The 0 stands for no key held. Each value is spelled as uint8_t because a braced list in a
    // range for needs a single type.
    for (const uint8_t modifier : {uint8_t{0}, uint8_t{kLeftGui}, uint8_t{kLeftCtrl},
                                   uint8_t{kLeftShift}, uint8_t{kLeftAlt}}) {
        SCOPED_TRACE(static_cast<int>(modifier));
        EXPECT_EQ(NotchUpUnder(modifier), fWheelUp) << "unchanged";
    }
    EXPECT_TRUE(fs::exists(kOptions)) << "the service's options, commented";
}

TEST_F(Package, AnUpgradeRestartsTheServiceOnceAndKeepsTheEditedConffile)
{
    // Adds to the shipped file the first test left in place, so that it differs from the package's
    // own and dpkg has an edit to keep.
    const std::string edited = ReadFile(kConffile) + "invert_vertical yes\n";
    WriteGuestFile(kConffile, edited);
    // systemd gives a unit a new InvocationID at each start, so a changed one proves a restart. It
    // would not show two of them, which is what the count of "Started" lines is for: 1 before has
    // to be 2 after.
    const std::string before = Show("InvocationID");
    const std::string starts = Sh("journalctl -u spindrel -o cat | grep -c '^Started '");
    Sh(std::string("dpkg -i ") + SPINDREL_UPGRADE);
    EXPECT_NE(Show("InvocationID"), before);
    EXPECT_EQ(std::stoi(Sh("journalctl -u spindrel -o cat | grep -c '^Started '")),
              std::stoi(starts) + 1)
        << "restarted once";
    EXPECT_EQ(ReadFile(kConffile), edited);
    ASSERT_NO_FATAL_FAILURE(AwaitCopy());
    EXPECT_EQ(NotchUp(), VerticalTimes(fWheelUp, -1)) << "the edited settings run";
}

TEST_F(Package, RemovedAndPurgedNothingOfItIsLeft)
{
    // dpkg -r leaves conffiles in place and -P deletes them, so the checks between the two steps
    // expect opposite things of kConffile.
    Sh("dpkg -r spindrel");
    EXPECT_EQ(Show("ActiveState"), "inactive\n");
    EXPECT_EQ(CountNodes(kMouse.name), 1u) << "no copy";
    EXPECT_TRUE(fs::exists(kConffile)) << "removed, the conffile stays";
    Sh("dpkg -P spindrel");
    EXPECT_FALSE(fs::exists(kConffile));
    EXPECT_FALSE(fs::exists(kOptions));
    EXPECT_FALSE(fs::exists("/var/lib/spindrel")) << "the last good settings go with it";

    // What the guest wrote, but for dpkg's own database and logs and the
    // bed's own units: nothing named after the package.
    std::vector<std::string> left;
    std::error_code error;
    // Uses the error_code forms throughout, since a plain ++ would throw on a folder that cannot
    // be read.
    for (fs::recursive_directory_iterator it("/mnt/data", error), end; !error && it != end;
         it.increment(error)) {
        // Cuts off the overlay's folder, so that /mnt/data/etc/default/spindrel is compared as
        // /etc/default/spindrel.
        const std::string path = it->path().string().substr(std::strlen("/mnt/data"));
        // rfind with position 0 matches only at the start of the path, so a folder of that name
        // deeper down is not skipped.
        if (path.rfind("/var/lib/dpkg/", 0) == 0 || path.rfind("/var/log/", 0) == 0 ||
            path.find("spindrel-bed") != std::string::npos)
            continue;
        if (path.find("spindrel") != std::string::npos)
            left.push_back(path);
    }
    EXPECT_TRUE(left.empty()) << ::testing::PrintToString(left);
}

} // namespace
