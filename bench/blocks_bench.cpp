// Device blocks as a file may hold them by the thousand: the Linux host's
// reading and check's telling of a file of N blocks that all name one
// device, whose cost must grow with N, not with its square.
#include "bench/BenchReport.h"
#include "diagnostics/SettingsDiagnostics.h"
#include "harness/TempDir.h"
#include "hosting/LoadedFilter.h"
#include "linuxsettings/LinuxSettings.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

const long kBlocks[] = {150, 600, 2184};

TempDir& Files()
{
    static TempDir files;
    return files;
}

std::string BlocksFile(long count)
{
    std::string text;
    for (long i = 0; i < count; i++)
        text += "device ab {\n}\n";
    return Files().Write("blocks-" + std::to_string(count) + ".settings", text);
}

void BM_ReadAndCheckBlocks(benchmark::State& state)
{
    const std::string path = BlocksFile(state.range(0));
    for (auto _ : state) {
        const LoadedFilter file(path);
        const LinuxSettings host(file.Source().Handle());
        benchmark::DoNotOptimize(DiagnoseSettings(file, &host));
    }
}
BENCHMARK(BM_ReadAndCheckBlocks)->Arg(kBlocks[0])->Arg(kBlocks[1])->Arg(kBlocks[2]);

void ReportBlocks(const BenchResults& results)
{
    const std::string name = "BM_ReadAndCheckBlocks/";
    if (!results.Has(name + std::to_string(kBlocks[0])))
        return;
    PrintHeading("Blocks naming one device: read and checked, per block as the file grows");
    std::vector<std::string> row;
    for (const long count : kBlocks) {
        const double each = results.Median(name + std::to_string(count)) / count;
        row.push_back(std::to_string(count) + " blocks: " + Nanoseconds(each) + " a block");
    }
    const double first = results.Median(name + std::to_string(kBlocks[0])) / kBlocks[0];
    const double last = results.Median(name + std::to_string(kBlocks[2])) / kBlocks[2];
    row.push_back(Ratio(" a block, last/first", last / first));
    row.push_back(Verdict(last / first <= 2, "<= 2: linear"));
    PrintRow(row);
}

RegisterReport sBlocksReport(ReportBlocks);

} // namespace
