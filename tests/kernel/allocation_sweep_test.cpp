// spindrel daemon when memory runs out, on Debian's kernel: the preloaded
// allocator fails one allocation of a start with two mice and two
// keyboards, of a mouse plugged in later, or of spindrel devices. Each
// distinct call stack that allocates is failed once; with
// SPINDREL_SWEEP=every, every allocation of a start is, one run each.
//
// Each run must end in one of three ways: every mouse taken with a copy; or
// status 1, having said so, with everything released; or the device
// concerned told as left, with a retry due. Never a daemon that runs on with
// a mouse unfiltered and unsaid, nor a listing that is wrong with status 0.
#include "harness/kernel/Guest.h"
#include "harness/kernel/HidDescriptors.h"
#include "harness/kernel/InputNodes.h"
#include "harness/kernel/Uhid.h"
#include "harness/RunCommand.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <thread>

namespace {

using namespace std::chrono_literals;

const HidIdentity kMice[] = {{"Spindrel Sweep Mouse A", BUS_USB, 0x1d50, 0x61f0, 1},
                             {"Spindrel Sweep Mouse B", BUS_BLUETOOTH, 0x1d50, 0x61f1, 1}};
// With QEMU's AT keyboard, two keyboards.
const HidIdentity kKeyboards[] = {{"Spindrel Sweep Keyboard", BUS_USB, 0x1d50, 0x61f2, 1}};
const HidIdentity kLatecomer{"Spindrel Sweep Latecomer", BUS_USB, 0x1d50, 0x61f4, 1};
const MouseShape kShape{3, true, false};
const char kSettings[] = "/tmp/sweep.settings";
const char kLog[] = "/tmp/sweep.log";
const char kStacks[] = "/tmp/sweep.stacks";
const char kStarted[] = "spindrel: daemon: started:";
// The settings of a start, and those read again: mouse A ignored, so that a
// reload lets it go.
const char kStart[] = "invert_vertical yes\nspeedup_factor 4\naccel_key B_OPTION_KEY\n";
const char kIgnoring[] = "invert_vertical yes\ndevice \"Spindrel Sweep Mouse A\" {\n"
                         "  ignore yes\n}\n";

std::string Preload()
{
    return std::string("LD_PRELOAD=") + SPINDREL_FAILING_ALLOCATOR;
}

std::vector<std::string> Daemon(std::vector<std::string> variables)
{
    variables.insert(variables.begin(), {"env", Preload()});
    variables.insert(variables.end(), {SPINDREL_COMMAND, "daemon", "--settings", kSettings});
    return variables;
}

const char kFailed[] = "/tmp/sweep.failed";

// Where the allocation made to fail was asked for, for a failure message.
std::string FailedStack(const std::string& where = kFailed)
{
    try {
        return "the allocation that failed:\n" + ReadFile(where);
    } catch (const std::exception&) {
        return "no allocation failed";
    }
}

bool Logged(const std::string& text)
{
    return ReadFile(kLog).find(text) != std::string::npos;
}

// The keys of the call stacks that allocate, in the order first seen, in
// each part of the recording that "mark" lines cut it into.
std::vector<std::vector<std::string>> StackParts()
{
    std::vector<std::vector<std::string>> parts(1);
    std::set<std::string> seen;
    std::istringstream lines(ReadFile(kStacks));
    for (std::string line; std::getline(lines, line);) {
        if (line == "mark")
            parts.emplace_back();
        else if (seen.insert(line).second)
            parts.back().push_back(line);
    }
    return parts;
}

std::string ProductText(const HidIdentity& device)
{
    char product[8];
    std::snprintf(product, sizeof product, "%04x", device.product);
    return product;
}

bool Gone(const HidIdentity& mouse)
{
    return CountNodes(mouse.name) == 1 && Grabbable(WaitForNode(mouse.name, Origin::Uhid, 1s));
}

// The call stacks that allocate in action and not in a start: a daemon
// recording its stacks starts, action runs between two marks, and the
// stacks of the start are left to the test of a start.
void StacksOfItsOwn(const std::function<void(Started&)>& action, std::vector<std::string>* own)
{
    WriteGuestFile(kLog, "");
    {
        Started recording(Daemon({std::string("SPINDREL_ALLOCATION_STACKS=") + kStacks}), kLog);
        ASSERT_TRUE(WaitUntil([] { return Logged(kStarted); }, 20s)) << ReadFile(kLog);
        recording.Signal(SIGUSR1);
        ASSERT_NO_FATAL_FAILURE(action(recording));
        recording.Signal(SIGUSR1);
        ASSERT_TRUE(WaitUntil([] {
            const std::string stacks = ReadFile(kStacks);
            return std::count(stacks.begin(), stacks.end(), 'm') >= 2;
        }));
        recording.Signal(SIGTERM);
        ASSERT_EQ(recording.Wait(), 0);
    }
    const std::vector<std::vector<std::string>> parts = StackParts();
    ASSERT_GE(parts.size(), 3u);
    const std::set<std::string> start(parts[0].begin(), parts[0].end());
    for (const std::string& key : parts[1]) {
        if (start.count(key) == 0)
            own->push_back(key);
    }
}

class AllocationSweep : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(InGuest()) << "this test runs in the kernel bed: tests/kernel/bed";
        WriteGuestFile(kSettings, kStart);
        for (const HidIdentity& mouse : kMice)
            fDevices.push_back(std::make_unique<UhidDevice>(mouse, MouseDescriptor(kShape)));
        for (const HidIdentity& keyboard : kKeyboards)
            fDevices.push_back(std::make_unique<UhidDevice>(keyboard, kBootKeyboard));
        for (const HidIdentity& mouse : kMice)
            ASSERT_NE(WaitForNode(mouse.name, Origin::Uhid), "");
        for (const HidIdentity& keyboard : kKeyboards)
            ASSERT_NE(WaitForNode(keyboard.name, Origin::Uhid), "");
        Shell("udevadm settle");
    }
    static void TearDownTestSuite() { fDevices.clear(); }

    // Whether a line of the log tells the device as left with a retry due,
    // by its name, or by its node where its facts could not be read.
    static bool ToldLeft(const HidIdentity& device)
    {
        const std::string node = WaitForNode(device.name, Origin::Uhid, 1s);
        const std::string leaf = node.substr(node.rfind('/'));
        std::istringstream lines(ReadFile(kLog));
        for (std::string line; std::getline(lines, line);) {
            const size_t at = line.find(leaf);
            const bool byNode = at != std::string::npos &&
                                !std::isdigit(static_cast<unsigned char>(line[at + leaf.size()]));
            if ((byNode || line.find("\"" + device.name + "\": leave: ") != std::string::npos) &&
                line.find("tried again") != std::string::npos)
                return true;
        }
        return false;
    }

    // Every mouse has its copy and every keyboard is watched, or is told as
    // left with a retry due.
    static ::testing::AssertionResult TakenOrToldLeft(const std::vector<HidIdentity>& mice)
    {
        for (const HidIdentity& mouse : mice) {
            const bool copied = WaitUntil([&] { return CountNodes(mouse.name) == 2; }, 1s);
            if (!copied && !ToldLeft(mouse))
                return ::testing::AssertionFailure()
                       << mouse.name << " has no copy, and is not told as left:\n"
                       << ReadFile(kLog);
        }
        const std::string state = ReadFile("/run/spindrel/state");
        for (const HidIdentity& keyboard : kKeyboards) {
            if (state.find("\twatch\t1d50:" + ProductText(keyboard)) == std::string::npos &&
                !ToldLeft(keyboard))
                return ::testing::AssertionFailure()
                       << keyboard.name << " is not watched, and is not told as left:\n"
                       << state << ReadFile(kLog);
        }
        return ::testing::AssertionSuccess();
    }

    // A start with this allocation failing; true when a mouse was left with
    // a retry due and stays so (the timer brings it back).
    static bool RunStart(const std::vector<std::string>& failing)
    {
        std::remove(kFailed);
        WriteGuestFile(kLog, "");
        Started daemon(Daemon(failing), kLog);
        const bool started =
            WaitUntil([&] { return Logged(kStarted) || daemon.Ended(); }, 20s) && Logged(kStarted);
        bool left = false;
        if (!started) {
            EXPECT_EQ(daemon.Wait(), 1) << ReadFile(kLog) << FailedStack();
            EXPECT_TRUE(Logged("out of memory")) << ReadFile(kLog) << FailedStack();
        } else {
            EXPECT_TRUE(TakenOrToldLeft({kMice[0], kMice[1]})) << FailedStack();
            left = CountNodes(kMice[0].name) < 2 || CountNodes(kMice[1].name) < 2;
            daemon.Signal(SIGTERM);
            EXPECT_EQ(daemon.Wait(), 0) << ReadFile(kLog);
        }
        for (const HidIdentity& mouse : kMice)
            EXPECT_TRUE(WaitUntil([&] { return Gone(mouse); }, 5s)) << "everything released";
        return left;
    }

    static inline std::vector<std::unique_ptr<UhidDevice>> fDevices;
};

