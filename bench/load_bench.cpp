// The settings load from a file on disk, for several shapes and sizes,
// against floors measured in the same run: reading the file alone; reading
// it and passing over its bytes once; and the load's own sequence of malloc,
// realloc and free calls replayed without parsing. inih, parsing an INI file
// of the same keys and values, is the peer: it builds no tree.
#include "bench/BenchReport.h"
#include "bench/SettingsShapes.h"
#include "harness/AllocationHooks.h"
#include "harness/TempDir.h"

#include <settings_file.h>

#include <benchmark/benchmark.h>
#include <ini.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>

namespace {

// The position in this array is the first benchmark argument and so part of each result's name:
// BM_Load/1/4095 is the second shape at 4095 bytes. ReportShape and ReportGrowth rebuild those
// names from the same positions.
const Shape kShapes[] = {Shape::Realistic, Shape::TinyParameters, Shape::ManyValues,
                         Shape::DeepBlocks, Shape::QuotedWords};
// The report looks up 4095 and 32767 by their written-out names, and BM_LoadInih lists four
// entries by index, so a change here has to be carried to both.
const long kSizes[] = {4095, 8191, 16383, 32767};

// The benchmark files, written once into a directory removed at exit.
class BenchFiles
{
  public:
    // The path of a file holding text, named by key.
    const std::string& Path(const std::string& key, const std::string& text)
    {
        // The key alone decides: a key seen before gives back the first file, whatever text comes
        // with it, so a key must stand for one text. The returned reference stays good while more
        // files are added, since a map does not move its elements.
        auto found = fPaths.find(key);
        if (found != fPaths.end())
            return found->second;
        return fPaths[key] = fDir.Write(key, text);
    }

