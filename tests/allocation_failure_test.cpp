// Every verb when memory runs out at any one of its allocations (the
// FailingAllocator preload stands in for that machine): either memory was
// not needed after all and the whole output comes, with status 0, or a
// message says that memory ran out, with status 1. Never a shorter output
// with status 0, never a message without its reason, never an abort.
#include "harness/TempDir.h"
#include "support/Events.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Outcome
{
    int status; // the exit status, or 128 + the signal that ended it
    std::string out;
    std::string err;
};

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Runs the command with arguments, standard input from input, and the
// allocator preloaded with the environment given.
Outcome Run(const TempDir& dir, const std::vector<std::string>& arguments, const std::string& input,
            const std::vector<std::string>& environment)
{
    const std::string out = dir.Path("out");
    const std::string err = dir.Path("err");
    const pid_t child = fork();
    if (child == 0) {
        const int in = open(input.c_str(), O_RDONLY);
        const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || o < 0 || e < 0 || dup2(in, 0) < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0)
            _exit(126);
        std::vector<char*> argv{const_cast<char*>(SPINDREL_COMMAND)};
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        std::vector<std::string> variables = environment;
        variables.push_back("LD_PRELOAD=" SPINDREL_FAILING_ALLOCATOR);
        variables.push_back("SPINDREL_SETTINGS=/nonexistent/spindrel.settings");
        variables.push_back("NO_COLOR=1");
        std::vector<char*> envp;
        for (std::string& variable : variables)
            envp.push_back(variable.data());
        envp.push_back(nullptr);
        execve(SPINDREL_COMMAND, argv.data(), envp.data());
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), ReadFile(out),
            ReadFile(err)};
}

struct Invocation
{
    std::vector<std::string> arguments;
    std::string input;                         // a file for standard input
    std::vector<std::string> environment = {}; // before the test's own
};

void ExpectEveryFailureTold(const TempDir& dir, const Invocation& invocation)
{
    const std::string counted = dir.Path("count");
    const auto with = [&invocation](std::string variable) {
        std::vector<std::string> environment = invocation.environment;
        environment.push_back(std::move(variable));
        return environment;
    };
    const Outcome normal = Run(dir, invocation.arguments, invocation.input,
                               with("SPINDREL_COUNT_ALLOCATIONS=" + counted));
    ASSERT_EQ(normal.status, 0) << normal.err;
    const unsigned long allocations = std::stoul(ReadFile(counted));
    ASSERT_GT(allocations, 0u);
    for (unsigned long n = 1; n <= allocations; n++) {
        SCOPED_TRACE(::testing::Message() << "allocation " << n << " of " << allocations);
        const Outcome failed = Run(dir, invocation.arguments, invocation.input,
                                   with("SPINDREL_FAIL_ALLOCATION=" + std::to_string(n)));
        if (failed.status == 0) {
            EXPECT_EQ(failed.out, normal.out);
            EXPECT_EQ(failed.err, normal.err);
        } else {
            // Told as that, and never as a refused or unreadable file, nor
            // answered by running the built-in settings instead.
            EXPECT_EQ(failed.status, 1) << failed.err;
            EXPECT_NE(failed.err.find("out of memory"), std::string::npos) << failed.err;
            for (const char* misread : {"does not take", "cannot read", "cannot open", "built-in"})
                EXPECT_EQ(failed.err.find(misread), std::string::npos) << failed.err;
        }
    }
}

TEST(AllocationFailure, EveryVerbTellsItAtEveryAllocation)
{
    TempDir dir;
    const std::string examples = SPINDREL_SOURCE "/examples/";
    const std::string settings = examples + "spindrel.settings";
    const std::string warnings = SPINDREL_SOURCE "/tests/transcripts/check_warnings.settings";
    const std::string stream =
        dir.Write("stream", Bytes({Led(LED_SCROLLL, 1), kSyn, Key(KEY_LEFTSHIFT, 1), Wheel(-2),
                                   kSyn, WheelHiRes(30), kSyn, Key(KEY_A, 1), kSyn}));
    const Invocation invocations[] = {
        {{"replay", "--settings", settings, examples + "settings.events"}, "/dev/null"},
        {{"replay", "--settings", "-", examples + "default.events"}, settings},
        {{"check", settings}, "/dev/null"},
        {{"check", warnings}, "/dev/null"},
        {{"explain", settings}, "/dev/null"},
        {{"explain", "--json", "--evdev", warnings}, "/dev/null"},
        {{"evdev", "--settings", settings, "--trace"}, stream},
        {{"modifiers"}, stream},
        // The settings at the path the daemon would read, which the test's
        // own variable leaves out otherwise.
        {{"devices"}, "/dev/null", {"SPINDREL_SETTINGS=" + settings}},
        {{"--help"}, "/dev/null"},
        {{"help", "evdev"}, "/dev/null"},
        {{"--version"}, "/dev/null"},
    };
    for (const Invocation& invocation : invocations) {
        std::string words;
        for (const std::string& argument : invocation.arguments)
            words += argument + ' ';
        SCOPED_TRACE(words);
        ExpectEveryFailureTold(dir, invocation);
    }
}

// No static object of the program allocates: one would fail before main,
// where nothing can tell it, and end the program with an abort.
TEST(AllocationFailure, NoStaticObjectAllocates)
{
    TempDir dir;
    const std::string examples = SPINDREL_SOURCE "/examples/";
    const Invocation invocations[] = {
        {{"check", examples + "spindrel.settings"}, "/dev/null"},
        {{"replay", "--settings", examples + "spindrel.settings", examples + "default.events"},
         "/dev/null"},
        {{"--version"}, "/dev/null"},
    };
    for (const Invocation& invocation : invocations) {
        SCOPED_TRACE(invocation.arguments[0]);
        const Outcome normal = ::Run(dir, invocation.arguments, invocation.input, {});
        const Outcome failed =
            ::Run(dir, invocation.arguments, invocation.input, {"SPINDREL_FAIL_STATIC=1"});
        EXPECT_EQ(normal.status, 0) << normal.err;
        EXPECT_EQ(failed.status, normal.status) << failed.err;
        EXPECT_EQ(failed.out, normal.out);
        EXPECT_EQ(failed.err, normal.err);
    }
}

} // namespace
