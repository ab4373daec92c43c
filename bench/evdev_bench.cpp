// Events per second through `spindrel evdev` from a pipe, against `cat` on
// the same stream, the floor any filter in the pipeline pays: a
// high-resolution mouse scrolling, and a mouse moving.
#include "bench/BenchReport.h"
#include "bench/EvdevStreams.h"
#include "harness/TempDir.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <linux/input.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

// Inversion on, so that every wheel frame is rewritten.
const std::string& SettingsPath()
{
    // Static, so one settings file serves all the runs and the path's characters stay valid for
    // the argument lists that point to them.
    static TempDir dir;
    static const std::string path = dir.Write("spindrel.settings", "invert_vertical yes\n");
    return path;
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
    // The child must not keep the write end: while it held one, its own standard input would never
    // reach end of file.
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    std::vector<char*> argv;
    for (const char* word : command)
        argv.push_back(const_cast<char*>(word));
    argv.push_back(nullptr);
    // Returns an error number rather than -1, and looks the command up in PATH when it has no
    // slash.
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // Leaves the child as the reader. If the parent kept this end, writing after the child had
    // gone could block forever on a full pipe.
    close(pipeEnds[0]);

    const char* bytes = reinterpret_cast<const char*>(stream.data());
    size_t left = stream.size() * sizeof(input_event);
    // A write may take only part of what is left, so the position moves on by what was accepted.
    // After a failed spawn the loop is skipped.
    while (spawned == 0 && left > 0) {
        const ssize_t written = write(pipeEnds[1], bytes, left);
        if (written <= 0)
            break;
        bytes += written;
        left -= static_cast<size_t>(written);
    }
    // Gives the child its end of file; it has to come before waitpid, or each process would wait
    // for the other.
    close(pipeEnds[1]);
    int status = 0;
    // A child that exits with 0 before taking the whole stream still counts as a failure, as left
    // is then above 0.
    return spawned == 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0 && left == 0;
}

// The stream is fetched before the loop, so building it is not timed. An iteration does include
// starting the process and waiting for its exit.
void RunPipeline(benchmark::State& state, const std::vector<const char*>& command)
{
    const std::vector<input_event>& stream = Stream(static_cast<int>(state.range(0)));
    state.SetLabel(StreamName(static_cast<int>(state.range(0))));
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
    RunPipeline(state, {SPINDREL_COMMAND, "evdev", "--settings", SettingsPath().c_str()});
}

// Real time, since the work is done in a child process whose CPU time is not counted as this
// one's. It also adds "/real_time" to the names, which the report must use in its lookups.
BENCHMARK(BM_EvdevCatFloor)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Evdev)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();

void ReportEvdevRatios(const BenchResults& results)
{
    if (!results.Has("BM_Evdev/0/real_time"))
        return;
    PrintHeading("spindrel evdev: " + std::to_string(kEvents) +
                 " events from a pipe, inverted, against cat in the same pipe");
    // Indexed by stream: at most 2.0 times cat for scrolling, 1.3 for moving.
    const double goals[] = {2.0, 1.3};
    for (int which = 0; which < 2; which++) {
        const std::string arg = "/" + std::to_string(which) + "/real_time";
        const double evdev = results.Median("BM_Evdev" + arg);
        const double cat = results.Median("BM_EvdevCatFloor" + arg);
        char rate[64];
        // Events per nanosecond times 1e3 is millions per second: 2200000 events in 100 ms, or 1e8
        // ns, print as 22.0.
        std::snprintf(rate, sizeof rate, "%.1f M events/s", kEvents / evdev * 1e3);
        char goal[32];
        std::snprintf(goal, sizeof goal, "<= %.1fx cat", goals[which]);
        PrintRow({StreamName(which), Nanoseconds(evdev), rate, "cat " + Nanoseconds(cat),
                  Ratio("x cat", evdev / cat), Verdict(evdev / cat <= goals[which], goal)});
    }
}

RegisterReport sEvdevReport(ReportEvdevRatios);

} // namespace
