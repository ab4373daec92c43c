// The settings text format: what each text parses into, and where and why a
// text is refused.
#include "settings/settings_report.h"
#include "support/SettingsTree.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

struct Parsed
{
    bool loaded;
    std::string tree;     // when loaded
    settings_cause cause; // when not
    status_t status;
    size_t offset; // where the cause stands
};

Parsed Parse(const std::string& text)
{
    settings_report report{};
    loaded_settings* handle = parse_settings_text(text.data(), text.size(), &report);
    // Either way the report keeps the bytes as they were before parsing.
    EXPECT_EQ(report.bytes != nullptr ? std::string(report.bytes, report.byte_count) : "", text);
    Parsed parsed{false, "", report.cause, report.status, report.offset};
    if (handle != nullptr) {
        EXPECT_EQ(report.outcome, SETTINGS_LOADED);
        parsed = {true, DumpSettings(handle), report.cause, report.status, report.offset};
        EXPECT_EQ(unload_driver_settings(handle), B_OK);
    } else {
        EXPECT_EQ(report.outcome, SETTINGS_BAD_TEXT);
    }
    release_settings_report(&report);
    return parsed;
}

struct TreeCase
{
    std::string text;
    const char* tree;
};

// Cases about what happens inside a block open one as "b {".
const TreeCase kTrees[] = {
    {"a b c", "a[b][c]"},
    {"a = b", "a[b]"},
    {"a=b", "a[b]"},
    {"a=b=c", "a[b][c]"},
    {"a = b = c", "a[b][=][c]"},
    {"a 1; b 2", "a[1] b[2]"},
    {"a 1\nb 2", "a[1] b[2]"},
    {"a;b;c", "a b c"},
    {"a 'x y' 'z'", "a[x y][z]"},
    {"a \"x y\" \"z\"", "a[x y][z]"},
    {"a 'x\\'y'", "a[x'y]"},
    {"a x\\ y", "a[x y]"},
    {"a 'xy'z", "a[xy][z]"},
    {"a 1 # note", "a[1]"},
    {"a 1# note", "a[1#][note]"},
    {"dev {\nspeed 2\n}", "dev{speed[2]}"},
    {"dev\n{\nspeed 2\n}", "dev{speed[2]}"},
    {"b {\na 1 }\nc 2", "b{a[1]} c[2]"},
    {"key =\nnext 1", "key[] next[1]"},
    {"key =", ""},
    {"b {\nkey = }", "b"},
    {"=v", "[v]"},
    {"dev={\nspeed 2\n}", "dev{speed[2]}"},
    {"dev= {\nspeed 2\n}", "dev{speed[2]}"},
    {"a = #x", "a[#x]"},
    {"a=#x", "a"},
    {"a 'x'#y", "a[x]"},
    {"a b=c", "a[b][c]"},
    {"a b c=d", "a[b][c=d]"},
    {"b {\nkey=}", "b{key}"},
    {"a x'y", "a[x'y]"},
    {"a b\\\nc", "a[b\\nc]"},
    // Line ends, comments, repetition.
    {"a 1\r\nb 2\r\n", "a[1] b[2]"},
    {"a b\\\r\nc", "a[b\\r] c"},
    {"a 1 \r\nb 2", "a[1] b[2]"},
    {"a x\\\\y \\\\", "a[x\\y][\\]"},
    {"a 1\n# last line, no line feed", "a[1]"},
    {"a 1 #", "a[1]"},
    {"speed 1\nspeed 2\nspeed 3", "speed[1] speed[2] speed[3]"},
    {"a 1\0b 2"s, "a[1]"},
    // Quotes may span lines, and hold any character but their own.
    {"a 'x\ny;z' b", "a[x\\ny;z][b]"},
    {"a \"it's\" 'say \"hi\"'", "a[it's][say \"hi\"]"},
    {"a '' \"\"", "a[][]"},
    {"a 'x'\\ y", "a[x][ y]"},
    // Blocks: attachment, values with blocks, empty blocks, siblings.
    {"a 1 2 {\nb\n}", "a[1][2]{b}"},
    {"a {\n}\nb", "a b"},
    {"a { b { c } }", "a{b{c}}"},
    {"a {b 1 } c", "a{b[1]} c"},
    {"a\n  \t\n{", "a {"}, // a blank line detaches the "{", which is then a name
};