TEST_F(AllocationSweep, AStartEndsTakenOrToldAndReleased)
{
    WriteGuestFile(kLog, "");
    {
        Started recording(Daemon({std::string("SPINDREL_ALLOCATION_STACKS=") + kStacks,
                                  "SPINDREL_COUNT_ALLOCATIONS=/tmp/sweep.count"}),
                          kLog);
        ASSERT_TRUE(WaitUntil([] { return Logged(kStarted); }, 20s)) << ReadFile(kLog);
        recording.Signal(SIGUSR1);
        ASSERT_TRUE(WaitUntil([] { return ReadFile(kStacks).find("mark") != std::string::npos; }));
        recording.Signal(SIGTERM);
        ASSERT_EQ(recording.Wait(), 0);
    }
    const std::vector<std::string> stacks = StackParts().front();
    size_t allocations = 0;
    {
        std::istringstream lines(ReadFile(kStacks));
        for (std::string line; std::getline(lines, line) && line != "mark";)
            allocations++;
    }
    const char* every = std::getenv("SPINDREL_SWEEP");
    const bool sweepEvery = every != nullptr && std::string(every) == "every";
    std::printf("a start: %zu allocations from %zu call stacks; failing %s\n", allocations,
                stacks.size(), sweepEvery ? "every allocation" : "each call stack once");
    bool waited = false;
    size_t runs = 0, left = 0;
    const size_t points = sweepEvery ? allocations : stacks.size();
    for (size_t i = 0; i < points; i++) {
        const std::string failing = sweepEvery ? "SPINDREL_FAIL_ALLOCATION=" + std::to_string(i + 1)
                                               : "SPINDREL_FAIL_STACK=" + stacks[i];
        SCOPED_TRACE(failing);
        runs++;
        if (!RunStart({failing, std::string("SPINDREL_FAILED_STACK_FILE=") + kFailed}))
            continue;
        left++;
        if (waited)
            continue;
        // Once: the timer takes the mouse that was left.
        WriteGuestFile(kLog, "");
        Started daemon(Daemon({failing}), kLog);
        ASSERT_TRUE(WaitUntil([] { return Logged(kStarted); }, 20s)) << ReadFile(kLog);
        EXPECT_TRUE(WaitUntil(
            [] { return CountNodes(kMice[0].name) == 2 && CountNodes(kMice[1].name) == 2; }, 15s))
            << "taken on the timer\n"
            << ReadFile(kLog);
        daemon.Signal(SIGTERM);
        EXPECT_EQ(daemon.Wait(), 0);
        waited = true;
        if (::testing::Test::HasFailure())
            return;
    }
    std::printf("%zu runs, %zu with a mouse left to the timer\n", runs, left);
}

