// After the benchmarks have run, each benchmark file prints its ratios from
// the medians of the same run.
#ifndef SPINDREL_BENCH_REPORT_H
#define SPINDREL_BENCH_REPORT_H

#include <functional>
#include <map>
#include <string>
#include <vector>

class BenchResults
{
  public:
    // The median real time per iteration, in nanoseconds; 0 when the
    // benchmark did not run (a filter excluded it).
    double Median(const std::string& name) const;
    // A user counter of the benchmark's median run.
    double Counter(const std::string& name, const std::string& counter) const;
    bool Has(const std::string& name) const { return fMedians.count(name) > 0; }

    void Add(const std::string& name, double nanoseconds, std::map<std::string, double> counters);

  private:
    std::map<std::string, double> fMedians;
    std::map<std::string, std::map<std::string, double>> fCounters;
};

// Registers a report to print after the run. Reports of benchmarks that were
// filtered out print nothing (see BenchResults::Has).
struct RegisterReport
{
    explicit RegisterReport(std::function<void(const BenchResults&)> report);
};

void PrintHeading(const std::string& heading);
void PrintRow(const std::vector<std::string>& cells);
std::string Nanoseconds(double nanoseconds);
std::string Ratio(const std::string& what, double ratio);
std::string Verdict(bool met, const std::string& goal);

#endif // SPINDREL_BENCH_REPORT_H
