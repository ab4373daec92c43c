// A device plugged in, as a user at a terminal meets it: the shipped bash
// completion of --device and --exclude (its name, quoted as the shell
// needs, and its ids), and check's note of a block whose name misses it.
#include "harness/InteractiveBash.h"
#include "harness/kernel/Guest.h"
#include "harness/kernel/HidDescriptors.h"
#include "harness/kernel/InputNodes.h"
#include "harness/kernel/Uhid.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

const HidIdentity kMouse{"Spindrel Tab Mouse", BUS_USB, 0x1d50, 0x61b7, 1};
const char kBashCompletion[] = "/usr/share/bash-completion/bash_completion";

TEST(Completion, DeviceOptionsOfferThePluggedDevicesSelectors)
{
    ASSERT_TRUE(InGuest()) << "this test runs in the kernel bed: tests/kernel/bed";
    UhidDevice mouse(kMouse, MouseDescriptor({3, true, false}));
    ASSERT_NE(WaitForNode(kMouse.name, Origin::Uhid), "");
    for (const bool withBashCompletion : {false, true}) {
        SCOPED_TRACE(withBashCompletion ? "with bash-completion" : "without");
        InteractiveBash bash(SPINDREL_COMMAND);
        ASSERT_TRUE(bash.Started());
        if (withBashCompletion) {
            ASSERT_EQ(access(kBashCompletion, R_OK), 0) << "tests/run installs bash-completion";
            bash.Run(std::string("source ") + kBashCompletion);
        }
        bash.Run("source '" SPINDREL_SOURCE "/command/spindrel.bash'");
        bash.BindLinePrinter();
        const struct
        {
            const char* typed;
            const char* line;
        } cases[] = {
            {"spindrel explain --device Spindrel\\ T\t",
             "spindrel explain --device Spindrel\\ Tab\\ Mouse "},
            {"spindrel daemon --exclude 1d50:61b\t", "spindrel daemon --exclude 1d50:61b7 "},
            {"spindrel devices --device=Spindrel\\ T\t",
             "spindrel devices --device=Spindrel\\ Tab\\ Mouse "},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.typed);
            EXPECT_EQ(bash.LineAfter(c.typed), c.line);
        }
    }
}

// At a terminal, check notes a block that names no device plugged in, with
// the closest name; in a pipe, where its output is kept, it does not.
TEST(Check, AtATerminalABlockThatNamesNoDevicePluggedInIsNotedWithTheClosest)
{
    ASSERT_TRUE(InGuest()) << "this test runs in the kernel bed: tests/kernel/bed";
    UhidDevice mouse(kMouse, MouseDescriptor({3, true, false}));
    ASSERT_NE(WaitForNode(kMouse.name, Origin::Uhid), "");
    WriteGuestFile("/tmp/missed.settings", "device \"Spindrel Tab Mous\" {\n  wheel_speed 2\n}\n");
    const std::string note = "note: the block on line 1 (device \"Spindrel Tab Mous\") names no "
                             "device plugged in now (closest: \"Spindrel Tab Mouse\")";
    InteractiveBash bash(SPINDREL_COMMAND);
    ASSERT_TRUE(bash.Started());
    const std::string shown = bash.Run("NO_COLOR=1 spindrel check /tmp/missed.settings");
    EXPECT_NE(shown.find(note), std::string::npos) << shown;
    const std::string piped = bash.Run("spindrel check /tmp/missed.settings 2>&1 | cat");
    EXPECT_EQ(piped.find("names no device"), std::string::npos) << piped;
    EXPECT_NE(piped.find("spindrel daemon takes this file"), std::string::npos) << piped;
}

} // namespace
