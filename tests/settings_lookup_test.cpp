// Queries on a loaded handle, and its release.
#include "settings/settings_report.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Lets unique_ptr give a handle back through the library's own release instead of delete.
// unique_ptr does not call it for null.
struct Unloader
{
    void operator()(loaded_settings* handle) const { unload_driver_settings(handle); }
};
using Handle = std::unique_ptr<loaded_settings, Unloader>;

Handle Load(const std::string& text)
{
    // Parses from memory and asks for no report. A failure is an EXPECT because ASSERT cannot be
    // used in a function that returns a value; the caller then goes on with a null handle.
    Handle handle(parse_settings_text(text.data(), text.size(), nullptr));
    EXPECT_NE(handle, nullptr) << text;
    return handle;
}

// Two texts that no case uses as a value, so an answer shows which of the defaults was taken.
const char kAbsent[] = "<absent>";
const char kNoValue[] = "<no value>";

std::string Lookup(const std::string& text, const char* key)
{
    // The answer may point into the handle's text, which is released on return. Returning
    // std::string copies it first; a returned pointer would dangle.
    Handle handle = Load(text);
    return get_driver_parameter(handle.get(), key, kAbsent, kNoValue);
}

// The name must match exactly, case and blanks included. Of several values the first is the
// answer. "key =" has a value, the empty one, and so does not give the no-value default. A
// parameter inside a block is not found from the top level.
TEST(GetDriverParameter, AnswersFromTheLastTopLevelParameter)
{
    struct
    {
        const char* text;
        const char* key;
        const char* expected;
    } const cases[] = {
        {"speed 2", "speed", "2"},
        {"speed 1\nother 3\nspeed 2", "speed", "2"},
        {"Speed 2", "speed", kAbsent},
        {"list a b c", "list", "a"},
        {"flag", "flag", kNoValue},
        {"key =\nnext 1", "key", ""},
        {"dev {\nspeed 2\n}", "speed", kAbsent},
        {"dev 1 2 {\nspeed 2\n}", "dev", "1"},
        {"dev {\nspeed 2\n}", "dev", kNoValue},
        {"speed 2\ndev {\nspeed 3\n}", "speed", "2"},
        {"=v", "", "v"},
        {"a 1", "a ", kAbsent},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << '"' << c.text << "\" for " << c.key);
        EXPECT_EQ(Lookup(c.text, c.key), c.expected);
    }
}

TEST(GetDriverParameter, AValueLivesInTheHandlesText)
{
    Handle handle = Load("speed 2");
    const char* value = get_driver_parameter(handle.get(), "speed", kAbsent, kNoValue);
    // "speed 2" has seven characters, so the pointer must fall within them: the value is no copy
    // and is good only as long as the handle lives.
    EXPECT_GE(value, handle->text);
    EXPECT_LT(value, handle->text + 7);
}

// The boolean query's answer for "key VALUE", with if_absent and if_no_value
// set to each of their values.
struct BooleanCase
{
    const char* text;
    int expected; // 1, 0, or kIfAbsent / kIfNoValue
};
// These lie outside 0 and 1, so that one int can state either a fixed answer or which default is
// expected.
const int kIfAbsent = 2;
const int kIfNoValue = 3;

TEST(GetDriverBooleanParameter, ReadsTheWordsAndFallsBackOnTheDefaults)
{
    const BooleanCase cases[] = {
        {"k 1", 1},
        {"k true", 1},
        {"k yes", 1},
        {"k on", 1},
        {"k enable", 1},
        {"k enabled", 1},
        {"k Yes", 1},
        {"k TRUE", 1},
        {"k EnAbLeD", 1},
        {"k 0", 0},
        {"k false", 0},
        {"k no", 0},
        {"k off", 0},
        {"k disable", 0},
        {"k disabled", 0},
        {"k OFF", 0},
        {"k No", 0},
        {"k 01", kIfAbsent},
        {"k 2", kIfAbsent},
        {"k maybe", kIfAbsent},
        {"k truee", kIfAbsent},
        {"k =\n", kIfAbsent},
        {"k 'yes '", kIfAbsent},
        {"k", kIfNoValue},
        {"other 1", kIfAbsent},
        {"K 1", kIfAbsent},
        {"k 1\nk 0", 0},
        {"k yes no", 1},
    };
    for (const BooleanCase& c : cases) {
        Handle handle = Load(c.text);
        // All four pairs of defaults are tried. A case with a fixed answer must give it under each
        // of them, so a default returned by mistake shows up.
        for (bool ifAbsent : {false, true}) {
            for (bool ifNoValue : {false, true}) {
                SCOPED_TRACE(::testing::Message() << '"' << c.text << "\" if_absent " << ifAbsent
                                                  << " if_no_value " << ifNoValue);
                // A value that is none of the known words counts as absent although the key is
                // there: "k maybe" follows ifAbsent. Only a key with no value at all follows
                // ifNoValue.
                const bool expected = c.expected == kIfAbsent    ? ifAbsent
                                      : c.expected == kIfNoValue ? ifNoValue
                                                                 : c.expected == 1;
                EXPECT_EQ(get_driver_boolean_parameter(handle.get(), "k", ifAbsent, ifNoValue),
                          expected);
            }
        }
    }
}

TEST(SettingsHandle, NullAndForeignHandlesActLikeAFileWithoutTheKey)
{
    char text[] = "k";
    // The magic is not SETTINGS_MAGIC, and both the struct and its text live on the stack, so an
    // unload that freed them would corrupt memory.
    loaded_settings foreign{0x12345678, 0, nullptr, text};
    // The cast gives both entries one type; with a bare nullptr the list's type could not be
    // deduced.
    for (loaded_settings* handle : {static_cast<loaded_settings*>(nullptr), &foreign}) {
        EXPECT_STREQ(get_driver_parameter(handle, "k", kAbsent, kNoValue), kAbsent);
        // The two defaults are opposites here and are swapped in the next call, so both results
        // together show that the absent default is the one returned.
        EXPECT_TRUE(get_driver_boolean_parameter(handle, "k", true, false));
        EXPECT_FALSE(get_driver_boolean_parameter(handle, "k", false, true));
        EXPECT_EQ(unload_driver_settings(handle), B_BAD_VALUE);
    }
    EXPECT_EQ(foreign.magic, 0x12345678u); // untouched
    EXPECT_STREQ(foreign.text, "k");
}

TEST(SettingsHandle, ANullKeyIsAbsent)
{
    Handle handle = Load("k 1");
    // The handle is valid and has a parameter with a value, so the null key alone is what leads to
    // the absent default.
    EXPECT_STREQ(get_driver_parameter(handle.get(), nullptr, kAbsent, kNoValue), kAbsent);
    EXPECT_FALSE(get_driver_boolean_parameter(handle.get(), nullptr, false, true));
}

} // namespace
