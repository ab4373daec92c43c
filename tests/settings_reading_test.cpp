// The add-on's reading of a settings file, as the command is told about it:
// where each value comes from and what a user must know about its conversion.
#include "addon/SettingsReading.h"
#include "addon/Spindrel.h"
#include "settings/settings_query.h"
#include "settings/settings_report.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

// Deleter that gives a parsed settings tree back to the library. unique_ptr does not call it for a
// null handle, so a refused text needs no special case.
struct Unloader
{
    void operator()(loaded_settings* handle) const { unload_driver_settings(handle); }
};
using Handle = std::unique_ptr<loaded_settings, Unloader>;

struct ReadingCase
{
    const char* text;
    const char* key;
    ValueSource source;
    // A set of flags compared as a whole: a fact too many fails a case just as a missing one does.
    uint32 facts;
    size_t overridden; // earlier parameters of the key
    int64 integer;     // for numbers
};

const ValueSource kAbsent = ValueSource::KeyAbsent;
const ValueSource kNoValue = ValueSource::NoValue;
const ValueSource kValue = ValueSource::Value;
const ValueSource kNotConverted = ValueSource::NotConverted;

// Rows that look alike differ in their facts. -1 wraps to 2^32 - 1, the very number 4294967296 is
// clamped to, so only kWrapped and kOutOfRange tell them apart. 07 is the same in octal and
// decimal and carries no fact, while 010 gives 8. For y2_up, 16777217 is 2^24 + 1, the first whole
// number a float cannot hold; the upper clamp 2^31 - 1 is inexact too, but the lower one, -2^31,
// is a power of two and exact. A key inside a block or in other case counts as absent.
const ReadingCase kCases[] = {
    {"speedup_factor 3\nspeedup_factor 5\nspeedup_factor 7", "speedup_factor", kValue, 0, 2, 7},
    {"speedup_factor -1", "speedup_factor", kValue, kWrapped, 0, 4294967295},
    {"speedup_factor 4294967296", "speedup_factor", kValue, kOutOfRange, 0, 4294967295},
    {"speedup_factor 010", "speedup_factor", kValue, kOctal, 0, 8},
    {"speedup_factor 07", "speedup_factor", kValue, 0, 0, 7},
    {"speedup_factor 0x10", "speedup_factor", kValue, kHexadecimal, 0, 16},
    {"speedup_factor 08", "speedup_factor", kNotConverted, kOctal, 0, 0},
    {"speedup_factor 3x", "speedup_factor", kNotConverted, 0, 0, 0},
    {"speedup_factor\n", "speedup_factor", kNoValue, 0, 0, 0},
    {"speedup_factor =\n", "speedup_factor", kValue, kEmptyValue, 0, 0},
    {"y2_up 16777217", "y2_up", kValue, kInexactFloat, 0, 16777217},
    {"y2_up 2147483647", "y2_up", kValue, kInexactFloat, 0, 2147483647},
    {"y2_up 99999999999", "y2_up", kValue, kOutOfRange | kInexactFloat, 0, 2147483647},
    {"y2_up -2147483648", "y2_up", kValue, 0, 0, -2147483648LL},
    {"y2_up -99999999999", "y2_up", kValue, kOutOfRange, 0, -2147483648LL},
    {"toggle_wheels maybe", "toggle_wheels", kNotConverted, kNotABoolean, 0, 0},
    {"toggle_wheels YES", "toggle_wheels", kValue, 0, 0, 0},
    {"toggle_wheels =\n", "toggle_wheels", kNotConverted, kNotABoolean | kEmptyValue, 0, 0},
    {"accel_key b_shift_key", "accel_key", kValue, kNotAModifier, 0, 0},
    {"accel_key B_SHIFT_KEY\naccel_key =\n", "accel_key", kValue, kNotAModifier | kEmptyValue, 1,
     0},
    {"wheel_toggle_key\n", "wheel_toggle_key", kNoValue, 0, 0, 0},
    {"device {\n speedup_factor 9\n}", "speedup_factor", kAbsent, 0, 0, 2},
    {"Speedup_factor 9", "speedup_factor", kAbsent, 0, 0, 2},
};

