// What a wheel frame waits in the Linux host, on Debian's kernel in the test
// bed (bench/kernel runs it there): from the report written to a uhid mouse
// to the frame read from the virtual copy, through spindrel daemon, and
// with the debounce on and off, and through the hand-made pipeline interception -g | cat | uinput
// -d, which any filter of that route pays at least; through one process that only copies (the
// floor); and read from the mouse itself, the kernel's own share. Under emulation the figures are
// slow; side by side they compare.
#include "harness/kernel/Guest.h"
#include "harness/kernel/HidDescriptors.h"
#include "harness/kernel/InputNodes.h"
#include "harness/kernel/Uhid.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const HidIdentity kMouse{"Spindrel Latency Mouse", BUS_USB, 0x1d50, 0x61b0, 0x0001};
const MouseShape kShape{8, true, false};

UhidDevice& Mouse()
{
    static UhidDevice mouse(kMouse, MouseDescriptor(kShape));
    static const std::string node = WaitForNode(kMouse.name, Origin::Uhid);
    return mouse;
}

// What each report does: turns the wheel a notch, now up, now down; turns
// it up, steadily; or moves the mouse.
enum class Turn
{
    Alternating,
    Steady,
    Motion
};

// Sends a report at a time and reads the frame it makes.
void Measure(benchmark::State& state, NodeReader& out, Turn turn = Turn::Alternating)
{
    const bool wheel = turn != Turn::Motion;
    int8_t step = 1;
    for (auto _ : state) {
        MouseReport report;
        (wheel ? report.wheel : report.x) = step;
        Mouse().Send(report.Bytes(kShape));
        if (out.Next().empty()) {
            state.SkipWithError("no frame came out");
            return;
        }
        if (turn != Turn::Steady)
            step = static_cast<int8_t>(-step);
    }
}

// Exactly count keyboards plugged in, for the daemon to watch.
void PlugKeyboards(size_t count)
{
    static std::vector<std::unique_ptr<UhidDevice>> keyboards;
    if (keyboards.size() > count)
        keyboards.resize(count);
    while (keyboards.size() < count) {
        const HidIdentity identity{"Spindrel Bench Keyboard " + std::to_string(keyboards.size()),
                                   BUS_USB, 0x1d50, 0x61b1, 0x0001};
        keyboards.push_back(std::make_unique<UhidDevice>(identity, kBootKeyboard));
    }
    Shell("udevadm settle");
}

// Reads a copy made by what the command starts, once it is there.
void ThroughCopy(benchmark::State& state, const std::vector<std::string>& command,
                 Turn turn = Turn::Alternating)
{
    if (!InGuest()) {
        state.SkipWithError("runs in the kernel bed: bench/kernel");
        return;
    }
    Mouse();
    Started running(command, "/tmp/latency.log");
    const std::string copy = WaitForNode(kMouse.name, Origin::Uinput);
    if (copy.empty()) {
        state.SkipWithError(("no copy: " + ReadFile("/tmp/latency.log")).c_str());
        return;
    }
    try {
        {
            NodeReader out(copy);
            Measure(state, out, turn);
        }
        // The benchmark runs this again: the next run's copy is not this one.
        running.Stop();
        WaitForNodeGone(copy);
    } catch (const std::exception& error) {
        state.SkipWithError(
            (error.what() + std::string(": ") + ReadFile("/tmp/latency.log")).c_str());
    }
}

void BM_KernelAlone(benchmark::State& state)
{
    if (!InGuest()) {
        state.SkipWithError("runs in the kernel bed: bench/kernel");
        return;
    }
    Mouse();
    NodeReader out(WaitForNode(kMouse.name, Origin::Uhid));
    Measure(state, out);
}

// One process that grabs the mouse and writes each read to its copy: what
// the daemon adds beyond it is the daemon's own.
void BM_Floor(benchmark::State& state)
{
    PlugKeyboards(0);
    Mouse();
    ThroughCopy(state, {SPINDREL_FLOOR, WaitForNode(kMouse.name, Origin::Uhid)});
}

void BM_Daemon(benchmark::State& state)
{
    PlugKeyboards(0);
    WriteGuestFile("/etc/spindrel/spindrel.settings", "invert_vertical yes\n");
    ThroughCopy(state, {SPINDREL_COMMAND, "daemon"});
}

void BM_InterceptionCat(benchmark::State& state)
{
    PlugKeyboards(0);
    Mouse();
    const std::string node = WaitForNode(kMouse.name, Origin::Uhid);
    ThroughCopy(state, {"sh", "-c", "interception -g " + node + " | cat | uinput -d " + node});
}

// Wheel frames with keyboards watched, with the built-in settings (only
// the Scroll Lock LED counts) or a modifier key named too; against motion
// frames with as many keyboards, for which the daemon asks nothing. The kernel tells the daemon
// of the keyboards' modifiers as they change: a wheel frame asks nothing
// of a keyboard with nothing on.
void BM_DaemonWatching(benchmark::State& state)
{
    const bool wheel = state.range(0) != 0;
    PlugKeyboards(static_cast<size_t>(state.range(1)));
    WriteGuestFile("/tmp/bench.settings",
                   state.range(2) != 0 ? "accel_key B_OPTION_KEY\n" : "# built-in\n");
    ThroughCopy(state, {SPINDREL_COMMAND, "daemon", "--settings", "/tmp/bench.settings"},
                wheel ? Turn::Alternating : Turn::Motion);
}

// Steady scrolling, with the debounce off and on: it never waits. No
// keyboard is left from the rows before.
void BM_DaemonDebounce(benchmark::State& state)
{
    PlugKeyboards(0);
    WriteGuestFile("/tmp/bench.settings",
                   state.range(0) != 0 ? "wheel_debounce 60\n" : "# built-in\n");
    ThroughCopy(state, {SPINDREL_COMMAND, "daemon", "--settings", "/tmp/bench.settings"},
                Turn::Steady);
}

BENCHMARK(BM_KernelAlone)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_Floor)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_Daemon)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_InterceptionCat)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_DaemonWatching)
    ->ArgsProduct({{0, 1}, {1, 16, 64}, {0}})
    ->ArgsProduct({{1}, {1, 16, 64}, {1}})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->MinTime(2);
BENCHMARK(BM_DaemonDebounce)
    ->DenseRange(0, 1)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->MinTime(2);

} // namespace

BENCHMARK_MAIN();
