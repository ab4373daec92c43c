// Debian 12's desktop reading a copy: sway, headless on its libinput
// backend with the devices opened through seatd as on a seat, and a GTK 4
// window under the pointer. The compositor gives clients whole notches
// only, and GTK 4 takes each frame's notches as one step whatever their
// count: the window scrolls as far as the copy's notches only if each notch
// the speed made comes in a frame of its own.
#include "harness/kernel/Guest.h"
#include "harness/kernel/InputNodes.h"
#include "harness/RunCommand.h"
#include "kernel/CopyTotals.h"
#include "kernel/DaemonRun.h"
#include "kernel/SpeedMouse.h"

#include <gtest/gtest.h>

#include <glob.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

namespace {

using namespace std::chrono_literals;

// sway refuses to run as root: the desktop is nobody's.
constexpr const char* kUser = "nobody";
constexpr const char* kGroup = "nogroup";
constexpr const char* kHome = "/tmp/desktop";
constexpr const char* kRuntime = "/tmp/desktop/run";
constexpr const char* kSwayLog = "/tmp/desktop/sway.log";
constexpr const char* kSeatdLog = "/tmp/desktop/seatd.log";
constexpr const char* kWindowLog = "/tmp/desktop/window.log";

// The one path that matches the pattern; "" while none or several do.
std::string OnePath(const std::string& pattern)
{
    glob_t found{};
    std::string path;
    if (glob(pattern.c_str(), 0, nullptr, &found) == 0 && found.gl_pathc == 1)
        path = found.gl_pathv[0];
    globfree(&found);
    return path;
}

std::vector<std::string> AsUser(std::vector<std::string> argv)
{
    std::vector<std::string> user{"setpriv",
                                  "--reuid",
                                  kUser,
                                  "--regid",
                                  kGroup,
                                  "--clear-groups",
                                  "env",
                                  "-i",
                                  "PATH=/usr/bin:/bin",
                                  std::string("HOME=") + kHome,
                                  std::string("XDG_RUNTIME_DIR=") + kRuntime};
    user.insert(user.end(), argv.begin(), argv.end());
    return user;
}

// What the window received of the vertical wheel, as its side of the wire
// logs it, and where its page stands.
struct WindowScroll
{
    int steps = 0;         // axis_discrete events
    int64_t notches = 0;   // their values, summed; positive down
    int64_t mostInOne = 0; // the largest of them
    double position = 0;   // the page's last position
};

// The number in the call's arguments after skip commas: "0" of
// "wl_pointer@17.axis_discrete(0, 2)" with skip 0, "2" with skip 1.
double Argument(const std::string& line, int skip)
{
    size_t at = line.find('(');
    for (int i = 0; i < skip && at != std::string::npos; i++)
        at = line.find(',', at + 1);
    return at == std::string::npos ? 0 : std::strtod(line.c_str() + at + 1, nullptr);
}

WindowScroll ReadWindow(const std::string& log)
{
    WindowScroll scroll;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("position ", 0) == 0)
            scroll.position = std::strtod(line.c_str() + 9, nullptr);
        // Events come in; requests (" -> ") go out.
        if (line.find(" -> ") != std::string::npos ||
            line.find(".axis_discrete(") == std::string::npos ||
            line.find("wl_pointer@") == std::string::npos || Argument(line, 0) != 0)
            continue;
        const auto notches = static_cast<int64_t>(Argument(line, 1));
        scroll.steps++;
        scroll.notches += notches;
        scroll.mostInOne = std::max(scroll.mostInOne, std::abs(notches));
    }
    return scroll;
}

// The lines of the window's log a failure is read by: its pointer's events
// and its positions, not the rest of the wire.
std::string PointerLines(const std::string& log)
{
    std::istringstream lines(log);
    std::string kept;
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("position ", 0) == 0 || (line.find("wl_pointer@") != std::string::npos &&
                                                line.find(" -> ") == std::string::npos))
            kept += line + "\n";
    return kept;
}

// The last lines of a log.
std::string Tail(const std::string& log, size_t count = 40)
{
    size_t at = log.size();
    for (size_t i = 0; i <= count && at != std::string::npos && at > 0; i++)
        at = log.rfind('\n', at - 1);
    return at == std::string::npos ? log : log.substr(at + 1);
}

