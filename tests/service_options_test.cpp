// The daemon's options as spindrel.service gives them: read from its
// environment file as systemd reads one, split into words as systemd splits
// $SPINDREL_OPTIONS.
#include "command/ServiceOptions.h"
#include "harness/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using Words = std::vector<std::string>;

// Quotes around the value go before it is split, so they do not hold words together: '--settings
// /tmp/a b' gives three words. Two blanks in a row make no empty word between them, while an
// escaped quote stays in its word as a character.
TEST(ServiceOptions, AreReadAsSystemdReadsTheFile)
{
    const struct
    {
        const char* what;
        std::string text;
        Words words;
    } cases[] = {
        {"none", "# nothing set\n", {}},
        {"the shipped file", "#SPINDREL_OPTIONS=\"--exclude /dev/input/event3\"\n", {}},
        {"plain",
         "SPINDREL_OPTIONS=--exclude /dev/input/event3\n",
         {"--exclude", "/dev/input/event3"}},
        {"double quotes",
         "SPINDREL_OPTIONS=\"--device=A  --exclude B\"\n",
         {"--device=A", "--exclude", "B"}},
        {"single quotes", "SPINDREL_OPTIONS='--settings /tmp/a b'", {"--settings", "/tmp/a", "b"}},
        {"an escaped quote", "SPINDREL_OPTIONS=\"--exclude \\\"x\\\"\"", {"--exclude", "\"x\""}},
        {"the last one counts", "SPINDREL_OPTIONS=--a\nSPINDREL_OPTIONS=--b\n", {"--b"}},
        {"other variables", "OTHER=--x\n; a comment\n  SPINDREL_OPTIONS = --y \n", {"--y"}},
        {"a line continued",
         "SPINDREL_OPTIONS=--exclude \\\n/dev/input/event3\n",
         {"--exclude", "/dev/input/event3"}},
        {"set empty", "SPINDREL_OPTIONS=\n", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The old word shows that the call replaces the list and does not append to it; the cases
        // that expect no words would otherwise pass without the list being touched.
        Words words{"stale"};
        std::string fault;
        EXPECT_TRUE(ServiceOptionsOf(c.text, &words, &fault)) << fault;
        EXPECT_EQ(words, c.words);
    }
}

TEST(ServiceOptions, WhatCannotBeReadIsTold)
{
    const struct
    {
        const char* what;
        std::string text;
        const char* fault;
    } cases[] = {
        {"a quote never closed", "SPINDREL_OPTIONS=\"--exclude x\n",
         "line 1: a quote is not closed where it ends"},
        {"words after a quote", "SPINDREL_OPTIONS='--a' --b\n",
         "line 1: a quote is not closed where it ends"},
        {"no assignment", "\n--exclude x\n", "line 2 is no assignment"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Words words;
        std::string fault;
        EXPECT_FALSE(ServiceOptionsOf(c.text, &words, &fault));
        EXPECT_EQ(fault, c.fault);
    }
    TempDir dir;
    Words words;
    std::string fault;
    EXPECT_TRUE(ReadServiceOptions(dir.Path("missing"), &words, &fault)) << "no file, no options";
    EXPECT_TRUE(words.empty());
    // An assertion, because without the fifo the path would be a missing file, which reads as
    // success. With no writer, a blocking open for reading would hang the test.
    ASSERT_EQ(mkfifo(dir.Path("fifo").c_str(), 0600), 0);
    EXPECT_FALSE(ReadServiceOptions(dir.Path("fifo"), &words, &fault)) << "and no wait";
    EXPECT_NE(fault.find("not a regular file"), std::string::npos) << fault;
}

} // namespace
