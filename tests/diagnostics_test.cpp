// How the command shows a user's bytes, and what it suggests for a name it
// does not know.
#include "addon/ModifierNames.h"
#include "evdev/EvdevModifiers.h"
#include "support/Events.h"
#include "text/SafeText.h"
#include "text/Suggestion.h"

#include <gtest/gtest.h>

namespace {

TEST(SafeText, ShowsPrintableUtf8AsItIsAndEscapesTheRest)
{
    const struct
    {
        std::string bytes;
        std::string shown;
    } cases[] = {
        {"speedup_factor 4", "speedup_factor 4"},
        {"caf\xc3\xa9 \xe4\xb8\xad \xf0\x9f\x98\x80", "caf\xc3\xa9 \xe4\xb8\xad \xf0\x9f\x98\x80"},
        {"4\x1b[2J\x1b]0;owned\x07", "4\\x1b[2J\\x1b]0;owned\\x07"},
        {"a\tb\r\n\x7f", "a\\x09b\\x0d\\x0a\\x7f"},
        {"\xc2\x9b"
         "31m",
         "\\xc2\\x9b31m"}, // C1 control, as UTF-8
        {"\x9b"
         "31m \xff \xc3",
         "\\x9b31m \\xff \\xc3"}, // not UTF-8 at all
        {"\xe2\x80\xae"
         "evil",
         "\\xe2\\x80\\xaeevil"},                   // right-to-left override
        {"\xef\xbb\xbfkey", "\\xef\\xbb\\xbfkey"}, // byte-order mark
        {"e\xcc\x81", "e\xcc\x81"},                // a combining accent
        {std::string("a\0b", 3), "a\\x00b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(Printable(c.bytes), c.shown);
    }
    EXPECT_EQ(Printable("a\tb", true), "a\tb");
    EXPECT_EQ(Quoted("x\x1by"), "\"x\\x1by\"");
}

TEST(SafeText, TheCaretStandsUnderItsByteOnScreen)
{
    const struct
    {
        std::string line;
        size_t caretAt; // bytes
        std::string text;
        std::string indent;
    } cases[] = {
        {"name \"x", 5, "name \"x", "     "},
        {"name \"caf\xc3\xa9\" \xc3\xa9 \"u", 16, "name \"caf\xc3\xa9\" \xc3\xa9 \"u",
         std::string(14, ' ')},
        {"\xe4\xb8\xad\xe6\x96\x87 \"x", 7, "\xe4\xb8\xad\xe6\x96\x87 \"x", std::string(5, ' ')},
        {"a\tb\t\"x", 4, "a\tb\t\"x", " \t \t"},
        {"\x1b[2J \"x", 5, "\\x1b[2J \"x", std::string(8, ' ')},
        {"e\xcc\x81 \"x", 4, "e\xcc\x81 \"x", "  "},
        {"ab", 9, "ab", "  "}, // past the end: after the last character
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const ShownLine shown = ShowLine(c.line, c.caretAt);
        EXPECT_EQ(shown.text, c.text);
        EXPECT_EQ(shown.caretIndent, c.indent);
    }
}

TEST(SafeText, ALongLineIsShownAroundTheCaret)
{
    const std::string line = std::string(500, 'a') + "\"" + std::string(500, 'b');
    const ShownLine shown = ShowLine(line, 500);
    EXPECT_EQ(shown.text, "..." + std::string(80, 'a') + "\"" + std::string(79, 'b') + "...");
    EXPECT_EQ(shown.caretIndent, std::string(83, ' '));
    const ShownLine start = ShowLine(line, 3);
    EXPECT_EQ(start.text, std::string(83, 'a') + "...");
    EXPECT_EQ(start.caretIndent, "   ");

    // A run of bytes that is not UTF-8 is cut near where the window ends,
    // within a character's length, each byte escaped.
    const ShownLine cut = ShowLine("\"" + std::string(1000, '\x80'), 0);
    std::string escaped;
    for (int i = 0; i < 82; i++)
        escaped += "\\x80";
    EXPECT_EQ(cut.text, "\"" + escaped + "...");
    EXPECT_EQ(cut.caretIndent, "");
}

TEST(Suggestion, ModifierNamesBySpellingAndByMeaning)
{
    const struct
    {
        const char* word;
        const char* suggestion;
    } cases[] = {
        // By meaning, as a Linux keyboard names its keys.
        {"B_ALT_KEY", "B_COMMAND_KEY"},
        {"alt", "B_COMMAND_KEY"},
        {"Alt", "B_COMMAND_KEY"},
        {"B_SUPER_KEY", "B_OPTION_KEY"},
        {"B_META_KEY", "B_OPTION_KEY"}, // not B_MENU_KEY, which is Compose
        {"super", "B_OPTION_KEY"},
        {"meta", "B_OPTION_KEY"},
        {"Win", "B_OPTION_KEY"},
        {"ctrl", "B_CONTROL_KEY"},
        {"B_CTRL_KEY", "B_CONTROL_KEY"},
        {"right_ctrl", "B_RIGHT_CONTROL_KEY"},
        {"Left Alt", "B_LEFT_COMMAND_KEY"},
        {"alt_r", "B_RIGHT_COMMAND_KEY"},
        {"AltGr", "B_RIGHT_COMMAND_KEY"},
        {"KEY_LEFTMETA", "B_LEFT_OPTION_KEY"},
        {"compose", "B_MENU_KEY"},
        {"CapsLock", "B_CAPS_LOCK"},
        {"scroll_lock", "B_SCROLL_LOCK"},
        // By spelling.
        {"b_shift_key", "B_SHIFT_KEY"},
        {"B_SHIFT_KY", "B_SHIFT_KEY"},
        {"B_LEFT_OPTON_KEY", "B_LEFT_OPTION_KEY"},
        // Nothing close, and no side for what has none.
        {"banana", ""},
        {"left_caps", ""},
        {"B_SHIFT_KEY", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(SuggestModifierName(c.word), c.suggestion);
    }
}

// A key's Linux name suggests the bit the Linux host sets for that key.
TEST(Suggestion, TheLinuxKeyNamesMeanWhatTheLinuxHostMakesOfThem)
{
    const struct
    {
        uint16_t code;
        const char* name;
    } keys[] = {{KEY_LEFTSHIFT, "KEY_LEFTSHIFT"}, {KEY_RIGHTSHIFT, "KEY_RIGHTSHIFT"},
                {KEY_LEFTCTRL, "KEY_LEFTCTRL"},   {KEY_RIGHTCTRL, "KEY_RIGHTCTRL"},
                {KEY_LEFTALT, "KEY_LEFTALT"},     {KEY_RIGHTALT, "KEY_RIGHTALT"},
                {KEY_LEFTMETA, "KEY_LEFTMETA"},   {KEY_RIGHTMETA, "KEY_RIGHTMETA"},
                {KEY_COMPOSE, "KEY_COMPOSE"}};
    for (const auto& key : keys) {
        SCOPED_TRACE(key.name);
        EvdevModifiers modifiers;
        modifiers.Observe(Raw(Key(key.code, 1), 1));
        const uint32 bit = ModifierBit(SuggestModifierName(key.name).c_str());
        EXPECT_NE(bit, 0u);
        EXPECT_NE(modifiers.State() & bit, 0u);
    }
}

} // namespace
