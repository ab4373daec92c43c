// The filter's settings file: each key read as its kind, and the record the
// filter runs with, both from the filter itself and from `spindrel explain`.
#include "addon/SettingKeys.h"
#include "addon/Spindrel.h"
#include "harness/RunCommand.h"
#include "harness/TempDir.h"
#include "hosting/LoadedFilter.h"
#include "support/FilterHost.h"

#include <InterfaceDefs.h>

#include <gtest/gtest.h>

#include <charconv>
#include <map>
#include <sstream>
#include <string>

namespace {

using Record = std::map<std::string, std::string>;

// Without a format or precision, to_chars writes the shortest text that reads back as the same
// float: 2.0 becomes "2". It adds no terminator, so the string ends at the returned pointer.
std::string FloatText(float value)
{
    char buffer[32];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

// Every field of the record, as text in the form `spindrel explain --json`
// writes it.
Record RecordOf(const Spindrel& filter)
{
    // The key's kind decides which of its member pointers is followed, so the two must agree in
    // the table. Keys of kind Unused get no field, which is why kInitial has none for them.
    Record record;
    for (const SettingKey& key : kSettingKeys) {
        switch (key.kind) {
        case SettingKind::Boolean:
            record[key.name] = filter.*key.flag ? "true" : "false";
            break;
        case SettingKind::UnsignedNumber:
        case SettingKind::ModifierName:
            // A modifier is held as its bit mask in an unsigned word, so it prints as a number:
            // B_CAPS_LOCK appears as "8".
            record[key.name] = std::to_string(filter.*key.word);
            break;
        case SettingKind::SignedNumber:
            // Signed settings are held as floats, so large ones are rounded before they are
            // printed.
            record[key.name] = FloatText(filter.*key.delta);
            break;
        case SettingKind::Unused:
            break;
        }
    }
    return record;
}

// Values are compared as text, so each must be spelled just as RecordOf and the command write it.
// The expected records below start from these.
const Record kInitial = {
    {"x2_up", "0"},
    {"y2_up", "-2"},
    {"x2_down", "0"},
    {"y2_down", "2"},
    {"toggle_wheels", "false"},
    {"invert_horizontal", "false"},
    {"invert_vertical", "false"},
    {"speedup_factor", "2"},
    {"accel_key", "0"},
    {"wheel_toggle_key", "16"},
    {"bypass_key", "0"},
};

// Works on a copy of kInitial. A misspelt field is added as a new one, so the comparison then
// fails instead of passing unnoticed.
Record With(Record changes)
{
    Record record = kInitial;
    for (const auto& [field, value] : changes)
        record[field] = value;
    return record;
}

// {"key": value, ...} with values that hold no comma, as explain writes it.
Record ParseJsonObject(std::string json)
{
    // Turns the punctuation into blanks and reads words in pairs: {"y2_up": -2, "accel_key": 0}
    // becomes y2_up -2 accel_key 0. A value that is empty or holds a blank would shift every pair
    // after it. Empty output gives an empty record, which matches no expected one.
    Record record;
    for (char& c : json) {
        if (c == '{' || c == '}' || c == '"' || c == ',' || c == ':' || c == '\n')
            c = ' ';
    }
    std::istringstream words(json);
    for (std::string key, value; words >> key >> value;)
        record[key] = value;
    return record;
}

// The record explain --addon prints, whether or not the add-on takes the
// file.
Record ExplainJson(const std::string& path)
{
    // Error output is dropped so that messages cannot mix with the JSON.
    const CommandResult result =
        RunCommand(ShellQuoted(SPINDREL_COMMAND) + " explain --json --addon " + ShellQuoted(path) +
                   " 2>/dev/null");
    // Another status is recorded as a failure, but the output is still parsed, so the caller's
    // comparison runs as well.
    EXPECT_TRUE(result.status == 0 || result.status == 1) << result.status;
    return ParseJsonObject(result.out);
}

struct LoadingCase
{
    const char* text;
    // One record for both sides: the filter's own fields and the command's output must each equal
    // it.
    Record expected;
};

// A key without a value means 0 for a number, no key for a modifier and true for a flag; a value
// that does not convert leaves the initial one. 3000000000 is first held to 2147483647, which a
// float rounds to 2147483648; in the same way 16777217, one above 2 to the 24th, becomes 16777216.
// Of two modifier names on a line, the first counts.
const LoadingCase kLoadingCases[] = {
    {"speedup_factor 0x10", With({{"speedup_factor", "16"}})},
    {"speedup_factor 010", With({{"speedup_factor", "8"}})},
    {"speedup_factor 3x", kInitial},
    {"speedup_factor\n", With({{"speedup_factor", "0"}})},
    {"speedup_factor -1", With({{"speedup_factor", "4294967295"}})},
    {"speedup_factor 4294967296", With({{"speedup_factor", "4294967295"}})},
    {"speedup_factor 0x", kInitial},
    {"speedup_factor -", kInitial},
    {"speedup_factor =\n", With({{"speedup_factor", "0"}})}, // an empty value converts to 0
    {"y2_up abc", kInitial},
    {"y2_up\n", With({{"y2_up", "0"}})},
    {"y2_up = -3", With({{"y2_up", "-3"}})},
    {"y2_up 3000000000", With({{"y2_up", "2147483648"}})},
    {"y2_up -3000000000", With({{"y2_up", "-2147483648"}})},
    {"y2_up 16777217", With({{"y2_up", "16777216"}})},
    {"x2_up 1\nx2_down -1\ny2_down 0x7f",
     With({{"x2_up", "1"}, {"x2_down", "-1"}, {"y2_down", "127"}})},
    {"accel_key b_shift_key", kInitial},
    {"accel_key B_SHIFT_KEY", With({{"accel_key", "1"}})},
    {"bypass_key B_RIGHT_OPTION_KEY B_SHIFT_KEY", With({{"bypass_key", "32768"}})},
    {"wheel_toggle_key\n", With({{"wheel_toggle_key", "0"}})},
    {"wheel_toggle_key B_CAPS_LOCK", With({{"wheel_toggle_key", "8"}})},
    {"wheel_toggle_key NONE", With({{"wheel_toggle_key", "0"}})},
    {"toggle_wheels\n", With({{"toggle_wheels", "true"}})},
    {"toggle_wheels maybe", kInitial},
    {"toggle_wheels OFF", kInitial},
    {"toggle_wheels yes\ninvert_horizontal 1\ninvert_vertical Enabled",
     With({{"toggle_wheels", "true"}, {"invert_horizontal", "true"}, {"invert_vertical", "true"}})},
    // A key given twice: the later one counts.
    {"speedup_factor 3\nspeedup_factor 5", With({{"speedup_factor", "5"}})},
    // A key inside a block is not seen.
    {"device {\n  speedup_factor 9\n  toggle_wheels\n}", kInitial},
    // Keys the filter does not know, and the first wheel's, change nothing.
    {"x1_up 5\ny1_down 7\nspeedup 9", kInitial},
    // A file that does not parse leaves every initial value.
    {"speedup_factor 9\n}", kInitial},
    {"", kInitial},
};

TEST(SettingsLoading, ReadsEachKeyAsItsKind)
{
    TempDir dir;
    for (const LoadingCase& c : kLoadingCases) {
        SCOPED_TRACE(::testing::Message() << '"' << c.text << '"');
        // Each case writes over the same file, so the filter and the command must both read it
        // before the next round.
        const std::string path = dir.Write("spindrel.settings", c.text);
        const std::unique_ptr<Spindrel> filter = FilterFromFile(path.c_str());
        // A file that is empty or does not parse is no start-up failure: the filter still reports
        // B_OK and runs on its initial values.
        EXPECT_EQ(filter->InitCheck(), B_OK);
        EXPECT_EQ(RecordOf(*filter), c.expected);
        EXPECT_EQ(ExplainJson(path), c.expected);
    }
}

TEST(SettingsLoading, AMissingFileLeavesTheInitialValues)
{
    TempDir dir;
    const std::unique_ptr<Spindrel> filter = FilterFromFile(dir.Path("missing.settings").c_str());
    EXPECT_EQ(filter->InitCheck(), B_OK);
    EXPECT_EQ(RecordOf(*filter), kInitial);
    // The command prints the same record although it has no file to read, so it must fall back as
    // the filter does.
    EXPECT_EQ(ExplainJson(dir.Path("missing.settings")), kInitial);
}

TEST(SettingsLoading, SettingsTakeEffectInTheFilter)
{
    TempDir dir;
    const std::string path = dir.Write("spindrel.settings", "# faster under Option\n"
                                                            "speedup_factor 3\n"
                                                            "accel_key B_OPTION_KEY\n"
                                                            "wheel_toggle_key\n");
    const std::unique_ptr<Spindrel> filter = FilterFromFile(path.c_str());
    // 2 is the initial y2_down, which the file leaves alone, and it gives {1, 0}. With
    // B_OPTION_KEY held, the next call gives 1 times the factor 3. -1 is neither y2_up nor
    // y2_down, so it keeps its place and is only multiplied. One filter serves all the calls, in
    // this order.
    EXPECT_EQ(Filtered(*filter, 0, 2), (Deltas{1, 0}));
    EXPECT_EQ(Filtered(*filter, 0, 2, B_OPTION_KEY), (Deltas{3, 0}));
    EXPECT_EQ(Filtered(*filter, 0, -1, B_OPTION_KEY), (Deltas{0, -3}));
    // Released: no acceleration. Scroll Lock no longer swaps.
    EXPECT_EQ(Filtered(*filter, 0, -1), (Deltas{0, -1}));
    // wheel_toggle_key stands in the file without a value and so reads as 0, no key at all. The
    // result equals that of the first call, made with no modifier.
    EXPECT_EQ(Filtered(*filter, 0, 2, B_SCROLL_LOCK), (Deltas{1, 0}));
}

} // namespace
