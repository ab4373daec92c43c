// spindrel daemon's wheel speed on a real mouse's descriptor, with a
// Resolution Multiplier the kernel sets to 4 steps a notch, as Debian's
// libinput reads the copy; and settings for each mouse, changed by a
// reload.
#include "harness/kernel/Guest.h"
#include "harness/kernel/InputNodes.h"
#include "harness/kernel/Uhid.h"
#include "harness/RunCommand.h"
#include "kernel/CopyTotals.h"
#include "kernel/DaemonRun.h"
#include "kernel/LibinputEvents.h"
#include "kernel/SpeedMouse.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/input.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Reads the node's bitmap of relative axes and tests one bit of it. A node that cannot be opened
// or asked gives false as well, so false means "lacks the axis" only for a node that is known to
// exist; the test below waits for each copy before it asks.
bool HasCode(const std::string& node, uint16_t code)
{
    const int fd = open(node.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // One bit for each code from 0 to REL_MAX, rounded up to whole bytes.
    unsigned char bits[(REL_MAX + 8) / 8] = {};
    const bool read = ioctl(fd, EVIOCGBIT(EV_REL, sizeof bits), bits) >= 0;
    close(fd);
    // REL_WHEEL_HI_RES is code 11, so it is bit 3 of byte 1.
    return read && (bits[code / 8] & (1 << (code % 8))) != 0;
}

// The line spindrel devices gives the node, and the lines under it.
std::string Listed(const std::string& node)
{
    const std::string listed = RunCommand(std::string(SPINDREL_COMMAND) + " devices").out;
    // The newline before and the space after match the whole path at the start of a line, so that
    // event1 does not find event12.
    const size_t at = listed.find("\n" + node + " ");
    if (at == std::string::npos)
        return "not listed:\n" + listed;
    // Lines that begin with a space belong to the node above them; the first other line, or the
    // end of the output, ends the entry.
    size_t end = listed.find('\n', at + 1);
    while (end != std::string::npos && end + 1 < listed.size() && listed[end + 1] == ' ')
        end = listed.find('\n', end + 1);
    return listed.substr(at + 1, end - at - 1);
}

TEST(DaemonSpeed, LibinputScrollsWhatTheExactRemainderGivesAtEachSpeed)
{
    // One step is sent and read from the mouse's own node before the daemon starts, since the sums
    // below count kStep units for each step and would be wrong with another multiplier.
    SpeedMouse mouse("Spindrel Speed Wheel", 0x6200);
    ASSERT_NE(mouse.Node(), "");
    {
        NodeReader source(mouse.Node());
        mouse.Device().Send(MouseReport(1));
        const Frame step = source.Next();
        ASSERT_NE(std::find(step.begin(), step.end(), Event{EV_REL, REL_WHEEL_HI_RES, kStep}),
                  step.end())
            << "the kernel set the Resolution Multiplier: " << Describe(step);
        mouse.Spin(3); // back on a detent: the kernel's own remainder is 0
    }
    const struct
    {
        const char* speed;
        // The speed as an exact fraction, as 0.35 is 7/20, so that the expected totals come from
        // integers and not from rounded doubles.
        int64_t p, q;
        int steps; // whole notches of 4, so that the kernel's remainder stays 0
    } cases[] = {
        {"1/2", 1, 2, 12}, {"0.35", 7, 20, 12},  {"1.5", 3, 2, 12},
        {"2", 2, 1, 12},   {"1/64", 1, 64, 260}, {"64", 64, 1, 4},
    };
    // One daemon, its speed changed by a reload for each case: a reload
    // starts the remainders and the notches again.
    DaemonRun daemon("# the speed of 1\n");
    // Looked up once and used for all the cases, so the test also needs the copy to keep its node
    // when a reload changes only the speed.
    const std::string copy = WaitForNode(mouse.MouseName(), Origin::Uinput);
    ASSERT_NE(copy, "") << daemon.Log();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.speed);
        ASSERT_TRUE(daemon.Reload(std::string("wheel_speed ") + c.speed + "\n"));
        NodeReader reader(copy);
        // Opened before the wheel turns, so that libinput and the reader both see the whole run.
        LibinputEvents libinput(copy);
        ASSERT_TRUE(libinput.Ready());
        const CopyTotals totals = SpinAndRead(mouse, reader, c.steps, true);
        const LibinputScroll scroll = libinput.Stop();

        // One run up: p * sum / q, truncated once; whole speeds multiply each
        // event, and keep the notches on the detents.
        const int64_t expected = kStep * c.steps * c.p / c.q;
        // At 1/64, 260 steps of 30 units make 7800, and 7800 / 64 is 121 after truncation.
        // Truncating at each step instead would give 0, as 30 / 64 is below 1.
        EXPECT_EQ(totals.fine, expected);
        // Speed 2 gives 2 * 12 / 4 = 6 notches; 0.35 gives 360 * 7 / 20 = 126 units, which hold
        // one whole notch of 120.
        EXPECT_EQ(totals.notches, c.q == 1 ? c.p * c.steps / 4 : expected / 120);
        EXPECT_EQ(totals.faults, "");
        // Scrolling up is negative in libinput, hence the sign.
        EXPECT_EQ(-scroll.vertical, static_cast<double>(expected)) << scroll.log;
        EXPECT_FALSE(scroll.kernelBug) << scroll.log;
    }
    EXPECT_EQ(daemon.Stop(), 0);
}

