// The wheel transformation, message by message.
#include "addon/Spindrel.h"
#include "support/FilterHost.h"

#include <InterfaceDefs.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Runs single messages through the wheel filter and compares the deltas that come out with values
// worked out by hand. Most cases sit in tables: a row gives the incoming deltas and the expected
// result, and a loop passes them through Filtered with the modifier state to test. Settings are
// written straight into the filter's fields before the message is sent. Expected results include
// NaN and -0, so Deltas must compare by bits: a float == never matches a NaN and cannot tell -0
// from 0.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// A filter with the initial settings; no settings file is read here.
class FilterTest : public ::testing::Test
{
  protected:
    Spindrel filter{nullptr, nullptr};
};

// Its initial values: SettingsLoading.AMissingFileLeavesTheInitialValues;
// the patterns' zeros are positive, as no -0 may come out of an idle axis.
TEST_F(FilterTest, StartsReadyWithPositiveZerosInItsPatterns)
{
    // Compared as bits because 0.0f == -0.0f holds, so a plain float comparison would let a
    // negative zero through.
    EXPECT_EQ(Bits(filter.x2_up), Bits(0.0f));
    EXPECT_EQ(Bits(filter.x2_down), Bits(0.0f));
    EXPECT_EQ(filter.InitCheck(), B_OK);
}

struct WorkedRow
{
    float dx, dy;
    // What the same message gives with no modifier, with Scroll Lock and with Shift held, in that
    // order.
    Deltas swapOff, swapOn, accelerating;
};

// Second wheel at (0, -2) up and (0, 2) down; Scroll Lock swaps; Shift
// accelerates by the initial factor of 2.
const WorkedRow kWorkedResults[] = {
    {0, -2, {-1, 0}, {0, -1}, {-2, 0}},
    {0, 2, {1, 0}, {0, 1}, {2, 0}},
    {0, -1, {0, -1}, {-1, 0}, {0, -2}},
    {0, 1, {0, 1}, {1, 0}, {0, 2}},
    {0, -3, {0, -3}, {-3, 0}, {0, -6}},
    {1, -2, {1, -2}, {-2, 1}, {2, -4}}, // dx 1 is no second-wheel pattern
};

TEST_F(FilterTest, WorkedResults)
{
    // The Shift column needs this key set. For (0, -2) the pattern gives one step of -1 on x,
    // which the factor of 2 makes (-2, 0).
    filter.accel_key = B_SHIFT_KEY;
    for (const WorkedRow& row : kWorkedResults) {
        SCOPED_TRACE(::testing::Message() << "incoming (" << row.dx << ", " << row.dy << ")");
        EXPECT_EQ(Filtered(filter, row.dx, row.dy), row.swapOff);
        EXPECT_EQ(Filtered(filter, row.dx, row.dy, B_SCROLL_LOCK), row.swapOn);
        EXPECT_EQ(Filtered(filter, row.dx, row.dy, B_SHIFT_KEY), row.accelerating);
    }
}

// One setting changed from the initial ones, one message, one result.
struct EdgeCase
{
    const char* what;
    // A plain function pointer, so the lambdas in the table may capture nothing; nullptr keeps the
    // initial settings.
    void (*configure)(Spindrel&);
    float dx, dy;
    uint32 modifierState;
    Deltas expected;
};

