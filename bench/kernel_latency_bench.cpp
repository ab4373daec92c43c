// What a wheel frame waits in the Linux host, on Debian's kernel in the test
// bed (bench/kernel runs it there): from the report written to a uhid mouse
// to the frame read from the virtual copy, through spindrel daemon, and
// through the hand-made pipeline interception -g | cat | uinput -d, which
// any filter of that route pays at least; and read from the mouse itself,
// the kernel's own share. Under emulation the figures are slow; side by
// side they compare.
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

// Turns the wheel a notch, now up, now down, and reads the frame it makes.
void Measure(benchmark::State& state, NodeReader& out)
{
    int8_t notch = 1;
    for (auto _ : state) {
        Mouse().Send(MouseReport{0, 0, 0, notch, 0}.Bytes(kShape));
        if (out.Next().empty()) {
            state.SkipWithError("no frame came out");
            return;
        }
        notch = static_cast<int8_t>(-notch);
    }
}

// Reads a copy made by what the command starts, once it is there.
void ThroughCopy(benchmark::State& state, const std::vector<std::string>& command)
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
            Measure(state, out);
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

void BM_Daemon(benchmark::State& state)
{
    WriteGuestFile("/etc/spindrel/spindrel.settings", "invert_vertical yes\n");
    ThroughCopy(state, {SPINDREL_COMMAND, "daemon"});
}

void BM_InterceptionCat(benchmark::State& state)
{
    Mouse();
    const std::string node = WaitForNode(kMouse.name, Origin::Uhid);
    ThroughCopy(state, {"sh", "-c", "interception -g " + node + " | cat | uinput -d " + node});
}

BENCHMARK(BM_KernelAlone)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_Daemon)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_InterceptionCat)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(2);

} // namespace

BENCHMARK_MAIN();