TEST(DaemonSpeed, EachMouseRunsItsBlockAndAReloadChangesThem)
{
    SpeedMouse byIds("Spindrel Speed A", 0x6201);
    SpeedMouse byName("Spindrel Speed B", 0x6202);
    SpeedMouse plain("Spindrel Speed C", 0x6203);
    const auto settings = [](const std::string& speedA, const std::string& extraB) {
        return "wheel_speed 2\n"
               "device 1d50:6201 {\n"
               "  wheel_speed " +
               speedA +
               "\n"
               "  invert_vertical yes\n"
               "}\n"
               "device \"Spindrel Speed B Mouse\" {\n"
               "  wheel_speed 3\n" +
               extraB + "}\n";
    };
    DaemonRun daemon(settings("1/2", ""));
    ASSERT_TRUE(daemon.HasStarted()) << daemon.Log();
    const std::string copyA = WaitForNode(byIds.MouseName(), Origin::Uinput);
    const std::string copyB = WaitForNode(byName.MouseName(), Origin::Uinput);
    const std::string copyC = WaitForNode(plain.MouseName(), Origin::Uinput);
    ASSERT_NE(copyA, "") << daemon.Log();
    ASSERT_NE(copyB, "") << daemon.Log();
    ASSERT_NE(copyC, "") << daemon.Log();

    EXPECT_NE(Listed(byIds.Node()).find("runs the block on line 2 (device \"1d50:6201\")"),
              std::string::npos)
        << Listed(byIds.Node());
    EXPECT_NE(
        Listed(byName.Node()).find("runs the block on line 6 (device \"Spindrel Speed B Mouse\")"),
        std::string::npos)
        << Listed(byName.Node());
    EXPECT_NE(Listed(plain.Node()).find("runs the top-level settings"), std::string::npos)
        << Listed(plain.Node());
    const CommandResult explained =
        RunCommand(std::string(SPINDREL_COMMAND) + " explain --device " + byIds.Node() + " " +
                   DaemonRun::kSettings + " 2>&1");
    EXPECT_NE(explained.out.find("spindrel daemon runs the block on line 2"), std::string::npos)
        << explained.out;
    EXPECT_NE(explained.out.find("wheel_speed             1/2 (0.5)"), std::string::npos)
        << explained.out;

    // Two notches up each: 240 units, each copy at its own speed.
    const auto spun = [](SpeedMouse& mouse, const std::string& copy) {
        NodeReader reader(copy);
        return SpinAndRead(mouse, reader, 8, true);
    };
    // The mice turn one after another, each with a reader on its own copy. Of the 240 units, A
    // gets 240 / 2 turned negative, B gets 240 * 3 and C gets 240 * 2; 120 units make a notch.
    CopyTotals a = spun(byIds, copyA), b = spun(byName, copyB), c = spun(plain, copyC);
    EXPECT_EQ(a.fine, -120) << "by ids: 1/2, inverted";
    EXPECT_EQ(a.notches, -1);
    EXPECT_EQ(b.fine, 720) << "by name: 3";
    EXPECT_EQ(b.notches, 6);
    EXPECT_EQ(c.fine, 480) << "the top level: 2";
    EXPECT_EQ(c.notches, 4);

    // A quarter of 240 is 60 units, half a notch, so the fine total moves and no notch is sent.
    ASSERT_TRUE(daemon.Reload(settings("1/4", "")));
    a = spun(byIds, copyA);
    EXPECT_EQ(a.fine, -60) << "the copy follows the block read again";
    EXPECT_EQ(a.notches, 0);

    // ignore yes lets the mouse go: its copy goes, and it is free again.
    ASSERT_TRUE(daemon.Reload(settings("1/4", "  ignore yes\n")));
    EXPECT_TRUE(WaitForNodeGone(copyB)) << daemon.Log();
    EXPECT_TRUE(WaitUntil([&] { return Grabbable(byName.Node()); })) << daemon.Log();
    EXPECT_NE(Listed(byName.Node()).find("leave"), std::string::npos) << Listed(byName.Node());
    EXPECT_NE(Listed(byName.Node()).find("ignored by the block on line 6"), std::string::npos)
        << Listed(byName.Node());

    ASSERT_TRUE(daemon.Reload(settings("1/4", "")));
    // The earlier copy is gone, and the new one may have another node, so copyB is not used again.
    const std::string again = WaitForNode(byName.MouseName(), Origin::Uinput);
    ASSERT_NE(again, "") << daemon.Log();
    b = spun(byName, again);
    EXPECT_EQ(b.fine, 720) << "taken again, at its speed";
    EXPECT_EQ(daemon.Stop(), 0);
}