// Some results worked out: mask 0x0011 shares bit 0x0001 with Shift, so the wheels swap. 16777217
// is 2^24 + 1, which a float cannot hold, and comes out as 16777216. Doubling 3e38 passes the
// largest float, about 3.4e38, and gives infinity. Negating an idle axis would turn 0 into -0,
// hence the rows on zeros under inversion. In the (1, 2) row x matches the up pattern and y the
// down one, and the message still counts as the second wheel.
const EdgeCase kEdgeCases[] = {
    {"toggle_wheels swaps without the toggle key",
     [](Spindrel& f) { f.toggle_wheels = true; },
     0,
     2,
     0,
     {0, 1}},
    {"the toggle key brings toggled wheels back",
     [](Spindrel& f) { f.toggle_wheels = true; },
     0,
     2,
     B_SCROLL_LOCK,
     {1, 0}},
    {"a mask matches on any shared bit",
     [](Spindrel& f) { f.wheel_toggle_key = 0x0011; },
     0,
     2,
     B_SHIFT_KEY,
     {0, 1}},
    {"toggle key 0 never swaps",
     [](Spindrel& f) { f.wheel_toggle_key = 0; },
     0,
     2,
     0xFFFFFFFF,
     {1, 0}},
    {"speedup_factor 0 switches acceleration off",
     [](Spindrel& f) { f.accel_key = B_SHIFT_KEY, f.speedup_factor = 0; },
     0,
     -1,
     B_SHIFT_KEY,
     {0, -1}},
    {"acceleration needs its key",
     [](Spindrel& f) { f.accel_key = B_SHIFT_KEY; },
     0,
     -1,
     B_CONTROL_KEY,
     {0, -1}},
    {"a large factor on the second wheel",
     [](Spindrel& f) { f.accel_key = B_SHIFT_KEY, f.speedup_factor = 16777217; },
     0,
     2,
     B_SHIFT_KEY,
     {16777216, 0}},
    {"invert_vertical keeps an idle vertical axis at +0",
     [](Spindrel& f) { f.invert_vertical = true; },
     0,
     2,
     0,
     {1, 0}},
    {"invert_horizontal on the second wheel",
     [](Spindrel& f) { f.invert_horizontal = true; },
     0,
     2,
     0,
     {-1, 0}},
    {"invert_vertical on the first wheel",
     [](Spindrel& f) { f.invert_vertical = true; },
     0,
     1,
     0,
     {0, -1}},
    {"inversion leaves -0 as it is",
     [](Spindrel& f) { f.invert_horizontal = true, f.invert_vertical = true; },
     -0.0f,
     3,
     0,
     {-0.0f, -3}},
    {"inversion applies after the swap",
     [](Spindrel& f) { f.invert_vertical = true; },
     0,
     2,
     B_SCROLL_LOCK,
     {0, -1}},
    {"an incoming -0 matches x2 of 0", nullptr, -0.0f, 2, 0, {1, 0}},
    {"the step follows dy alone",
     [](Spindrel& f) { f.x2_up = -2, f.x2_down = 2, f.y2_up = 0, f.y2_down = 0; },
     2,
     0,
     0,
     {-1, 0}},
    {"the axes match independently (down)",
     [](Spindrel& f) { f.x2_up = 1, f.x2_down = -1; },
     1,
     2,
     0,
     {1, 0}},
    {"the axes match independently (up)",
     [](Spindrel& f) { f.x2_up = 1, f.x2_down = -1; },
     -1,
     -2,
     0,
     {-1, 0}},
    {"a NaN matches no pattern", [](Spindrel& f) { f.y2_up = kNaN; }, 0, kNaN, 0, {0, kNaN}},
    {"infinities pass as first-wheel deltas", nullptr, kInf, -kInf, 0, {kInf, -kInf}},
    {"acceleration overflows to infinity",
     [](Spindrel& f) { f.accel_key = B_SHIFT_KEY; },
     3e38f,
     -3e38f,
     B_SHIFT_KEY,
     {kInf, -kInf}},
};

TEST_F(FilterTest, EdgeCases)
{
    for (const EdgeCase& edge : kEdgeCases) {
        SCOPED_TRACE(edge.what);
        // A new filter for each row, so that settings changed by one case cannot reach the next.
        Spindrel configured(nullptr, nullptr);
        if (edge.configure != nullptr)
            edge.configure(configured);
        EXPECT_EQ(Filtered(configured, edge.dx, edge.dy, edge.modifierState), edge.expected);
    }
}

TEST_F(FilterTest, BypassLeavesEveryFieldUntouched)
{
    filter.bypass_key = B_COMMAND_KEY;
    filter.toggle_wheels = true;
    EXPECT_EQ(Filtered(filter, 0, 2, B_COMMAND_KEY | B_SCROLL_LOCK), (Deltas{0, 2}));
    // Without the bypass key the same message is rewritten, which shows that the bypass alone held
    // it back. The toggle and Scroll Lock cancel out, so the step lands on x.
    EXPECT_EQ(Filtered(filter, 0, 2, B_SCROLL_LOCK), (Deltas{1, 0}));
}

