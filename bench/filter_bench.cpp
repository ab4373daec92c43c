// The filter's cost per message, against two floors measured alongside: a
// filter that only asks for the modifiers (the call floor), and one that also
// reads both wheel fields and writes them back (the message floor).
#include "addon/Spindrel.h"
#include "addon/WheelFields.h"
#include "bench/BenchReport.h"
#include "harness/AllocationHooks.h"
#include "inputserver/InputServer.h"

#include <AppDefs.h>
#include <InputServerFilter.h>
#include <InterfaceDefs.h>
#include <Message.h>

#include <benchmark/benchmark.h>

namespace {

class CallFloor : public BInputServerFilter
{
  public:
    filter_result Filter(BMessage*, BList*) override
    {
        benchmark::DoNotOptimize(modifiers());
        return B_DISPATCH_MESSAGE;
    }
};

class MessageFloor : public BInputServerFilter
{
  public:
    filter_result Filter(BMessage* message, BList*) override
    {
        benchmark::DoNotOptimize(modifiers());
        float dx = 0;
        float dy = 0;
        if (message->FindFloat(kWheelDeltaXField, &dx) != B_OK ||
            message->FindFloat(kWheelDeltaYField, &dy) != B_OK)
            return B_DISPATCH_MESSAGE;
        message->ReplaceFloat(kWheelDeltaXField, dx);
        message->ReplaceFloat(kWheelDeltaYField, dy);
        return B_DISPATCH_MESSAGE;
    }
};

// Each case's message comes out as it went in, so that every iteration takes
// the same path without the loop resetting it.
struct FilterCase
{
    const char* name;
    BMessage message;
    uint32 modifierState;
    void (*configure)(Spindrel&);
};

FilterCase Cases(int index)
{
    switch (index) {
    case 0: // (0, 1) is the second wheel turned down, and swapped stays (0, 1)
        return {"second_wheel", WheelMessage(0, 1), 0,
                [](Spindrel& f) { f.y2_up = -1, f.y2_down = 1, f.toggle_wheels = true; }};
    case 1:
        return {"first_wheel", WheelMessage(0, 1), 0, nullptr};
    case 2: // the multiply costs the same for every factor; 1 keeps the deltas
        return {"accelerated", WheelMessage(1.5f, -3), B_SHIFT_KEY,
                [](Spindrel& f) { f.accel_key = B_SHIFT_KEY, f.speedup_factor = 1; }};
    case 3:
        return {"bypassed", WheelMessage(0, 2), B_CONTROL_KEY,
                [](Spindrel& f) { f.bypass_key = B_CONTROL_KEY; }};
    default:
        return {"other_type", BMessage(B_MOUSE_MOVED), 0, nullptr};
    }
}

const int kCaseCount = 5;

void RunFilter(benchmark::State& state, BInputServerFilter& filter, FilterCase& c)
{
    // Called through the base class, as the host calls it: hiding the object
    // keeps the compiler from inlining a floor's Filter into the loop.
    BInputServerFilter* host = &filter;
    benchmark::DoNotOptimize(host);
    SetModifiers(c.modifierState);
    const unsigned long long allocationsBefore = allocation_hooks::Allocations();
    for (auto _ : state) {
        benchmark::DoNotOptimize(host->Filter(&c.message, nullptr));
        benchmark::ClobberMemory();
    }
    state.counters["allocations"] =
        static_cast<double>(allocation_hooks::Allocations() - allocationsBefore);
}

void BM_Filter(benchmark::State& state)
{
    FilterCase c = Cases(static_cast<int>(state.range(0)));
    Spindrel filter(nullptr, nullptr);
    if (c.configure != nullptr)
        c.configure(filter);
    state.SetLabel(c.name);
    RunFilter(state, filter, c);
}

void BM_FilterCallFloor(benchmark::State& state)
{
    FilterCase c = Cases(static_cast<int>(state.range(0)));
    CallFloor floor;
    state.SetLabel(c.name);
    RunFilter(state, floor, c);
}

void BM_FilterMessageFloor(benchmark::State& state)
{
    FilterCase c = Cases(static_cast<int>(state.range(0)));
    MessageFloor floor;
    state.SetLabel(c.name);
    RunFilter(state, floor, c);
}

BENCHMARK(BM_FilterCallFloor)->DenseRange(0, kCaseCount - 1);
BENCHMARK(BM_FilterMessageFloor)->DenseRange(0, kCaseCount - 1);
BENCHMARK(BM_Filter)->DenseRange(0, kCaseCount - 1);

void ReportFilterRatios(const BenchResults& results)
{
    if (!results.Has("BM_Filter/0"))
        return;
    PrintHeading("Filter: median time per message, and ratios to the floors");
    for (int i = 0; i < kCaseCount; i++) {
        const std::string arg = "/" + std::to_string(i);
        const double filter = results.Median("BM_Filter" + arg);
        const double call = results.Median("BM_FilterCallFloor" + arg);
        const double message = results.Median("BM_FilterMessageFloor" + arg);
        const double allocations = results.Counter("BM_Filter" + arg, "allocations");
        const bool wheel = i <= 2;
        const double goal = wheel ? 1.25 : 1.2;
        const double ratio = wheel ? filter / message : filter / call;
        PrintRow(
            {Cases(i).name, Nanoseconds(filter), "call floor " + Nanoseconds(call),
             "message floor " + Nanoseconds(message), Ratio("x call", filter / call),
             Ratio("x message", filter / message),
             Verdict(ratio <= goal && allocations == 0,
                     std::string(wheel ? "<= 1.25x message floor" : "<= 1.2x call floor") + ", " +
                         std::to_string(static_cast<long long>(allocations)) + " allocations")});
    }
}

RegisterReport sFilterReport(ReportFilterRatios);

} // namespace
