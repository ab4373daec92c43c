// Every allocation of a load can fail; each such load gives null and leaves
// nothing allocated, and a successful load is released completely.
#include "support/FailingAllocator.h"
#include "support/TempDir.h"

#include <settings_file.h>

#include <gtest/gtest.h>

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

TEST(SettingsAllocation, EveryFailedAllocationFailsTheLoadAndLeaksNothing)
{
    TempDir dir;
    for (const char* text : kRichFiles) {
        SCOPED_TRACE(text);
        const std::string path = dir.Write("rich.settings", text);
        long n = 1;
        for (;; n++) {
            failing_allocator::FailAllocation(n);
            loaded_settings* handle = load_driver_settings_from_path(path.c_str());
            if (handle != nullptr) {
                // Only once every allocation is allowed does the load succeed.
                EXPECT_EQ(failing_allocator::Allocations(), n - 1);
                EXPECT_EQ(unload_driver_settings(handle), B_OK);
                EXPECT_EQ(failing_allocator::LiveBlocks(), 0);
                break;
            }
            ASSERT_EQ(failing_allocator::LiveBlocks(), 0) << "allocation " << n << " failed";
            ASSERT_LT(n, 100000) << "the load never succeeds";
        }
        EXPECT_GT(n, 3) << "a rich file needs the text, the handle and its arrays";
    }
    failing_allocator::FailAllocation(0);
}

TEST(SettingsAllocation, BrokenFilesFreeEverythingTheyBuilt)
{
    TempDir dir;
    for (const char* text : kBrokenFiles) {
        SCOPED_TRACE(text);
        const std::string path = dir.Write("broken.settings", text);
        failing_allocator::FailAllocation(0);
        EXPECT_EQ(load_driver_settings_from_path(path.c_str()), nullptr);
        EXPECT_GT(failing_allocator::Allocations(), 3);
        EXPECT_EQ(failing_allocator::LiveBlocks(), 0);
    }
}

} // namespace