TEST_F(FilterTest, OtherMessagesPassUntouched)
{
    // With the wheels toggled, a rewritten (0, 2) would come out as (0, 1), so a change cannot go
    // unnoticed.
    filter.toggle_wheels = true;
    HostMessage moved(B_MOUSE_MOVED); // carrying wheel-like fields
    moved.AddFloat(kWheelDeltaXField, 0);
    moved.AddFloat(kWheelDeltaYField, 2);
    // Filter is called directly here, so the modifier state is set by hand first.
    SetModifiers(0);
    EXPECT_EQ(filter.Filter(&moved, nullptr), B_DISPATCH_MESSAGE);
    EXPECT_EQ(ReadDeltas(moved), (Deltas{0, 2}));
}

TEST_F(FilterTest, WheelMessagesMissingAFloatFieldPassUntouched)
{
    filter.toggle_wheels = true;
    SetModifiers(0);

    HostMessage onlyY(B_MOUSE_WHEEL_CHANGED);
    onlyY.AddFloat(kWheelDeltaYField, 2);
    EXPECT_EQ(filter.Filter(&onlyY, nullptr), B_DISPATCH_MESSAGE);
    float y = 0;
    EXPECT_EQ(onlyY.FindFloat(kWheelDeltaYField, &y), B_OK);
    EXPECT_EQ(y, 2.0f);
    // The absent field must not be added either; only the status counts here, not y.
    EXPECT_NE(onlyY.FindFloat(kWheelDeltaXField, &y), B_OK);

    HostMessage onlyX(B_MOUSE_WHEEL_CHANGED);
    onlyX.AddFloat(kWheelDeltaXField, 1);
    filter.Filter(&onlyX, nullptr);
    float x = 0;
    EXPECT_EQ(onlyX.FindFloat(kWheelDeltaXField, &x), B_OK);
    EXPECT_EQ(x, 1.0f);

    HostMessage integerY(B_MOUSE_WHEEL_CHANGED);
    integerY.AddFloat(kWheelDeltaXField, 1);
    // The name is right but the type is int32, so the message counts as lacking a float y and its
    // x must stay.
    integerY.AddInt32(kWheelDeltaYField, 2);
    filter.Filter(&integerY, nullptr);
    // x still holds 1 from the message before, so the B_OK check is what proves the field was
    // found.
    EXPECT_EQ(integerY.FindFloat(kWheelDeltaXField, &x), B_OK);
    EXPECT_EQ(x, 1.0f);
}

TEST_F(FilterTest, ANaNKeepsItsBitsThroughTheFilter)
{
    // A payload of its own tells this NaN from the default one, should the filter replace it. The
    // dy of 5 matches no second-wheel pattern, so both deltas pass as first-wheel ones.
    const float payloadNaN = std::nanf("0x1234");
    EXPECT_EQ(Filtered(filter, payloadNaN, 5), (Deltas{payloadNaN, 5}));
}

TEST(StringToKey, NamesTheSixteenBitsExactly)
{
    Spindrel filter(nullptr, nullptr);
    EXPECT_EQ(filter.StringToKey("B_SHIFT_KEY"), 0x0001u);
    EXPECT_EQ(filter.StringToKey("B_SCROLL_LOCK"), 0x0010u);
    EXPECT_EQ(filter.StringToKey("B_MENU_KEY"), 0x0080u);
    EXPECT_EQ(filter.StringToKey("B_RIGHT_OPTION_KEY"), 0x8000u);
    // Names match whole and by case: a lower-case name, a trailing space, an empty string and a
    // null pointer each give 0, the mask that matches no modifier.
    EXPECT_EQ(filter.StringToKey("b_shift_key"), 0u);
    EXPECT_EQ(filter.StringToKey("B_SHIFT_KEY "), 0u);
    EXPECT_EQ(filter.StringToKey(""), 0u);
    EXPECT_EQ(filter.StringToKey(nullptr), 0u);
}

} // namespace