// A uinput device's axes are fixed when it is created, so turning high resolution off takes a new
// copy in place of the old. The test holds a button across the reload to see that the exchange
// waits for the release.
TEST(DaemonSpeed, ACopyWithoutHighResolutionIsMadeOnceNoButtonIsHeld)
{
    SpeedMouse mouse("Spindrel Coarse Wheel", 0x6204);
    DaemonRun daemon("# the defaults\n");
    const std::string copy = WaitForNode(mouse.MouseName(), Origin::Uinput);
    ASSERT_NE(copy, "") << daemon.Log();
    EXPECT_TRUE(HasCode(copy, REL_WHEEL_HI_RES));

    mouse.Device().Send(MouseReport(0, 1)); // the left button down
    ASSERT_TRUE(daemon.Reload("high_resolution_wheel no\n"));
    // That nothing changes can only be seen by giving the daemon time to act on the reload.
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(HasCode(copy, REL_WHEEL_HI_RES)) << "the same copy while a button is held";
    mouse.Device().Send(MouseReport(0, 0));
    // Both copies carry the same name, so the old one has to be gone before the next wait, which
    // could otherwise find it again.
    EXPECT_TRUE(WaitForNodeGone(copy)) << daemon.Log();
    const std::string coarse = WaitForNode(mouse.MouseName(), Origin::Uinput);
    ASSERT_NE(coarse, "") << daemon.Log();
    EXPECT_FALSE(HasCode(coarse, REL_WHEEL_HI_RES));
    EXPECT_FALSE(HasCode(coarse, REL_HWHEEL_HI_RES));

    // Its notches are made from the mouse's high resolution, as the kernel
    // makes them, and only those.
    NodeReader reader(coarse);
    LibinputEvents libinput(coarse);
    ASSERT_TRUE(libinput.Ready());
    const CopyTotals totals = SpinAndRead(mouse, reader, 8, false);
    const LibinputScroll scroll = libinput.Stop();
    // Eight steps at 4 a notch are 2 notches, which libinput counts as 120 units each from the
    // plain wheel axis, 240 in all.
    EXPECT_EQ(totals.notches, 2);
    EXPECT_EQ(totals.faults, "");
    EXPECT_EQ(-scroll.vertical, 240.0) << scroll.log;
    EXPECT_FALSE(scroll.kernelBug) << scroll.log;
    EXPECT_EQ(daemon.Stop(), 0);
}

} // namespace
