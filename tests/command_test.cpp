// The spindrel command as a user meets it: files the add-on refuses before
// reading a word, usage errors, help, write errors, colour, options, and
// which settings file a verb reads.
#include "command/Verbs.h"
#include "diagnostics/SettingsDiagnostics.h"
#include "harness/RunCommand.h"
#include "harness/TempDir.h"
#include "support/Events.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

// Standard error is merged into the pipe, so result.out holds the diagnostics and the verdict
// together and a test can compare both in one string. The path is quoted because the whole line
// goes through a shell.
CommandResult Check(const std::string& path)
{
    return RunCommand(ShellQuoted(SPINDREL_COMMAND) + " check " + ShellQuoted(path) + " 2>&1");
}

TEST(CheckCommand, ExplainsFilesThatCannotBeRead)
{
    TempDir dir;
    // Nothing writes to this FIFO, so a plain blocking open for reading would wait for a writer
    // and hang the test instead of failing it.
    const std::string fifo = dir.Path("fifo.settings");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The large file is 32768 bytes, one more than the limit its message names, so it tests the
    // boundary itself. dir.Path("") stands for the directory case.
    const struct
    {
        std::string path;
        std::string message;
    } cases[] = {
        {dir.Write("empty.settings", ""), "error: the file is empty"},
        {dir.Write("large.settings", std::string(32768, '#')),
         "error: the file is larger than 32767 bytes, the most the add-on reads"},
        {fifo, "error: not a regular file (a directory, FIFO or device); the add-on reads only "
               "regular files"},
        {dir.Path(""), "error: not a regular file (a directory, FIFO or device); the add-on "
                       "reads only regular files"},
        {dir.Path("missing.settings"), "error: cannot open the file: No such file or directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const CommandResult result = Check(c.path);
        EXPECT_EQ(result.status, 1);
        // The refusal is told once, with what the daemon would run; the
        // verdict does not repeat it.
        EXPECT_EQ(result.out, c.path + ": " + c.message + kWhatTheDaemonDoes + "\n" + c.path +
                                  ": spindrel daemon does not take this file\n");
    }
}

TEST(CheckCommand, ANulByteIsAWarning)
{
    TempDir dir;
    // The length is given because a string built from the literal alone would stop at the NUL. The
    // 8 bytes are "a 1" and a newline (4), then b, NUL, c and a newline (4). The NUL is therefore
    // the second byte of the second line, which is the 2:2 expected below.
    const std::string path = dir.Write("nul.settings", std::string("a 1\nb\0c\n", 8));
    const CommandResult result = Check(path);
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.out.find(path + ":2:2: warning: a NUL byte ends the text here"),
              std::string::npos)
        << result.out;
}

TEST(CheckCommand, RefusesUsageErrors)
{
    // The words go to the shell unquoted so that it splits them into arguments. The empty string
    // runs the command with no verb at all, and "replay --settings" lacks the value its option
    // needs.
    for (const char* words :
         {"check --bogus", "check a b", "explain --yaml", "replay --settings", "frobnicate", ""}) {
        SCOPED_TRACE(words);
        const CommandResult result =
            RunCommand(ShellQuoted(SPINDREL_COMMAND) + " " + words + " 2>&1 </dev/null");
        // Status 2 is for a command line that is wrong; a settings file that is refused gives 1,
        // as the test of unreadable files expects. Scripts can tell the two apart by it.
        EXPECT_EQ(result.status, 2);
        EXPECT_NE(result.out.find("--help' for more information"), std::string::npos) << result.out;
    }
}

