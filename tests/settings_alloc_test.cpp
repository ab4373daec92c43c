// Every allocation of a load can fail; each such load gives null, says so
// when it reports, and leaves nothing allocated; a successful load is
// released completely.
#include "harness/AllocationHooks.h"
#include "harness/TempDir.h"
#include "settings/settings_report.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

const char* const kRichFiles[] = {
    // Keys, comments, a block with values, quoting and escapes.
    "# Spindrel\n"
    "speedup_factor 4\n"
    "accel_key B_SHIFT_KEY ; bypass_key = B_COMMAND_KEY\n"
    "device \"Two Wheels\" 'usb 1' {\n"
    "    x2_up -1; x2_down 1\n"
    "    name \"a \\\"quoted\\\" word\" with\\ space\n"
    "    inner {\n"
    "        deep 1 2 3 4 5 6 7 8\n"
    "    }\n"
    "}\n"
    "toggle_wheels yes\n",
    // Many values on one line, then many parameters.
    "list 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20\n"
    "a;b;c;d;e;f;g;h;i;j;k;l;m;n;o;p\n",
    // Nesting to the limit, values at each level.
    "l1 a {\n l2 b {\n  l3 c {\n   l4 d {\n    l5 e {\n     l6 f {\n      l7 g {\n"
    "       l8 h {\n        leaf 1 2\n       }\n      }\n     }\n    }\n   }\n  }\n }\n}\n",
};

// Parse failures that come after allocations: they too must free all.
const char* const kBrokenFiles[] = {
    "a 1 2\nb {\n c 3 4\n d 'never closed\n}\n",
    "a 1 2\nb {\n c 3 4\n",
    "a 1\n}\n",
};

// The add-on's load, and the command's loads that report and keep the bytes.
struct Loader
{
    const char* name;
    loaded_settings* (*load)(const std::string& path, settings_report* report);
};

const Loader kLoaders[] = {
    {"load_driver_settings_from_path",
     [](const std::string& path, settings_report*) {
         return load_driver_settings_from_path(path.c_str());
     }},
    {"load_settings_reporting",
     [](const std::string& path, settings_report* report) {
         return load_settings_reporting(path.c_str(), report);
     }},
    {"load_settings_stream_reporting",
     [](const std::string& path, settings_report* report) {
         const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
         loaded_settings* handle = load_settings_stream_reporting(fd, report);
         close(fd);
         return handle;
     }},
};

// What one watched load left behind.
struct Watched
{
    bool loaded;
    settings_outcome outcome;
    long allocations;
    long liveBlocks; // after unloading and releasing the report
};

Watched WatchLoad(const Loader& loader, const std::string& path, long failAt)
{
    settings_report report{};
    allocation_hooks::StartWatching(failAt);
    loaded_settings* handle = loader.load(path, &report);
    const long made = allocation_hooks::WatchedAllocations();
    unload_driver_settings(handle);
    release_settings_report(&report);
    const long live = allocation_hooks::LiveBlocks();
    allocation_hooks::StopWatching();
    return {handle != nullptr, report.outcome, made, live};
}

TEST(SettingsAllocation, EveryFailedAllocationFailsTheLoadAndLeaksNothing)
{
    TempDir dir;
    for (const Loader& loader : kLoaders) {
        for (const char* text : kRichFiles) {
            SCOPED_TRACE(::testing::Message() << loader.name << ": " << text);
            const std::string path = dir.Write("rich.settings", text);
            long n = 1;
            for (;; n++) {
                const Watched watched = WatchLoad(loader, path, n);
                ASSERT_EQ(watched.liveBlocks, 0) << "allocation " << n << " failed";
                if (watched.loaded) {
                    // Only once every allocation is allowed does the load succeed.
                    EXPECT_EQ(watched.allocations, n - 1);
                    break;
                }
                if (loader.load != kLoaders[0].load) {
                    ASSERT_EQ(watched.outcome, SETTINGS_NO_MEMORY) << "allocation " << n;
                }
                ASSERT_LT(n, 100000) << "the load never succeeds";
            }
            EXPECT_GT(n, 3) << "a rich file needs the text, the handle and its arrays";
        }
    }
}

TEST(SettingsAllocation, BrokenFilesFreeEverythingTheyBuilt)
{
    TempDir dir;
    for (const Loader& loader : kLoaders) {
        for (const char* text : kBrokenFiles) {
            SCOPED_TRACE(::testing::Message() << loader.name << ": " << text);
            const Watched watched = WatchLoad(loader, dir.Write("broken.settings", text), 0);
            EXPECT_FALSE(watched.loaded);
            EXPECT_GT(watched.allocations, 3);
            EXPECT_EQ(watched.liveBlocks, 0);
        }
    }
}

} // namespace
