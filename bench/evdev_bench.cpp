// Events per second through `spindrel evdev` from a pipe, against `cat` on
// the same stream: the floor any filter in the pipeline pays.
#include "BenchReport.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <linux/input.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

const size_t kEvents = 1 << 20;

// Pointer motion, buttons, modifier keys, and wheel frames of both wheels.
std::vector<input_event> MouseStream()
{
    std::vector<input_event> stream;
    auto add = [&stream](uint16_t type, uint16_t code, int32_t value) {
        input_event event{};
        event.type = type;
        event.code = code;
        event.value = value;
        stream.push_back(event);
    };
    for (int frame = 0; stream.size() < kEvents; frame++) {
        switch (frame % 8) {
        case 0:
            add(EV_REL, REL_WHEEL, -2); // the second wheel: rewritten
            break;
        case 1:
            add(EV_REL, REL_WHEEL, 1); // the first wheel: passes
            add(EV_REL, REL_WHEEL_HI_RES, 120);
            break;
        case 2:
            add(EV_KEY, KEY_LEFTSHIFT, frame % 16 == 2);
            break;
        default:
            add(EV_REL, REL_X, frame % 7 - 3);
            add(EV_REL, REL_Y, frame % 5 - 2);
            break;
        }
        add(EV_SYN, SYN_REPORT, 0);
    }
    stream.resize(kEvents);
    return stream;
}

// Runs the command with the stream written into its standard input through
// a pipe and its output discarded; false if it could not be run.
bool RunWithStream(const std::vector<const char*>& command, const std::vector<input_event>& stream)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[0], STDIN_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    std::vector<char*> argv;
    for (const char* word : command)
        argv.push_back(const_cast<char*>(word));
    argv.push_back(nullptr);
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[0]);

    const char* bytes = reinterpret_cast<const char*>(stream.data());
    size_t left = stream.size() * sizeof(input_event);
    while (spawned == 0 && left > 0) {
        const ssize_t written = write(pipeEnds[1], bytes, left);
        if (written <= 0)
            break;
        bytes += written;
        left -= static_cast<size_t>(written);
    }
    close(pipeEnds[1]);
    int status = 0;
    return spawned == 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0 && left == 0;
}

void RunPipeline(benchmark::State& state, const std::vector<const char*>& command)
{
    static const std::vector<input_event> stream = MouseStream();
    for (auto _ : state) {
        if (!RunWithStream(command, stream)) {
            state.SkipWithError("the command failed");
            return;
        }
    }
    state.counters["events/s"] = benchmark::Counter(static_cast<double>(stream.size()),
                                                    benchmark::Counter::kIsIterationInvariantRate);
}

void BM_EvdevCatFloor(benchmark::State& state)
{
    RunPipeline(state, {"cat"});
}

void BM_Evdev(benchmark::State& state)
{
    RunPipeline(state, {SPINDREL_COMMAND, "evdev", "--settings", "/nonexistent/spindrel.settings"});
}

BENCHMARK(BM_EvdevCatFloor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Evdev)->Unit(benchmark::kMillisecond)->UseRealTime();

void ReportEvdevRatio(const BenchResults& results)
{
    if (!results.Has("BM_Evdev/real_time"))
        return;
    const double evdev = results.Median("BM_Evdev/real_time");
    const double cat = results.Median("BM_EvdevCatFloor/real_time");
    PrintHeading("spindrel evdev: " + std::to_string(kEvents) + " events from a pipe");
    char rate[64];
    std::snprintf(rate, sizeof rate, "%.1f M events/s", kEvents / evdev * 1e3);
    PrintRow({"spindrel evdev", Nanoseconds(evdev), rate, "cat " + Nanoseconds(cat),
              Ratio("x cat", evdev / cat), Verdict(evdev / cat <= 2.0, "<= 2x cat")});
}

RegisterReport sEvdevReport(ReportEvdevRatio);

} // namespace