TEST_F(AllocationSweep, AMousePluggedInLaterIsTakenOrToldLeft)
{
    std::vector<std::string> plugged;
    ASSERT_NO_FATAL_FAILURE(StacksOfItsOwn(
        [](Started&) {
            UhidDevice later(kLatecomer, MouseDescriptor(kShape));
            ASSERT_NE(WaitForNode(kLatecomer.name, Origin::Uinput), "") << ReadFile(kLog);
        },
        &plugged));
    std::printf("a hot-plug: %zu call stacks of its own\n", plugged.size());
    for (const std::string& key : plugged) {
        SCOPED_TRACE(key);
        std::remove(kFailed);
        WriteGuestFile(kLog, "");
        Started daemon(Daemon({"SPINDREL_FAIL_STACK=" + key, "SPINDREL_FAIL_ARMED_BY_SIGNAL=1",
                               std::string("SPINDREL_FAILED_STACK_FILE=") + kFailed}),
                       kLog);
        ASSERT_TRUE(WaitUntil([] { return Logged(kStarted); }, 20s)) << ReadFile(kLog);
        daemon.Signal(SIGUSR1);
        {
            UhidDevice later(kLatecomer, MouseDescriptor(kShape));
            ASSERT_NE(WaitForNode(kLatecomer.name, Origin::Uhid), "");
            const bool settled = WaitUntil(
                [] {
                    return CountNodes(kLatecomer.name) == 2 ||
                           (Logged("out of memory") && Logged("tried again"));
                },
                5s);
            EXPECT_TRUE(settled) << ReadFile(kLog) << FailedStack();
            EXPECT_TRUE(CountNodes(kLatecomer.name) == 2 || Logged("tried again"))
                << ReadFile(kLog) << FailedStack();
        }
        EXPECT_FALSE(daemon.Ended()) << "still running\n" << ReadFile(kLog);
        EXPECT_TRUE(TakenOrToldLeft({kMice[0], kMice[1]})) << FailedStack();
        daemon.Signal(SIGTERM);
        EXPECT_EQ(daemon.Wait(), 0) << ReadFile(kLog);
        if (::testing::Test::HasFailure())
            return;
    }
}