// seatd, sway and the window, started in that order and stopped in the
// other.
class Desktop
{
  public:
    Desktop()
    {
        Shell(std::string("rm -rf ") + kHome + " && mkdir -p " + kRuntime + " && chown -R " +
              kUser + ":" + kGroup + " " + kHome + " && chmod 0700 " + kRuntime);
        WriteGuestFile(std::string(kHome) + "/sway.config", "default_border none\n"
                                                            "focus_follows_mouse yes\n");
        for (const char* log : {kSeatdLog, kSwayLog, kWindowLog})
            WriteGuestFile(log, "");
        // No virtual terminal to bind to under the bed's serial console.
        fSeat = std::make_unique<Started>(
            std::vector<std::string>{"env", "SEATD_VTBOUND=0", "seatd", "-u", kUser, "-g", kGroup},
            kSeatdLog);
        if (!WaitUntil([] { return OnePath("/run/seatd.sock") != ""; })) {
            fFault = "seatd did not start:\n" + ReadFile(kSeatdLog);
            return;
        }
        fSway = std::make_unique<Started>(
            AsUser({"WLR_BACKENDS=headless,libinput", "WLR_RENDERER=pixman",
                    "LIBSEAT_BACKEND=seatd", "sway", "-c", std::string(kHome) + "/sway.config"}),
            kSwayLog);
        if (!WaitUntil(
                [this] {
                    fDisplay = OnePath(std::string(kRuntime) + "/wayland-[0-9]");
                    fSwaySocket = OnePath(std::string(kRuntime) + "/sway-ipc.*.sock");
                    return fDisplay != "" && fSwaySocket != "";
                },
                60s)) {
            fFault = "sway did not start:\n" + Tail(ReadFile(kSwayLog));
            return;
        }
        fDisplay = fDisplay.substr(fDisplay.rfind('/') + 1);
        fWindow = std::make_unique<Started>(
            AsUser({"WAYLAND_DISPLAY=" + fDisplay, "GDK_BACKEND=wayland", "GSK_RENDERER=cairo",
                    "GTK_A11Y=none", "GSETTINGS_BACKEND=memory", "WAYLAND_DEBUG=client",
                    SPINDREL_SCROLL_WINDOW}),
            kWindowLog);
        if (!WaitUntil([] { return ReadFile(kWindowLog).find("\npage ") != std::string::npos; },
                       60s)) {
            fFault = "the window did not come:\n" + Tail(ReadFile(kWindowLog)) +
                     Tail(ReadFile(kSwayLog));
            return;
        }
        // The pointer over the window, which fills the output: the
        // compositor tells the window it entered.
        const CommandResult moved =
            RunCommand("swaymsg -s " + fSwaySocket + " seat - cursor set 300 300 2>&1");
        if (moved.status != 0 ||
            !WaitUntil([] { return ReadFile(kWindowLog).find(".enter(") != std::string::npos; })) {
            fFault =
                "the pointer did not enter the window: " + moved.out + Tail(ReadFile(kSwayLog));
            return;
        }
    }
    ~Desktop()
    {
        fWindow.reset();
        fSway.reset();
        fSeat.reset();
    }

    // Why the desktop is not up; "" once it is.
    const std::string& Fault() const { return fFault; }
    std::string WindowLog() const { return ReadFile(kWindowLog); }
    std::string SwayLog() const { return ReadFile(kSwayLog); }

  private:
    std::unique_ptr<Started> fSeat, fSway, fWindow;
    std::string fDisplay, fSwaySocket, fFault;
};

TEST(Desktop, AGtkWindowScrollsAsFarAsTheCopysNotchesAtEachSpeed)
{
    ASSERT_TRUE(InGuest()) << "this test runs in the kernel bed: tests/kernel/bed";
    SpeedMouse mouse("Spindrel Desk Wheel", 0x6300);
    ASSERT_NE(mouse.Node(), "");
    DaemonRun daemon("# the speed of 1\n");
    ASSERT_TRUE(daemon.HasStarted()) << daemon.Log();
    const std::string copy = WaitForNode(mouse.MouseName(), Origin::Uinput);
    ASSERT_NE(copy, "") << daemon.Log();
    Desktop desktop;
    ASSERT_EQ(desktop.Fault(), "");

    const struct
    {
        const char* speed;
        int notchesIn;   // turned down, 4 steps each
        double distance; // how far the window goes, in the first case's
    } cases[] = {{"1", 3, 1}, {"2", 3, 2}, {"3", 3, 3}, {"7/20", 20, 7.0 / 3}};
    double firstDistance = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("wheel_speed ") + c.speed);
        ASSERT_TRUE(daemon.Reload(std::string("wheel_speed ") + c.speed + "\n"));
        const size_t before = desktop.WindowLog().size();
        const double from = ReadWindow(desktop.WindowLog()).position;

        NodeReader reader(copy);
        const CopyTotals sent = SpinAndRead(mouse, reader, -4 * c.notchesIn, true);
        EXPECT_EQ(sent.faults, "");
        // The window has what the compositor had once its log stands still.
        std::string last;
        WaitUntil(
            [&] {
                const std::string now = desktop.WindowLog();
                const bool still = now == last;
                last = now;
                return still;
            },
            10s);
        const WindowScroll got = ReadWindow(last.substr(before));

        EXPECT_EQ(got.notches, -sent.notches) << "each notch of the copy reaches the window";
        EXPECT_EQ(got.steps, got.notches) << "each in a frame of its own";
        EXPECT_EQ(got.mostInOne, 1);
        const double distance = got.position - from;
        if (firstDistance == 0)
            firstDistance = distance;
        EXPECT_GT(distance, 0);
        EXPECT_NEAR(distance, c.distance * firstDistance, 0.5)
            << "the window scrolled " << distance << " px from " << from;
    }
    if (HasFailure())
        ADD_FAILURE() << "the window's pointer:\n"
                      << Tail(PointerLines(desktop.WindowLog()), 80) << "\nsway's log:\n"
                      << Tail(desktop.SwayLog()) << "\nthe daemon's:\n"
                      << Tail(daemon.Log());
    EXPECT_EQ(daemon.Stop(), 0);
}

} // namespace