  private:
    TempDir fDir;
    std::map<std::string, std::string> fPaths;
};

BenchFiles& Files()
{
    // Made at the first call and kept until exit, so the benchmarks and the report after them
    // share one directory and one set of files.
    static BenchFiles files;
    return files;
}

Shape ShapeOf(const benchmark::State& state)
{
    return kShapes[state.range(0)];
}

const std::string& SettingsFile(const benchmark::State& state)
{
    const Shape shape = ShapeOf(state);
    const long size = state.range(1);
    // The shape and the size together make the key. ReportShape builds the same key for 32767
    // bytes and so reads the very file that was timed.
    return Files().Path(std::string(ShapeName(shape)) + "-" + std::to_string(size) + ".settings",
                        SettingsText(shape, static_cast<size_t>(size)));
}

void CountBytes(benchmark::State& state)
{
    // Counts the requested size once for each iteration: 1000 iterations at 32767 give 32,767,000
    // bytes.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(1));
}

void BM_Load(benchmark::State& state)
{
    // Fetched before the loop, so that making the text and writing the file stay out of the
    // measured time.
    const std::string& path = SettingsFile(state);
    for (auto _ : state) {
        loaded_settings* handle = load_driver_settings_from_path(path.c_str());
        if (handle == nullptr) {
            state.SkipWithError("the benchmark file does not load");
            return;
        }
        // The unload is inside the timed loop too, which is why the allocation floor also replays
        // the frees.
        unload_driver_settings(handle);
    }
    CountBytes(state);
}

// The file's bytes, read as the load reads them, into a buffer of our own.
ssize_t ReadFile(const std::string& path, char* buffer)
{
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat status;
    // The size comes from fstat, as one read is to take the whole file; the caller's buffer must
    // have room for that many bytes.
    fstat(fd, &status);
    const ssize_t got = read(fd, buffer, static_cast<size_t>(status.st_size));
    close(fd);
    return got;
}

void BM_LoadReadFloor(benchmark::State& state)
{
    const std::string& path = SettingsFile(state);
    // Has to hold the largest entry of kSizes, as ReadFile is not told how long the buffer is.
    static char buffer[SETTINGS_MAX_FILE_SIZE + 1];
    for (auto _ : state) {
        benchmark::DoNotOptimize(ReadFile(path, buffer));
        // Makes the compiler treat the buffer as read by someone, so it cannot drop the work that
        // fills it.
        benchmark::ClobberMemory();
    }
    CountBytes(state);
}

void BM_LoadReadPassFloor(benchmark::State& state)
{
    const std::string& path = SettingsFile(state);
    static char buffer[SETTINGS_MAX_FILE_SIZE + 1];
    for (auto _ : state) {
        const ssize_t got = ReadFile(path, buffer);
        unsigned lines = 0;
        // One comparison and one addition for each byte, about the least a parser could do. The
        // signed index means that a failed read, -1, runs no pass at all.
        for (ssize_t i = 0; i < got; i++)
            lines += buffer[i] == '\n';
        benchmark::DoNotOptimize(lines);
    }
    CountBytes(state);
}

// The load's allocation calls, in order, recorded once.
std::vector<allocation_hooks::Call> RecordAllocations(const std::string& path)
{
    // The path is ready before recording starts, so building the file adds no calls. The unload is
    // recorded as well, which gives the replay the frees that match its allocations.
    allocation_hooks::StartRecording();
    loaded_settings* handle = load_driver_settings_from_path(path.c_str());
    unload_driver_settings(handle);
    return allocation_hooks::StopRecording();
}

// Repeats the calls on real memory, with the recorded block numbers as indexes into blocks. The
// caller sizes that table once, so the replay itself adds no allocation to those it times.
void Replay(const std::vector<allocation_hooks::Call>& calls, std::vector<void*>& blocks)
{
    for (const allocation_hooks::Call& call : calls) {
        switch (call.kind) {
        case allocation_hooks::Call::Malloc:
            blocks[call.block] = std::malloc(call.size);
            break;
        case allocation_hooks::Call::Realloc:
            // A negative oldBlock stands for a realloc of null, which allocates afresh. Otherwise
            // the pointer is read from the old block's slot and the result goes to the new block's
            // slot.
            blocks[call.block] =
                std::realloc(call.oldBlock >= 0 ? blocks[call.oldBlock] : nullptr, call.size);
            break;
        case allocation_hooks::Call::Free:
            std::free(blocks[call.block]);
            break;
        }
    }
}

void BM_LoadAllocationFloor(benchmark::State& state)
{
    const std::vector<allocation_hooks::Call> calls = RecordAllocations(SettingsFile(state));
    int blockCount = 0;
    // Block numbers are indexes, so the table needs the highest plus one: numbers 0 to 6 need 7
    // slots. With no calls it stays empty.
    for (const allocation_hooks::Call& call : calls)
        blockCount = std::max(blockCount, call.block + 1);
    std::vector<void*> blocks(static_cast<size_t>(blockCount));
    for (auto _ : state) {
        Replay(calls, blocks);
        benchmark::ClobberMemory();
    }
    // Counts the frees too, so it is higher than the allocation count that ReportShape prints.
    state.counters["calls"] = static_cast<double>(calls.size());
    CountBytes(state);
}

// Counts the entries so that the parse has a result to keep. inih takes a nonzero return as
// success; 0 would make ini_parse report an error and end the benchmark.
int IgnoreEntry(void* user, const char*, const char*, const char*)
{
    ++*static_cast<long*>(user);
    return 1;
}

void BM_LoadInih(benchmark::State& state)
{
    const long size = state.range(1);
    // The first argument is not used here: the peer has a single shape, and its files have keys of
    // their own beside those of SettingsFile.
    const std::string& path = Files().Path("peer-" + std::to_string(size) + ".ini",
                                           RealisticIni(static_cast<size_t>(size)));
    for (auto _ : state) {
        long entries = 0;
        if (ini_parse(path.c_str(), IgnoreEntry, &entries) != 0) {
            state.SkipWithError("inih refuses the benchmark file");
            return;
        }
        benchmark::DoNotOptimize(entries);
    }
    CountBytes(state);
}

void ShapesAndSizes(benchmark::internal::Benchmark* benchmark)
{
    // Gives every pairing, five shapes by four sizes, so 20 runs for each benchmark it is applied
    // to.
    for (size_t shape = 0; shape < std::size(kShapes); shape++) {
        for (long size : kSizes)
            benchmark->Args({static_cast<long>(shape), size});
    }
}

BENCHMARK(BM_LoadReadFloor)->Apply(ShapesAndSizes);
BENCHMARK(BM_LoadReadPassFloor)->Apply(ShapesAndSizes);
BENCHMARK(BM_LoadAllocationFloor)->Apply(ShapesAndSizes);
BENCHMARK(BM_Load)->Apply(ShapesAndSizes);
// The fixed 0 keeps the size in the second argument, where CountBytes reads it, and makes the name
// BM_LoadInih/0/32767 that ReportShape asks for.
BENCHMARK(BM_LoadInih)->ArgsProduct({{0}, {kSizes[0], kSizes[1], kSizes[2], kSizes[3]}});

// Arrays grow one element at a time: one realloc for every value and every
// parameter, plus the text and the handle.
long ExpectedAllocations(const settings_parameter* parameters, int32 count)
{
    // One for each parameter at this level, then its values, then the same for its children; a
    // count of 0 ends the recursion. A parameter with two values and a child with one value gives
    // 1 + 2 + 1 + 1 = 5.
    long allocations = count;
    for (int32 i = 0; i < count; i++) {
        allocations += parameters[i].value_count;
        allocations += ExpectedAllocations(parameters[i].parameters, parameters[i].parameter_count);
    }
    return allocations;
}

long AllocationCalls(const std::vector<allocation_hooks::Call>& calls)
{
    long allocations = 0;
    for (const allocation_hooks::Call& call : calls)
        allocations += call.kind != allocation_hooks::Call::Free;
    return allocations;
}

std::string MegabytesPerSecond(double nanoseconds, long bytes)
{
    char text[32];
    // Bytes per nanosecond times 1000 is megabytes of 10^6 bytes per second: 32767 bytes in 65534
    // ns is 0.5 B/ns, or 500 MB/s.
    std::snprintf(text, sizeof text, "%.0f MB/s", bytes / nanoseconds * 1e3);
    return text;
}

void ReportShape(const BenchResults& results, size_t shape)
{
    const std::string at32 = "/" + std::to_string(shape) + "/32767";
    const std::string path =
        Files().Path(std::string(ShapeName(kShapes[shape])) + "-32767.settings",
                     SettingsText(kShapes[shape], 32767));
    const double load = results.Median("BM_Load" + at32);
    const double read = results.Median("BM_LoadReadFloor" + at32);
    const double pass = results.Median("BM_LoadReadPassFloor" + at32);
    const double allocation = results.Median("BM_LoadAllocationFloor" + at32);
    const double inih = results.Median("BM_LoadInih/0/32767");

    loaded_settings* handle = load_driver_settings_from_path(path.c_str());
    // The count walks the loaded tree, so it must come before the unload. The calls actually made
    // are then recorded from a second load of the same file.
    const long expected = 2 + ExpectedAllocations(handle->parameters, handle->parameter_count);
    unload_driver_settings(handle);
    const long made = AllocationCalls(RecordAllocations(path));

    // Time that grows in step with the size gives a ratio near 1; time that grows with its square
    // would give about 8, as 32767 is about 8 times 4095.
    const double perByte32 = load / 32767;
    const double perByte4 = results.Median("BM_Load/" + std::to_string(shape) + "/4095") / 4095;
    std::vector<std::string> row = {
        ShapeName(kShapes[shape]),
        Nanoseconds(load) + ", " + MegabytesPerSecond(load, 32767),
        Ratio("x read", load / read),
        Ratio("x read+pass", load / pass),
        Ratio("x read+alloc", load / (read + allocation)),
        std::to_string(made) + " allocations",
        Verdict(made == expected, std::to_string(expected) + " expected"),
        Ratio(" per byte 32K/4K", perByte32 / perByte4),
        Verdict(perByte32 / perByte4 <= 1.3, "<= 1.3"),
    };
    // Only this shape is set against inih, whose file comes from RealisticIni; for the others the
    // ratio would compare unlike content.
    if (kShapes[shape] == Shape::Realistic) {
        row.push_back(Ratio("x inih", load / inih));
        row.push_back(Verdict(load / (read + allocation) <= 1.3, "<= 1.3x read+alloc"));
    }
    PrintRow(row);
}

void ReportGrowth(const BenchResults& results, size_t shape)
{
    std::vector<std::string> row = {ShapeName(kShapes[shape])};
    for (long size : kSizes) {
        const double load =
            results.Median("BM_Load/" + std::to_string(shape) + "/" + std::to_string(size));
        char text[48];
        // A median of 8190 ns at 4095 bytes prints as "4095 B: 2.00 ns/B"; a row of nearly equal
        // figures means linear growth.
        std::snprintf(text, sizeof text, "%ld B: %.2f ns/B", size,
                      load / static_cast<double>(size));
        row.push_back(text);
    }
    PrintRow(row);
}

void ReportLoadRatios(const BenchResults& results)
{
    // A run filtered down to other benchmarks has no such result, and then the whole report is
    // left out.
    if (!results.Has("BM_Load/0/32767"))
        return;
    PrintHeading("Settings load at 32767 bytes: median, ratios to the floors and the peer");
    for (size_t shape = 0; shape < std::size(kShapes); shape++)
        ReportShape(results, shape);
    PrintHeading("Settings load: time per byte as the file grows");
    for (size_t shape = 0; shape < std::size(kShapes); shape++)
        ReportGrowth(results, shape);
}

RegisterReport sLoadReport(ReportLoadRatios);

} // namespace
