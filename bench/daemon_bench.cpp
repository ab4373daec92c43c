// spindrel daemon's frame path on the host: a mouse's events rewritten by
// the rule and written to the copy, against the same frames written
// unchanged, both to /dev/null, which costs what the copy's write costs the
// daemon but the kernel's work behind it. And one frame a read, as a mouse
// at rest sends them, with the keyboards' state asked of 0 to 64 watched
// devices: here descriptors of /dev/null, which answer the ioctls at once
// (bench/kernel measures real keyboards).
#include "bench/BenchReport.h"
#include "bench/EvdevStreams.h"
#include "daemon/KernelModifiers.h"
#include "evdev/EvdevFrames.h"
#include "harness/TempDir.h"
#include "hosting/LoadedFilter.h"
#include "linuxsettings/LinuxSettings.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <memory>

namespace {

struct NoModifiers final : ModifierSource
{
    uint32 State(uint32) override { return 0; }
};

class Descriptor
{
  public:
    Descriptor(const char* path, int flags) : fFd(open(path, flags | O_CLOEXEC)) {}
    ~Descriptor() { close(fFd); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fFd; }

  private:
    int fFd;
};

// The daemon's reads of a stream: a read brings what the mouse sent since
// the last, here 64 events.
const size_t kRead = 64;

void BM_DaemonFramesUnchanged(benchmark::State& state)
{
    const std::vector<input_event>& stream = Stream(static_cast<int>(state.range(0)));
    state.SetLabel(StreamName(static_cast<int>(state.range(0))));
    const Descriptor out("/dev/null", O_WRONLY);
    for (auto _ : state) {
        for (size_t at = 0; at < stream.size(); at += kRead) {
            const size_t bytes = std::min(kRead, stream.size() - at) * sizeof stream[0];
            if (write(out.Get(), stream.data() + at, bytes) != static_cast<ssize_t>(bytes)) {
                state.SkipWithError("cannot write to /dev/null");
                return;
            }
        }
    }
    state.counters["events/s"] = benchmark::Counter(static_cast<double>(stream.size()),
                                                    benchmark::Counter::kIsIterationInvariantRate);
}

// The Linux settings of the frame path: the speed of 1; 7/20, which is
// scaled with its remainders and makes the notches from the high
// resolution; and the speed of 1 with acceleration and debounce on.
const char* const kShapes[] = {"wheel_speed 1\n", "wheel_speed 7/20\n",
                               "wheel_acceleration on\nwheel_debounce 60\n"};
const char* const kShapeNames[] = {"at 1", "at 7/20", "accelerated and debounced"};

void BM_DaemonFramePath(benchmark::State& state)
{
    const std::vector<input_event>& stream = Stream(static_cast<int>(state.range(0)));
    const int shape = static_cast<int>(state.range(1));
    state.SetLabel(std::string(StreamName(static_cast<int>(state.range(0)))) + ", " +
                   kShapeNames[shape]);
    TempDir dir;
    // Inversion on, so that every wheel frame is rewritten.
    LoadedFilter settings(
        dir.Write("spindrel.settings", std::string("invert_vertical yes\n") + kShapes[shape]));
    const LinuxSettings host(settings.Source().Handle());
    const HostRecord& record = host.TopLevel();
    NoModifiers modifiers;
    EvdevFrames path(record.filter, record.wheel, CopyResolution::Both, nullptr, &modifiers);
    const Descriptor out("/dev/null", O_WRONLY);
    const auto writer = std::make_unique<EventWriter>(out.Get());
    // As the daemon reads: into a buffer of its own, which the path rewrites.
    input_event read[kRead];
    for (auto _ : state) {
        for (size_t at = 0; at < stream.size(); at += kRead) {
            const size_t count = std::min(kRead, stream.size() - at);
            std::memcpy(read, stream.data() + at, count * sizeof read[0]);
            path.Take(read, count, 0, *writer);
            if (writer->Flush() != 0) {
                state.SkipWithError("cannot write to /dev/null");
                return;
            }
        }
    }
    state.counters["events/s"] = benchmark::Counter(static_cast<double>(stream.size()),
                                                    benchmark::Counter::kIsIterationInvariantRate);
}

// One frame a read: a wheel notch (arguments: 1, and the watched keyboards)
// or a motion (0), with the built-in settings, where only the Scroll Lock
// LED counts, or with a modifier key named too (the third argument).
void BM_DaemonOneFrame(benchmark::State& state)
{
    const bool wheel = state.range(0) != 0;
    const int keyboards = static_cast<int>(state.range(1));
    const bool keyNamed = state.range(2) != 0;
    TempDir dir;
    LoadedFilter settings(
        dir.Write("spindrel.settings", keyNamed ? "accel_key B_OPTION_KEY\n" : "# built-in\n"));
    const LinuxSettings host(settings.Source().Handle());
    const Descriptor keyboard("/dev/null", O_RDONLY);
    KernelModifiers modifiers;
    for (int i = 0; i < keyboards; i++)
        modifiers.Add(keyboard.Get());
    EvdevFrames path(host.TopLevel().filter, {}, CopyResolution::Both, nullptr, &modifiers);
    const Descriptor out("/dev/null", O_WRONLY);
    const auto writer = std::make_unique<EventWriter>(out.Get());
    const input_event frame[3] = {
        {{}, EV_REL, static_cast<uint16_t>(wheel ? REL_WHEEL : REL_X), 1},
        {{}, EV_REL, static_cast<uint16_t>(wheel ? REL_WHEEL_HI_RES : REL_Y), 120},
        {{}, EV_SYN, SYN_REPORT, 0}};
    for (auto _ : state) {
        input_event read[3];
        std::memcpy(read, frame, sizeof read);
        path.Take(read, 3, 0, *writer);
        if (writer->Flush() != 0) {
            state.SkipWithError("cannot write to /dev/null");
            return;
        }
    }
}

BENCHMARK(BM_DaemonFramesUnchanged)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DaemonFramePath)->ArgsProduct({{0, 1}, {0, 1, 2}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DaemonOneFrame)
    ->Args({0, 0, 0})
    ->ArgsProduct({{1}, {1, 4, 16, 64}, {0, 1}})
    ->Unit(benchmark::kNanosecond);

void ReportDaemonRatios(const BenchResults& results)
{
    if (results.Has("BM_DaemonFramePath/0/0")) {
        PrintHeading("spindrel daemon's frame path: " + std::to_string(kEvents) +
                     " events, inverted, one write a read of 64, against the frames unchanged, "
                     "at the speed of 1 and of 7/20, and with acceleration and debounce on");
        for (int which = 0; which < 2; which++) {
            const std::string arg = "/" + std::to_string(which);
            const double path = results.Median("BM_DaemonFramePath" + arg + "/0");
            const double scaled = results.Median("BM_DaemonFramePath" + arg + "/1");
            const double felt = results.Median("BM_DaemonFramePath" + arg + "/2");
            const double unchanged = results.Median("BM_DaemonFramesUnchanged" + arg);
            PrintRow({StreamName(which), Nanoseconds(path), "unchanged " + Nanoseconds(unchanged),
                      Ratio("x unchanged", path / unchanged)});
            PrintRow({"", "at 7/20 " + Nanoseconds(scaled), Ratio("x at 1", scaled / path)});
            PrintRow({"", "accelerated and debounced " + Nanoseconds(felt),
                      Ratio("x at 1", felt / path)});
        }
    }
    const double motion = results.Median("BM_DaemonOneFrame/0/0/0");
    if (motion == 0)
        return;
    PrintHeading("one frame a read: a wheel frame with watched keyboards, against a motion frame");
    for (const int keyNamed : {0, 1}) {
        for (const int keyboards : {1, 4, 16, 64}) {
            const double wheel = results.Median("BM_DaemonOneFrame/1/" + std::to_string(keyboards) +
                                                "/" + std::to_string(keyNamed));
            PrintRow({std::to_string(keyboards) + (keyboards == 1 ? " keyboard" : " keyboards"),
                      keyNamed != 0 ? "a key and Scroll Lock" : "Scroll Lock alone",
                      Nanoseconds(wheel), Ratio("x motion", wheel / motion)});
        }
    }
}

RegisterReport sDaemonReport(ReportDaemonRatios);

} // namespace