// Whether a line of the log that tells memory running out names a device
// plugged in, or the step: never a node the daemon takes no part in.
::testing::AssertionResult OutOfMemoryNamesWhatItIsAbout()
{
    std::istringstream lines(ReadFile(kLog));
    for (std::string line; std::getline(lines, line);) {
        if (line.find("out of memory") == std::string::npos)
            continue;
        if (line.find("/sys/") != std::string::npos ||
            (line.find(" while ") == std::string::npos &&
             line.find("spindrel: daemon: /dev/input/event") != 0))
            return ::testing::AssertionFailure() << "about nothing it takes: " << line;
    }
    return ::testing::AssertionSuccess();
}

// A reload at each call stack of its own that allocates: its verdict is
// given, the roles end as the settings read again say (the mouse they
// ignore let go, on the timer if memory ran out on the way), and what is
// told names a device or the step.
TEST_F(AllocationSweep, AReloadEndsInTheRolesTheSettingsGiveWithItsVerdict)
{
    const std::string reload = std::string(SPINDREL_COMMAND) + " reload --pid ";
    std::vector<std::string> reloading;
    WriteGuestFile(kSettings, kStart);
    ASSERT_NO_FATAL_FAILURE(StacksOfItsOwn(
        [&reload](Started& recording) {
            WriteGuestFile(kSettings, kIgnoring);
            ASSERT_EQ(RunCommand(reload + std::to_string(recording.Pid()) + " 2>&1").status, 0)
                << ReadFile(kLog);
        },
        &reloading));
    std::printf("a reload: %zu call stacks of its own\n", reloading.size());
    for (const std::string& key : reloading) {
        SCOPED_TRACE(key);
        std::remove(kFailed);
        WriteGuestFile(kLog, "");
        WriteGuestFile(kSettings, kStart);
        Started daemon(Daemon({"SPINDREL_FAIL_STACK=" + key, "SPINDREL_FAIL_ARMED_BY_SIGNAL=1",
                               std::string("SPINDREL_FAILED_STACK_FILE=") + kFailed}),
                       kLog);
        ASSERT_TRUE(WaitUntil([] { return Logged(kStarted); }, 20s)) << ReadFile(kLog);
        ASSERT_TRUE(WaitUntil([] { return CountNodes(kMice[0].name) == 2; }, 5s));
        daemon.Signal(SIGUSR1);
        WriteGuestFile(kSettings, kIgnoring);
        const CommandResult verdict = RunCommand(reload + std::to_string(daemon.Pid()) + " 2>&1");
        EXPECT_EQ(verdict.out.find("gave no verdict"), std::string::npos)
            << verdict.out << ReadFile(kLog) << FailedStack();
        // Refused, the running settings stay: mouse A keeps its copy; taken,
        // it is let go, at once or on the timer.
        if (verdict.status == 0) {
            EXPECT_TRUE(WaitUntil([] { return Gone(kMice[0]); }, 15s))
                << "the mouse the settings ignore is let go\n"
                << ReadFile(kLog) << FailedStack();
        } else {
            EXPECT_NE(verdict.out.find("the running settings stay"), std::string::npos)
                << verdict.out;
            EXPECT_EQ(CountNodes(kMice[0].name), 2u) << ReadFile(kLog);
        }
        EXPECT_TRUE(OutOfMemoryNamesWhatItIsAbout()) << ReadFile(kLog) << FailedStack();
        EXPECT_FALSE(daemon.Ended()) << ReadFile(kLog);
        daemon.Signal(SIGTERM);
        EXPECT_EQ(daemon.Wait(), 0) << ReadFile(kLog);
        WriteGuestFile(kSettings, kStart);
        if (::testing::Test::HasFailure())
            return;
    }
}