// Throws for a key without a reading, so a misspelt key in a case fails the test instead of
// yielding a wrong reading. The result refers into readings and lives no longer than it.
const KeyReading& ReadingOf(const SettingsReadings& readings, const char* key)
{
    for (const KeyReading& reading : readings) {
        if (std::strcmp(reading.key->name, key) == 0)
            return reading;
    }
    throw std::invalid_argument(key);
}

TEST(SettingsReading, SaysWhereEachValueComesFromAndHowItWasRead)
{
    for (const ReadingCase& c : kCases) {
        SCOPED_TRACE(::testing::Message() << '"' << c.text << '"');
        // The handle must outlive the use of the readings, whose parameter pointers lead into its
        // tree.
        Handle handle(parse_settings_text(c.text, std::strlen(c.text), nullptr));
        ASSERT_NE(handle, nullptr);
        SettingsReadings readings;
        // Constructing the filter is what fills readings, so the checks can follow at once.
        Spindrel filter(handle.get(), &readings);
        ASSERT_EQ(readings.size(), std::size(kSettingKeys));
        const KeyReading& reading = ReadingOf(readings, c.key);
        EXPECT_EQ(reading.source, c.source);
        EXPECT_EQ(reading.facts, c.facts);
        EXPECT_EQ(reading.overridden.size(), c.overridden);
        // Other kinds of key have no number to compare; their rows hold a 0 that is not looked at.
        if (reading.key->kind == SettingKind::UnsignedNumber ||
            reading.key->kind == SettingKind::SignedNumber) {
            EXPECT_EQ(reading.integer, c.integer);
        }
        // The parameter that counts is the one the library's queries answer from.
        const settings_parameter* counted = nullptr;
        find_settings_parameter(handle.get(), c.key, &counted);
        EXPECT_EQ(reading.parameter, counted);
        for (const settings_parameter* earlier : reading.overridden) {
            EXPECT_STREQ(earlier->name, c.key);
            // Address order stands for order in the text: of the values 3, 5 and 7, the first two
            // are overridden and must lie before the 7 that counts.
            EXPECT_LT(earlier, reading.parameter);
        }
    }
}

TEST(SettingsReading, ReadsEveryKeyInTheTablesOrder)
{
    const char text[] = "x2_up 1\ntoggle_wheels";
    // The size leaves out the terminating NUL, so the text ends right after a key that has neither
    // value nor line feed.
    Handle handle(parse_settings_text(text, sizeof text - 1, nullptr));
    SettingsReadings readings;
    Spindrel filter(handle.get(), &readings);
    // The text names x2_up before toggle_wheels and leaves other keys out, yet entry i must point
    // at the table's own entry i, not at a copy.
    for (size_t i = 0; i < readings.size(); i++)
        EXPECT_EQ(readings[i].key, &kSettingKeys[i]);
    EXPECT_EQ(filter.x2_up, 1.0f);
    // A boolean key given without a value reads as true.
    EXPECT_TRUE(filter.toggle_wheels);
}

// The initial values themselves: SettingsLoading.AMissingFileLeavesTheInitialValues.
TEST(SettingsReading, WithoutAFileEveryKeyIsAbsent)
{
    SettingsReadings readings;
    // A null handle stands for the missing file.
    const Spindrel filter(nullptr, &readings);
    EXPECT_EQ(readings.size(), std::size(kSettingKeys));
    for (const KeyReading& reading : readings) {
        SCOPED_TRACE(reading.key->name);
        EXPECT_EQ(reading.source, ValueSource::KeyAbsent);
        EXPECT_EQ(reading.parameter, nullptr);
        // With nothing to convert, no fact may be reported.
        EXPECT_EQ(reading.facts, 0u);
    }
}

} // namespace
