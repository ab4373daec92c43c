// Runs the benchmarks with repetitions, then prints every registered report
// from the medians of this one run.
#include "bench/BenchReport.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <thread>

namespace {

// Reports register from constructors of static objects in other source files, whose order across
// files is unspecified. A static inside the function is built on first use, so the list exists
// whichever comes first.
std::vector<std::function<void(const BenchResults&)>>& Reports()
{
    static std::vector<std::function<void(const BenchResults&)>> reports;
    return reports;
}

class CollectingReporter : public benchmark::ConsoleReporter
{
  public:
    explicit CollectingReporter(BenchResults* results) : fResults(results) {}

    // Keeps the median aggregates for the reports, then passes the runs on so the usual console
    // table still appears. The library computes a median only from two or more repetitions; with
    // one, nothing is stored and Has stays false.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.aggregate_name != "median")
                continue;
            std::map<std::string, double> counters;
            for (const auto& [name, counter] : run.counters)
                counters[name] = counter.value;
            // The adjusted time comes in the benchmark's own unit, so it is scaled to nanoseconds
            // here: 2.5 in milliseconds becomes 2.5e6. Reports can then divide medians of
            // benchmarks with different units.
            const double nanoseconds =
                run.GetAdjustedRealTime() * (run.time_unit == benchmark::kMicrosecond   ? 1e3
                                             : run.time_unit == benchmark::kMillisecond ? 1e6
                                             : run.time_unit == benchmark::kSecond      ? 1e9
                                                                                        : 1.0);
            // The run name carries the arguments but not the "_median" suffix, so reports look up
            // names such as "BM_Filter/0".
            fResults->Add(run.run_name.str(), nanoseconds, counters);
        }
        ConsoleReporter::ReportRuns(runs);
    }

  private:
    BenchResults* fResults;
};

// Compares only the flag's length, so "--benchmark_repetitions" also matches
// "--benchmark_repetitions=3".
bool HasFlag(int argc, char** argv, const char* flag)
{
    for (int i = 1; i < argc; i++) {
        if (std::strncmp(argv[i], flag, std::strlen(flag)) == 0)
            return true;
    }
    return false;
}

} // namespace

double BenchResults::Median(const std::string& name) const
{
    auto found = fMedians.find(name);
    return found == fMedians.end() ? 0.0 : found->second;
}

// Gives 0 both for a benchmark that did not run and for a counter it did not set; callers that
// must tell these apart ask Has first.
double BenchResults::Counter(const std::string& name, const std::string& counter) const
{
    auto found = fCounters.find(name);
    if (found == fCounters.end() || found->second.count(counter) == 0)
        return 0.0;
    return found->second.at(counter);
}

// A second result under the same name replaces the first, time and counters together.
void BenchResults::Add(const std::string& name, double nanoseconds,
                       std::map<std::string, double> counters)
{
    fMedians[name] = nanoseconds;
    fCounters[name] = std::move(counters);
}

// Runs before main for static objects; within one source file, reports print in the order they are
// defined.
RegisterReport::RegisterReport(std::function<void(const BenchResults&)> report)
{
    Reports().push_back(std::move(report));
}

void PrintHeading(const std::string& heading)
{
    std::printf("\n%s\n", heading.c_str());
}

// Pads cells to 22 characters but does not cut longer ones, which push the rest of their row to
// the right.
void PrintRow(const std::vector<std::string>& cells)
{
    for (const std::string& cell : cells)
        std::printf("  %-22s", cell.c_str());
    std::printf("\n");
}

std::string Nanoseconds(double nanoseconds)
{
    char text[32];
    if (nanoseconds >= 1e6)
        std::snprintf(text, sizeof text, "%.3f ms", nanoseconds / 1e6);
    else if (nanoseconds >= 1e3)
        std::snprintf(text, sizeof text, "%.2f us", nanoseconds / 1e3);
    else
        std::snprintf(text, sizeof text, "%.2f ns", nanoseconds);
    return text;
}

// The first argument is the suffix: "x cat" with 1.234 gives "1.23x cat". The result is cut at 47
// characters.
std::string Ratio(const std::string& what, double ratio)
{
    char text[48];
    std::snprintf(text, sizeof text, "%.2f%s", ratio, what.c_str());
    return text;
}

std::string Verdict(bool met, const std::string& goal)
{
    return std::string(met ? "met: " : "MISSED: ") + goal;
}

int main(int argc, char** argv)
{
    // Medians of several repetitions, interleaved so that a benchmark and its
    // floors see the same machine, unless the caller chose otherwise.
    std::vector<char*> arguments(argv, argv + argc);
    // Writable arrays, because the library takes its arguments as char*.
    static char repetitions[] = "--benchmark_repetitions=9";
    static char aggregatesOnly[] = "--benchmark_report_aggregates_only=true";
    static char interleaving[] = "--benchmark_enable_random_interleaving=true";
    if (!HasFlag(argc, argv, "--benchmark_repetitions"))
        arguments.push_back(repetitions);
    if (!HasFlag(argc, argv, "--benchmark_report_aggregates_only"))
        arguments.push_back(aggregatesOnly);
    if (!HasFlag(argc, argv, "--benchmark_enable_random_interleaving"))
        arguments.push_back(interleaving);
    int count = static_cast<int>(arguments.size());
    // Removes the flags it recognizes and lowers count, so whatever is left afterwards is an
    // unknown argument and ends the program with 2.
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data()))
        return 2;

    BenchResults results;
    CollectingReporter reporter(&results);
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nMachine: %u cores; compiler: %s\n", std::thread::hardware_concurrency(),
                __VERSION__);
    for (const auto& report : Reports())
        report(results);
    benchmark::Shutdown();
    return 0;
}
