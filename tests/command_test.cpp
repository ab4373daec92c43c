// `spindrel check` on files the add-on refuses before reading a word.
#include "support/RunCommand.h"
#include <TempDir.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

CommandResult Check(const std::string& path)
{
    return RunCommand(ShellQuoted(SPINDREL_COMMAND) + " check " + ShellQuoted(path) + " 2>&1");
}

TEST(CheckCommand, ExplainsFilesThatCannotBeRead)
{
    TempDir dir;
    const std::string fifo = dir.Path("fifo.settings");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const struct
    {
        std::string path;
        std::string message;
    } cases[] = {
        {dir.Write("empty.settings", ""),
         "error: the file is empty; the add-on uses its built-in settings"},
        {dir.Write("large.settings", std::string(32768, '#')),
         "error: the file is larger than 32767 bytes, the most the add-on reads; it uses its "
         "built-in settings"},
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
        EXPECT_EQ(result.out, c.path + ": " + c.message + "\n" + c.path +
                                  ": the add-on does not take this file; it uses its built-in "
                                  "settings\n");
    }
}

TEST(CheckCommand, ANulByteIsAWarning)
{
    TempDir dir;
    const std::string path = dir.Write("nul.settings", std::string("a 1\nb\0c\n", 8));
    const CommandResult result = Check(path);
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.out.find(path + ":2:2: warning: a NUL byte ends the text here"),
              std::string::npos)
        << result.out;
}

TEST(CheckCommand, RefusesUsageErrors)
{
    for (const char* words :
         {"check --bogus", "check a b", "explain --yaml", "replay --settings", "frobnicate", ""}) {
        SCOPED_TRACE(words);
        const CommandResult result =
            RunCommand(ShellQuoted(SPINDREL_COMMAND) + " " + words + " 2>&1 </dev/null");
        EXPECT_EQ(result.status, 2);
        EXPECT_NE(result.out.find("--help' for more information"), std::string::npos) << result.out;
    }
}

TEST(CheckCommand, HelpAndVersionGoToStandardOutput)
{
    const CommandResult help = RunCommand(ShellQuoted(SPINDREL_COMMAND) + " --help 2>/dev/null");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("usage: spindrel VERB", 0), 0u) << help.out;
    const CommandResult version =
        RunCommand(ShellQuoted(SPINDREL_COMMAND) + " --version 2>/dev/null");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "spindrel " SPINDREL_VERSION "\n");
}

} // namespace
