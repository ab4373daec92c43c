// spindrel daemon's frame path: a mouse's events gathered into frames,
// rewritten by the rule and written with one write() a frame, against the
// same frames written unchanged. Both write to /dev/null, which costs what
// the copy's write costs the daemon but the kernel's work behind it. The
// kernel's modifier state, asked once a wheel frame (two ioctls a keyboard),
// is left out: these machines have no keyboards.
#include "bench/BenchReport.h"
#include "bench/EvdevStreams.h"
#include "evdev/EvdevFrames.h"
#include "evdev/LinuxDefaults.h"
#include "harness/TempDir.h"
#include "hosting/LoadedFilter.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

struct NoModifiers final : ModifierSource
{
    uint32 State(uint32) override { return 0; }
};

class NullOutput
{
  public:
    NullOutput() : fFd(open("/dev/null", O_WRONLY | O_CLOEXEC)) {}
    ~NullOutput() { close(fFd); }
    bool Write(const input_event* events, size_t count) const
    {
        const ssize_t bytes = static_cast<ssize_t>(count * sizeof *events);
        return write(fFd, events, static_cast<size_t>(bytes)) == bytes;
    }

  private:
    int fFd;
};

void BM_DaemonFramesUnchanged(benchmark::State& state)
{
    const std::vector<input_event>& stream = Stream(static_cast<int>(state.range(0)));
    state.SetLabel(StreamName(static_cast<int>(state.range(0))));
    const NullOutput out;
    std::vector<input_event> frame(kMaxFrameEvents);
    for (auto _ : state) {
        size_t length = 0;
        for (const input_event& event : stream) {
            frame[length++] = event;
            if ((event.type == EV_SYN && event.code == SYN_REPORT) || length == kMaxFrameEvents) {
                if (!out.Write(frame.data(), length)) {
                    state.SkipWithError("cannot write to /dev/null");
                    return;
                }
                length = 0;
            }
        }
    }
    state.counters["events/s"] = benchmark::Counter(static_cast<double>(stream.size()),
                                                    benchmark::Counter::kIsIterationInvariantRate);
}

void BM_DaemonFramePath(benchmark::State& state)
{
    const std::vector<input_event>& stream = Stream(static_cast<int>(state.range(0)));
    state.SetLabel(StreamName(static_cast<int>(state.range(0))));
    TempDir dir;
    // Inversion on, so that every wheel frame is rewritten.
    LoadedFilter settings(dir.Write("spindrel.settings", "invert_vertical yes\n"));
    ApplyLinuxDefaults(settings.Filter(), settings.Readings());
    NoModifiers modifiers;
    EvdevFrames path(settings.Filter(), nullptr, &modifiers);
    const NullOutput out;
    struct FrameWrites final : FrameSink
    {
        const NullOutput& out;
        bool failed = false;
        explicit FrameWrites(const NullOutput& to) : out(to) {}
        void Put(const input_event* events, size_t count) override
        {
            failed = failed || !out.Write(events, count);
        }
    } writes(out);
    for (auto _ : state) {
        path.Take(stream.data(), stream.size(), 0, writes);
        if (writes.failed) {
            state.SkipWithError("cannot write to /dev/null");
            return;
        }
    }
    state.counters["events/s"] = benchmark::Counter(static_cast<double>(stream.size()),
                                                    benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_DaemonFramesUnchanged)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DaemonFramePath)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

void ReportDaemonRatios(const BenchResults& results)
{
    if (!results.Has("BM_DaemonFramePath/0"))
        return;
    PrintHeading("spindrel daemon's frame path: " + std::to_string(kEvents) +
                 " events, inverted, one write a frame, against the frames unchanged");
    for (int which = 0; which < 2; which++) {
        const std::string arg = "/" + std::to_string(which);
        const double path = results.Median("BM_DaemonFramePath" + arg);
        const double unchanged = results.Median("BM_DaemonFramesUnchanged" + arg);
        PrintRow({StreamName(which), Nanoseconds(path), "unchanged " + Nanoseconds(unchanged),
                  Ratio("x unchanged", path / unchanged)});
    }
}

RegisterReport sDaemonReport(ReportDaemonRatios);

} // namespace
