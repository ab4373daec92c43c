// The shipped bash completion of --device and --exclude in a real bash, with
// a device plugged in: its name, quoted as the shell needs, and its ids.
#include "harness/InteractiveBash.h"
#include "harness/kernel/Guest.h"
#include "harness/kernel/HidDescriptors.h"
#include "harness/kernel/InputNodes.h"
#include "harness/kernel/Uhid.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// The name holds two spaces, so completing it shows the escaping; the ids read as 1d50:61b7, which
// the --exclude case types up to its last digit.
const HidIdentity kMouse{"Spindrel Tab Mouse", BUS_USB, 0x1d50, 0x61b7, 1};
const char kBashCompletion[] = "/usr/share/bash-completion/bash_completion";

TEST(Completion, DeviceOptionsOfferThePluggedDevicesSelectors)
{
    ASSERT_TRUE(InGuest()) << "this test runs in the kernel bed: tests/kernel/bed";
    UhidDevice mouse(kMouse, MouseDescriptor({3, true, false}));
    // The device must have its node before any shell asks for completions, and it stays plugged in
    // through both passes.
    ASSERT_NE(WaitForNode(kMouse.name, Origin::Uhid), "");
    // Each pass starts a bash of its own, so nothing sourced in one carries over to the other.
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
        // Each typed text ends in the tab that asks for completion. The space ending each expected
        // line is what readline adds after a single match, so a second candidate would fail the
        // comparison. With --device=, bash by default breaks words at the equals sign, yet the
        // option must survive in front of the completed name.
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

} // namespace