TEST(CheckCommand, HelpAndVersionGoToStandardOutput)
{
    // Standard error is thrown away, so help printed there by mistake would leave result.out empty
    // and fail the checks below.
    const CommandResult help = RunCommand(ShellQuoted(SPINDREL_COMMAND) + " --help 2>/dev/null");
    EXPECT_EQ(help.status, 0);
    // rfind with position 0 can match only at the start, so this tests for a prefix without
    // searching the rest of the text.
    EXPECT_EQ(help.out.rfind("usage: spindrel VERB", 0), 0u) << help.out;
    const CommandResult version =
        RunCommand(ShellQuoted(SPINDREL_COMMAND) + " --version 2>/dev/null");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "spindrel " SPINDREL_VERSION "\n");
}

} // namespace

namespace {

// The command as one quoted shell word. Callers append the verb, arguments and redirections as
// shell text, and quote any path themselves.
std::string Spindrel()
{
    return ShellQuoted(SPINDREL_COMMAND);
}

TEST(Command, EveryVerbReportsAFailedWriteOfItsOutput)
{
    TempDir dir;
    const std::string settings = ShellQuoted(dir.Write("spindrel.settings", "speedup_factor 4\n"));
    const std::string events = ShellQuoted(dir.Write("wheel.events", "wheel 0 2\n"));
    const std::string stream =
        ShellQuoted(dir.Write("in.events", Bytes({Key(KEY_LEFTSHIFT, 1), Wheel(1), kSyn})));
    // The elements of a braced list in a range-based for must all have one type. The plain
    // literals are wrapped in std::string to match the concatenations beside them.
    for (const std::string& words :
         {"check " + settings, "explain " + settings, "explain --json " + settings,
          "replay " + events, "replay --settings " + settings + " " + events,
          "evdev --settings " + settings + " <" + stream, "modifiers <" + stream,
          std::string("--help"), std::string("--version"), std::string("check --help")}) {
        // Into a full device, and into a standard output that is closed:
        // told once each.
        for (const auto& [redirect, reason] :
             {std::pair{">/dev/full", "No space left on device"}, {">&-", "Bad file descriptor"}}) {
            SCOPED_TRACE(words + " " + redirect);
            // The order of the redirections matters: 2>&1 first ties standard error to the pipe
            // the test reads, and only then does standard output go to the full device or get
            // closed. The other way round, the message would follow standard output and be lost.
            const CommandResult result = RunCommand(Spindrel() + " " + words + " 2>&1 " + redirect);
            EXPECT_EQ(result.status, 1);
            const std::string message = std::string(": cannot write the output: ") + reason + "\n";
            const size_t first = result.out.find(message);
            EXPECT_NE(first, std::string::npos) << result.out;
            // The search resumes one past the first match, so a second copy of the message fails
            // the test. If there was no first match, npos + 1 wraps to 0 and this search finds
            // nothing either, so only the check above fails.
            EXPECT_EQ(result.out.find(message, first + 1), std::string::npos) << result.out;
        }
    }
}

// Binary events would garble a terminal: evdev and modifiers refuse one
// unless told, on a pseudo-terminal that script(1) gives them.
TEST(Command, TheEventVerbsRefuseATerminalUnlessTold)
{
    for (const std::string verb : {"evdev", "modifiers"}) {
        SCOPED_TRACE(verb);
        // script's -e option passes on the exit status of the command it runs, which the check
        // below needs. The command is quoted as a whole a second time because -c takes it as a
        // single argument. The </dev/null is inside that argument, so only the verb's input is
        // redirected and its output stays on the pseudo-terminal.
        const CommandResult refused = RunCommand(
            "script -qec " + ShellQuoted(Spindrel() + " " + verb + " </dev/null") + " /dev/null");
        EXPECT_EQ(refused.status, 2);
        EXPECT_NE(refused.out.find("standard output is a terminal, and " + verb +
                                   " writes binary events"),
                  std::string::npos)
            << refused.out;
        EXPECT_NE(refused.out.find("--to-terminal"), std::string::npos) << refused.out;
        // With the option given, the empty input ends the verb at once, so status 0 shows that the
        // terminal was accepted.
        const CommandResult told = RunCommand(
            "script -qec " + ShellQuoted(Spindrel() + " " + verb + " --to-terminal </dev/null") +
            " /dev/null");
        EXPECT_EQ(told.status, 0) << told.out;
    }
}

// Diagnostics on a real terminal: script(1) runs the command on a pseudo-
// terminal and copies what it shows.
TEST(Command, ColoursDiagnosticsOnATerminalOnly)
{
    TempDir dir;
    const std::string settings = ShellQuoted(dir.Write("spindrel.settings", "speedup 4\n"));
    // These are the exact bytes expected, the reset included: bold magenta for the word and bold
    // green for the caret. A colour that was never switched off would not match.
    const std::string warning = "\033[1;35mwarning:\033[0m";
    const std::string caret = "\033[1;32m^\033[0m";
    const struct
    {
        std::string how;
        std::string command;
        bool coloured;
    } cases[] = {
        {"on a terminal",
         "script -qec " + ShellQuoted(Spindrel() + " check " + settings) + " /dev/null", true},
        {"NO_COLOR",
         "NO_COLOR=1 script -qec " + ShellQuoted(Spindrel() + " check " + settings) + " /dev/null",
         false},
        {"a dumb terminal",
         "TERM=dumb script -qec " + ShellQuoted(Spindrel() + " check " + settings) + " /dev/null",
         false},
        {"--color=never",
         "script -qec " + ShellQuoted(Spindrel() + " check --color=never " + settings) +
             " /dev/null",
         false},
        {"into a pipe", Spindrel() + " check " + settings + " 2>&1 | cat", false},
        {"--color=always into a pipe", Spindrel() + " check --color=always " + settings + " 2>&1",
         true},
        {"--color=always over NO_COLOR",
         "NO_COLOR=1 " + Spindrel() + " check --color=always " + settings + " 2>&1", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        // The shell allows a redirection and assignments before the command name. TERM=xterm comes
        // first so that a case's own TERM=dumb, further right, overrides it, and so that the
        // result does not depend on the terminal the tests are run from.
        const CommandResult result = RunCommand("</dev/null TERM=xterm " + c.command);
        // An unknown key is only a warning, so the status stays 0. In the case that pipes into
        // cat, the status is cat's, since a shell reports the last command of a pipeline.
        EXPECT_EQ(result.status, 0);
        EXPECT_NE(result.out.find("unknown key \"speedup\""), std::string::npos) << result.out;
        // Comparing two truth values checks both directions: the sequence must be there when
        // colour is expected, and must be absent when it is not.
        EXPECT_EQ(result.out.find(warning) != std::string::npos, c.coloured) << result.out;
        EXPECT_EQ(result.out.find(caret) != std::string::npos, c.coloured) << result.out;
        // The verdict on standard output is never coloured.
        EXPECT_NE(result.out.find(": spindrel daemon takes this file (1 warning)"),
                  std::string::npos);
    }
}

TEST(Command, OptionsAndOperandsAsGnuAndPosixHaveThem)
{
    TempDir dir;
    // The name begins with a dash on purpose: after "--" it is an operand, while without it the
    // word is read as short options and fails at -o. The bad value 3x starts at column 16, after
    // the 14 letters of the key and a space.
    dir.Write("-odd.settings", "speedup_factor 3x\n");
    dir.Write("fast.settings", "speedup_factor 8\naccel_key B_SHIFT_KEY\n");
    // The cd makes the file names relative, so that "-odd.settings" reaches the command with its
    // dash in front. A pipe binds tighter than &&, so the cd runs in the shell itself and both
    // sides of the pipeline start in that folder. Verbs that read no standard input ignore the
    // printed event.
    const std::string in = "cd " + ShellQuoted(dir.Path("")) + " && printf 'wheel 0 1 1\\n' | ";
    // In the replay cases, a wheel step of 1 under speedup_factor 8 comes out as 8, which proves
    // that fast.settings was really read. The other cases look for a fragment of the output, hence
    // the substring search below.
    const struct
    {
        std::string words;
        int status;
        std::string out;
    } cases[] = {
        {"check -- -odd.settings 2>&1", 0, "-odd.settings:1:16: warning"},
        {"check -odd.settings 2>&1", 2, "unknown option -o"},
        {"replay --settings=fast.settings", 0, "0 1 -> 0 8 B_SHIFT_KEY\n"},
        {"replay --settings fast.settings", 0, "0 1 -> 0 8 B_SHIFT_KEY\n"},
        {"replay -s fast.settings -", 0, "0 1 -> 0 8 B_SHIFT_KEY\n"},
        {"replay -sfast.settings", 0, "0 1 -> 0 8 B_SHIFT_KEY\n"},
        {"replay - --settings=fast.settings", 0,
         "0 1 -> 0 8 B_SHIFT_KEY\n"},                                  // options after operands
        {"replay --set=fast.settings", 0, "0 1 -> 0 8 B_SHIFT_KEY\n"}, // a long option shortened
        {"check -q --quiet -odd.settings 2>&1", 2, "unknown option -o"},
        {"explain --json --json fast.settings", 0, "\"speedup_factor\": 8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words);
        const CommandResult result = RunCommand(in + Spindrel() + " " + c.words);
        EXPECT_EQ(result.status, c.status) << result.out;
        EXPECT_NE(result.out.find(c.out), std::string::npos) << result.out;
    }
}

TEST(Command, TheSettingsFileComesFromTheCommandLineTheEnvironmentOrTheLinuxSetup)
{
    TempDir dir;
    const std::string named = dir.Write("named.settings", "speedup_factor 5\n");
    const std::string fromEnvironment = dir.Write("environment.settings", "speedup_factor 6\n");
    const std::string environment = "SPINDREL_SETTINGS=" + ShellQuoted(fromEnvironment) + " ";
    // The two files differ in their factor, 5 and 6, so the number printed tells which one was
    // read. Here both are on offer, and the operand must win over the environment.
    EXPECT_NE(RunCommand(environment + Spindrel() + " explain --json " + ShellQuoted(named))
                  .out.find("\"speedup_factor\": 5"),
              std::string::npos);
    EXPECT_NE(
        RunCommand(environment + Spindrel() + " explain --json").out.find("\"speedup_factor\": 6"),
        std::string::npos);
    // Set but empty counts as not set: the Linux setup's file, which --help names.
    const CommandResult help = RunCommand("SPINDREL_SETTINGS= " + Spindrel() + " explain --help");
    EXPECT_NE(help.out.find("/etc/spindrel/spindrel.settings."), std::string::npos) << help.out;
    // When that file is not there, check says it read the default.
    const bool present = access("/etc/spindrel/spindrel.settings", F_OK) == 0;
    // The outcome depends on whether the machine running the tests has that file installed, so the
    // note is expected exactly when it is absent. The status is not checked, because an installed
    // file may hold anything.
    const CommandResult check = RunCommand("SPINDREL_SETTINGS= " + Spindrel() + " check 2>&1");
    EXPECT_EQ(check.out.find("note: no settings file was named, and SPINDREL_SETTINGS is set but "
                             "empty") != std::string::npos,
              !present)
        << check.out;
}

} // namespace

namespace {

// The empty braces are the end-of-stream iterator. A file that cannot be opened gives an empty
// string, which shows up as a failed search in the caller.
std::string ReadFile(const std::string& path)
{
    std::ifstream file(path);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// The verbs and their options as the command's own help gives them.
std::vector<std::string> HelpVerbs()
{
    std::istringstream help(RunCommand(Spindrel() + " --help").out);
    std::vector<std::string> verbs;
    bool inVerbs = false;
    for (std::string line; std::getline(help, line);) {
        // Verbs are taken from the line after "Verbs:" up to the next empty line. Each is the word
        // after a two-column indent: in "  check ..." the next space is at 7, so 7 - 2 = 5
        // characters are kept.
        if (line == "Verbs:")
            inVerbs = true;
        else if (line.empty())
            inVerbs = false;
        else if (inVerbs)
            verbs.push_back(line.substr(2, line.find(' ', 2) - 2));
    }
    return verbs;
}

std::vector<std::string> HelpOptions(const std::string& verb)
{
    const std::string help = RunCommand(Spindrel() + " " + verb + " --help").out;
    // Starting at the Options heading keeps the usage line out of the search. Help without that
    // heading makes substr throw, which fails the test.
    const std::string options = help.substr(help.find("\nOptions:\n"));
    std::vector<std::string> found;
    for (size_t at = options.find("--"); at != std::string::npos; at = options.find("--", at + 2)) {
        // A name runs over lower-case letters and hyphens, so "--to-terminal" is kept whole, while
        // "--color=" ends before the equals sign. An option mentioned in another's help text is
        // collected too.
        const size_t end = options.find_first_not_of("abcdefghijklmnopqrstuvwxyz-", at + 2);
        found.push_back(options.substr(at + 2, end - at - 2));
    }
    return found;
}

// The man page as a reader sees it, a paragraph a line, each line without
// its indent.
std::vector<std::string> RenderedManual()
{
    // The very long line length keeps a paragraph on one line, and hyphenation is off, so that
    // text can be compared with the help as it stands. The options passed on with -P turn off
    // colour, overstriking and underlining, which would put control characters between the
    // letters.
    const CommandResult rendered = RunCommand("groff -man -Tascii -rLL=3000n -rHY=0 -P-cbou " +
                                              ShellQuoted(SPINDREL_MANUAL) + " 2>&1");
    std::vector<std::string> lines;
    std::istringstream text(rendered.out);
    for (std::string line; std::getline(text, line);) {
        const size_t start = line.find_first_not_of(' ');
        lines.push_back(start == std::string::npos ? "" : line.substr(start));
    }
    return lines;
}

// Each verb has a paragraph of its own in the man page, made of its help.
TEST(Documentation, TheManPageSaysWhatTheHelpSays)
{
    const std::vector<std::string> manual = RenderedManual();
    // The heading line a verb must have in the manual, compared whole. A verb with no operand ends
    // at "[OPTIONS]".
    const auto tag = [](const VerbSpec& verb) {
        return std::string(verb.name) + " [OPTIONS]" +
               (verb.operand != nullptr ? std::string(" ") + verb.operand : "");
    };
    for (const VerbSpec& verb : Verbs()) {
        SCOPED_TRACE(verb.name);
        const auto start = std::find(manual.begin(), manual.end(), tag(verb));
        // This has to be an ASSERT: the code below steps on from start, which must not be the end
        // of the manual.
        ASSERT_NE(start, manual.end()) << "its paragraph";
        // Its paragraph runs to the next verb's.
        auto end = start + 1;
        // The scan begins after the verb's own heading, or it would stop there at once. The last
        // verb's paragraph runs on to the end of the page.
        while (end != manual.end() &&
               std::none_of(Verbs().begin(), Verbs().end(),
                            [&](const VerbSpec& v) { return *end == tag(v); }))
            end++;
        const std::vector<std::string> paragraph(start, end);
        std::istringstream description(verb.description);
        for (std::string line; std::getline(description, line);) {
            // The indent is removed here because RenderedManual removed it from the page's lines.
            // A blank line in a description would make substr throw, so descriptions must not hold
            // one.
            line = line.substr(line.find_first_not_of(' '));
            EXPECT_NE(std::find(paragraph.begin(), paragraph.end(), line), paragraph.end()) << line;
        }
        // A short tag has its text on its own line, "--json print ...".
        for (const OptionSpec& option : verb.options) {
            // The help text is compared with the end of a line, whatever tag stands before it. The
            // size is checked first because the subtraction is unsigned and would wrap on a
            // shorter line.
            EXPECT_TRUE(std::any_of(paragraph.begin(), paragraph.end(), [&](const std::string& l) {
                return l.size() >= option.help.size() &&
                       l.compare(l.size() - option.help.size(), option.help.size(), option.help) ==
                           0;
            })) << option.help;
        }
    }
    EXPECT_NE(std::find(manual.begin(), manual.end(), "help [VERB]"), manual.end());
}

// The README's usage block names every verb with its options, and sends a
// reader to the man page for the rest.
TEST(Documentation, TheReadmesUsageIsTheHelps)
{
    const std::string readme = ReadFile(SPINDREL_SOURCE "/README.md");
    const std::vector<std::string> verbs = HelpVerbs();
    // This guards the parsing in HelpVerbs: if it found no verbs, the loop below would have
    // nothing to check and the test would pass for no reason.
    ASSERT_EQ(verbs.size(), Verbs().size());
    for (const std::string& verb : verbs) {
        SCOPED_TRACE(verb);
        const size_t usage = readme.find("    spindrel " + verb);
        ASSERT_NE(usage, std::string::npos) << "the README's usage block";
        // Only the verb's one line is searched, so its options must not be wrapped onto the next
        // line of the README.
        const std::string line = readme.substr(usage, readme.find('\n', usage) - usage);
        for (const std::string& option : HelpOptions(verb)) {
            if (option == "help" || option == "color")
                continue; // for every verb, said once
            EXPECT_NE(line.find("--" + option), std::string::npos) << option;
        }
    }
    EXPECT_NE(readme.find("`man spindrel`"), std::string::npos);
}
} // namespace

namespace {

// With just too little memory to finish, the command must fail as it fails,
// with a message, and not abort. The limit is found by bisection.
TEST(Command, RunningOutOfMemoryIsReported)
{
#ifdef SPINDREL_SANITIZED
    GTEST_SKIP() << "the sanitizers' shadow memory does not fit an address-space limit";
#endif
    TempDir dir;
    std::string many;
    // The file ends up 32000 bytes long, below the 32767 that check accepts, so a failure is due
    // to memory and not to a refused file.
    while (many.size() < 32000)
        many += "a;";
    const std::string path = ShellQuoted(dir.Write("many.settings", many));
    const auto run = [&path](int limit) {
        // The limit is set in the shell started for this one run and is inherited by the command,
        // so the test program itself is not restricted.
        return RunCommand("ulimit -v " + std::to_string(limit) + "; " + Spindrel() +
                          " check --quiet " + path + " 2>&1");
    };
    int enough = 65536; // KB
    int tooLittle = 1024;
    // The bisection rests on its upper end really being enough; without this check it could close
    // in on a failure of another kind.
    ASSERT_EQ(run(enough).status, 0);
    // The command has succeeded at enough and is taken to fail at tooLittle, and each round moves
    // one of them to the middle. The gap starts at 64512 KB and is 63 KB after ten halvings, which
    // ends the loop. The conditional in the loop is an lvalue, so the limit just tried is assigned
    // to whichever bound it proved.
    while (enough - tooLittle > 64) {
        const int limit = (enough + tooLittle) / 2;
        (run(limit).status == 0 ? enough : tooLittle) = limit;
    }
    // The run is repeated at the highest limit known to fail, at most 64 KB short of one that
    // works, so that the command gets as far as possible before memory runs out.
    const CommandResult result = run(tooLittle);
    EXPECT_EQ(result.status, 1) << "at " << tooLittle << " KB";
    // The whole output is compared, so an extra line, such as a notice of an abort, fails the test
    // as well.
    EXPECT_EQ(result.out, "spindrel: check: out of memory: Cannot allocate memory\n");
}

} // namespace
