// The shipped bash completion in a real interactive bash on a pseudo-
// terminal: TAB is typed, so bash itself splits the words (at "=" too) and
// inserts the completion, quoting it. Readline's line is then printed with a
// key bound to do so. Run with bash-completion loaded and without it.
#include "harness/InteractiveBash.h"
#include "harness/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const char kBashCompletion[] = "/usr/share/bash-completion/bash_completion";

void ExpectCompletions(bool withBashCompletion)
{
    TempDir dir;
    for (const char* name : {"my.settings", "my mouse.settings", "it's.settings", "fast.settings"})
        dir.Write(name, "");
    InteractiveBash bash(SPINDREL_COMMAND);
    ASSERT_TRUE(bash.Started());
    if (withBashCompletion)
        bash.Run(std::string("source ") + kBashCompletion);
    bash.Run("source '" SPINDREL_SOURCE "/command/spindrel.bash'");
    bash.Run("cd '" + dir.Path("") + "'");
    bash.BindLinePrinter();
    const struct
    {
        const char* typed;
        const char* line;
    } cases[] = {
        {"spindrel ex\t", "spindrel explain "},
        {"spindrel help ch\t", "spindrel help check "},
        {"spindrel evdev --to\t", "spindrel evdev --to-terminal "},
        // Two names begin with "my": the word is left as typed, not cut.
        {"spindrel check my\t", "spindrel check my"},
        {"spindrel check my\\ \t", "spindrel check my\\ mouse.settings "},
        {"spindrel check 'my m\t", "spindrel check 'my mouse.settings' "},
        {"spindrel check it\t", "spindrel check it\\'s.settings "},
        {"spindrel check --color=a\t", "spindrel check --color=a"}, // always or auto
        {"spindrel check --color=al\t", "spindrel check --color=always "},
        {"spindrel explain --color=n\t", "spindrel explain --color=never "},
        {"spindrel evdev --settings=f\t", "spindrel evdev --settings=fast.settings "},
        {"spindrel replay --settings f\t", "spindrel replay --settings fast.settings "},
        {"spindrel evdev f\t", "spindrel evdev f"}, // evdev reads no file
        // A device is no file: with none plugged in, nothing completes.
        {"spindrel explain --device my\t", "spindrel explain --device my"},
        {"spindrel daemon --ex\t", "spindrel daemon --exclude "},
        {"spindrel explain --ro\t", "spindrel explain --ro"}, // no verb has --root
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(bash.LineAfter(c.typed), c.line);
    }
}

TEST(Completion, CompletesInARealBashWithoutBashCompletion)
{
    ExpectCompletions(false);
}

TEST(Completion, CompletesInARealBashWithBashCompletion)
{
    ASSERT_EQ(access(kBashCompletion, R_OK), 0)
        << kBashCompletion << " is missing: tests/run installs bash-completion";
    ExpectCompletions(true);
}

} // namespace