// spindrel devices at each call stack that allocates, with no settings file
// at the daemon's path, and with one there, whose reading allocates too.
void SweepDevices()
{
    const std::string command = "env " + Preload() + " %s " + SPINDREL_COMMAND + " devices 2>&1";
    const auto run = [&command](const std::string& variable) {
        char line[1024];
        std::snprintf(line, sizeof line, command.c_str(), variable.c_str());
        return RunCommand(line);
    };
    const CommandResult normal = run(std::string("SPINDREL_ALLOCATION_STACKS=") + kStacks);
    ASSERT_EQ(normal.status, 0) << normal.out;
    const std::vector<std::string> stacks = StackParts().front();
    std::printf("spindrel devices: %zu call stacks\n", stacks.size());
    // Each run reads and changes nothing: two at a time, one for each core.
    std::vector<CommandResult> results(stacks.size());
    const auto runSome = [&](size_t first) {
        for (size_t i = first; i < stacks.size(); i += 2) {
            results[i] = run("SPINDREL_FAIL_STACK=" + stacks[i] +
                             " SPINDREL_FAILED_STACK_FILE=" + kFailed + "." + std::to_string(i));
        }
    };
    std::thread other(runSome, 1);
    runSome(0);
    other.join();
    for (size_t i = 0; i < stacks.size(); i++) {
        SCOPED_TRACE(stacks[i]);
        const CommandResult& failed = results[i];
        const std::string where = std::string(kFailed) + "." + std::to_string(i);
        // Memory that ran out is told as that where the command sees it, and
        // as a device that could not be read where libudev hides it; never
        // as a file refused.
        if (failed.status == 0) {
            EXPECT_EQ(failed.out, normal.out) << FailedStack(where);
        } else {
            EXPECT_EQ(failed.status, 1) << failed.out;
            EXPECT_TRUE(failed.out.find("out of memory") != std::string::npos ||
                        failed.out.find("spindrel: devices: udev") != std::string::npos)
                << failed.out << FailedStack(where);
            EXPECT_EQ(failed.out.find("would refuse"), std::string::npos) << failed.out;
        }
    }
}

TEST_F(AllocationSweep, DevicesListsWhatItShouldOrSaysItCouldNot)
{
    {
        SCOPED_TRACE("no settings file");
        Shell("rm -f /etc/spindrel/spindrel.settings");
        SweepDevices();
    }
    SCOPED_TRACE("a settings file at the daemon's path");
    WriteGuestFile("/etc/spindrel/spindrel.settings",
                   "wheel_speed 0.35\ndevice 1d50:6301 {\n  wheel_speed 2\n}\n");
    SweepDevices();
    Shell("rm -f /etc/spindrel/spindrel.settings");
}

} // namespace