TEST(SettingsParser, ParsesEachTextIntoItsTree)
{
    for (const TreeCase& c : kTrees) {
        SCOPED_TRACE(::testing::Message() << "text: \"" << DumpWord(c.text.c_str()) << '"');
        const Parsed parsed = Parse(c.text);
        ASSERT_TRUE(parsed.loaded) << "status " << parsed.status << " at " << parsed.offset;
        EXPECT_EQ(parsed.tree, c.tree);
    }
}

struct FailureCase
{
    const char* text;
    settings_cause cause;
    status_t status; // the parser's own
    size_t offset;   // of the character that causes the failure
};

const settings_cause kQuote = SETTINGS_UNCLOSED_QUOTE;
const settings_cause kBackslash = SETTINGS_TRAILING_BACKSLASH;
const settings_cause kClose = SETTINGS_UNMATCHED_CLOSE;
const settings_cause kOpen = SETTINGS_UNCLOSED_BLOCK;

const FailureCase kFailures[] = {
    // A quote never closed: the opening quote, whatever else the word holds.
    {"a 'x y", kQuote, B_BAD_VALUE, 2},
    {"a \"x\n\n", kQuote, B_BAD_VALUE, 2},
    {"a 'x\\", kQuote, B_BAD_VALUE, 2},
    {"b {\nname 'x}\n}", kQuote, B_BAD_VALUE, 9},
    {"a '\\", kQuote, B_BAD_VALUE, 2},
    // A backslash as the text's last character: the backslash.
    {"a x\\", kBackslash, B_BAD_VALUE, 3},
    {"\\", kBackslash, B_BAD_VALUE, 0},
    {"a \\\\\\", kBackslash, B_BAD_VALUE, 4},
    // A "}" with no block open: the "}".
    {"}", kClose, B_ERROR, 0},
    {"a 1\n}", kClose, B_ERROR, 4},
    {"dev\n\n{\nspeed 2\n}", kClose, B_ERROR, 15}, // the blank line detaches the block
    {"dev = {\nspeed 2\n}", kClose, B_ERROR, 16},  // "{" is dev's value
    {"a # why\n{\n}", kClose, B_ERROR, 10},        // so does a comment
    // The text ends inside a block: the "{" of the innermost open block.
    {"a {\nb 1\n", kOpen, B_ERROR, 2},
    {"a {\nb {\nc\n}\n", kOpen, B_ERROR, 2},
    {"a {\nb {\nc\n", kOpen, B_ERROR, 6},
    {"b {\na 1}\n", kOpen, B_ERROR, 2}, // "1}" is a value
    {"a {b 1} c", kOpen, B_ERROR, 2},
    {"a '{' {\n", kOpen, B_ERROR, 6}, // a quoted brace is a word, not a block
};

TEST(SettingsParser, RefusesEachBrokenTextAtItsCause)
{
    for (const FailureCase& c : kFailures) {
        SCOPED_TRACE(::testing::Message() << "text: \"" << DumpWord(c.text) << '"');
        const Parsed parsed = Parse(c.text);
        ASSERT_FALSE(parsed.loaded) << parsed.tree;
        EXPECT_EQ(parsed.cause, c.cause);
        EXPECT_EQ(parsed.status, c.status);
        EXPECT_EQ(parsed.offset, c.offset);
    }
}

// "p {" on each of depth lines, then as many "}".
std::string Nested(int depth)
{
    std::string text;
    for (int i = 0; i < depth; i++)
        text += "p {\n";
    for (int i = 0; i < depth; i++)
        text += "}\n";
    return text;
}

TEST(SettingsParser, NestsEightBlocksButNotNine)
{
    const Parsed eight = Parse(Nested(SETTINGS_MAX_DEPTH));
    ASSERT_TRUE(eight.loaded);
    EXPECT_EQ(eight.tree, "p{p{p{p{p{p{p{p}}}}}}}");

    const Parsed nine = Parse(Nested(SETTINGS_MAX_DEPTH + 1));
    ASSERT_FALSE(nine.loaded);
    EXPECT_EQ(nine.cause, SETTINGS_TOO_DEEP);
    EXPECT_EQ(nine.status, B_LINK_LIMIT);
    EXPECT_EQ(nine.offset, 4u * SETTINGS_MAX_DEPTH + 2); // the ninth "{"
}

} // namespace
