// The filter on an evdev stream: streams of events built here, run through
// the frame rewriter and through the spindrel evdev command.
#include "support/RunCommand.h"
#include <TempDir.h>

#include <EvdevFrames.h>
#include <InterfaceDefs.h>
#include <Spindrel.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <ostream>
#include <vector>

namespace {

// An event as the tests state it; the time is not compared.
struct Ev
{
    uint16_t type;
    uint16_t code;
    int32_t value;
    bool operator==(const Ev& other) const
    {
        return type == other.type && code == other.code && value == other.value;
    }
};

std::ostream& operator<<(std::ostream& out, const Ev& e)
{
    return out << '{' << e.type << ", " << e.code << ", " << e.value << '}';
}

using Stream = std::vector<Ev>;

const Ev kSyn{EV_SYN, SYN_REPORT, 0};

Ev Wheel(int32_t value)
{
    return {EV_REL, REL_WHEEL, value};
}
Ev HWheel(int32_t value)
{
    return {EV_REL, REL_HWHEEL, value};
}
Ev WheelHiRes(int32_t value)
{
    return {EV_REL, REL_WHEEL_HI_RES, value};
}
Ev HWheelHiRes(int32_t value)
{
    return {EV_REL, REL_HWHEEL_HI_RES, value};
}
Ev Key(uint16_t code, int32_t value)
{
    return {EV_KEY, code, value};
}
Ev Led(uint16_t code, int32_t value)
{
    return {EV_LED, code, value};
}

input_event Raw(const Ev& e, long second)
{
    input_event event{};
    event.input_event_sec = second;
    event.input_event_usec = 1000 * second % 1000000;
    event.type = e.type;
    event.code = e.code;
    event.value = e.value;
    return event;
}

Stream Rewrite(Spindrel& filter, const Stream& in)
{
    EvdevFrames frames(filter);
    std::vector<input_event> out;
    long second = 1;
    for (const Ev& e : in)
        frames.Process(Raw(e, second++), out);
    frames.Finish(out);
    Stream events;
    for (const input_event& event : out)
        events.push_back({event.type, event.code, event.value});
    return events;
}

class EvdevTest : public ::testing::Test
{
  protected:
    Spindrel filter{"/nonexistent/spindrel.settings"};
};

// Linux wheels: REL_WHEEL +1 is a notch up, the platform's dy -1.
TEST_F(EvdevTest, TheSecondWheelScrollsSideways)
{
    EXPECT_EQ(Rewrite(filter, {Wheel(-2), kSyn}), (Stream{HWheel(1), kSyn}));
    EXPECT_EQ(Rewrite(filter, {Wheel(2), kSyn}), (Stream{HWheel(-1), kSyn}));
    EXPECT_EQ(Rewrite(filter, {Wheel(1), kSyn, Wheel(-3), kSyn}),
              (Stream{Wheel(1), kSyn, Wheel(-3), kSyn}));
}

TEST_F(EvdevTest, ScrollLockLedSwapsTheWheels)
{
    const Stream in = {Led(LED_SCROLLL, 1), kSyn, Wheel(-2), kSyn, Wheel(1), kSyn,
                       Led(LED_SCROLLL, 0), kSyn, Wheel(-2), kSyn};
    EXPECT_EQ(Rewrite(filter, in), (Stream{Led(LED_SCROLLL, 1), kSyn, Wheel(-1), kSyn, HWheel(-1),
                                           kSyn, Led(LED_SCROLLL, 0), kSyn, HWheel(1), kSyn}));
}

TEST_F(EvdevTest, AccelerationFollowsTheHeldKey)
{
    filter.accel_key = B_LEFT_OPTION_KEY;
    filter.speedup_factor = 3;
    const Stream in = {Key(KEY_LEFTMETA, 1), kSyn, Wheel(1),  kSyn,
                       Key(KEY_LEFTMETA, 2), kSyn, Wheel(-2), kSyn,
                       Key(KEY_LEFTMETA, 0), kSyn, Wheel(1),  kSyn};
    EXPECT_EQ(Rewrite(filter, in),
              (Stream{Key(KEY_LEFTMETA, 1), kSyn, Wheel(3), kSyn, Key(KEY_LEFTMETA, 2), kSyn,
                      HWheel(3), kSyn, Key(KEY_LEFTMETA, 0), kSyn, Wheel(1), kSyn}));
}

TEST_F(EvdevTest, ModifierKeysSetTheirSideAndTheCombinedBit)
{
    struct
    {
        uint16_t code;
        uint32 mask;
    } const cases[] = {
        {KEY_LEFTSHIFT, B_SHIFT_KEY},       {KEY_RIGHTSHIFT, B_RIGHT_SHIFT_KEY},
        {KEY_LEFTCTRL, B_LEFT_CONTROL_KEY}, {KEY_RIGHTCTRL, B_CONTROL_KEY},
        {KEY_LEFTALT, B_LEFT_COMMAND_KEY},  {KEY_RIGHTALT, B_COMMAND_KEY},
        {KEY_LEFTMETA, B_OPTION_KEY},       {KEY_RIGHTMETA, B_RIGHT_OPTION_KEY},
        {KEY_COMPOSE, B_MENU_KEY},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        filter.bypass_key = c.mask;
        EXPECT_EQ(Rewrite(filter, {Key(c.code, 1), kSyn, Wheel(-2), kSyn}),
                  (Stream{Key(c.code, 1), kSyn, Wheel(-2), kSyn}));
        EXPECT_EQ(Rewrite(filter, {Key(KEY_A, 1), kSyn, Wheel(-2), kSyn}),
                  (Stream{Key(KEY_A, 1), kSyn, HWheel(1), kSyn}));
    }
}

TEST_F(EvdevTest, EitherShiftHoldsTheCombinedBitUntilBothAreUp)
{
    filter.bypass_key = B_SHIFT_KEY;
    const Stream in = {Key(KEY_LEFTSHIFT, 1),
                       Key(KEY_RIGHTSHIFT, 1),
                       kSyn,
                       Key(KEY_LEFTSHIFT, 0),
                       kSyn,
                       Wheel(-2),
                       kSyn,
                       Key(KEY_RIGHTSHIFT, 0),
                       kSyn,
                       Wheel(-2),
                       kSyn};
    const Stream out = Rewrite(filter, in);
    ASSERT_EQ(out.size(), 11u);
    EXPECT_EQ(out[5], Wheel(-2)); // bypassed: right Shift still down
    EXPECT_EQ(out[9], HWheel(1));
}

TEST_F(EvdevTest, LocksFollowTheirLeds)
{
    const struct
    {
        uint16_t led;
        uint32 bit;
    } cases[] = {{LED_CAPSL, B_CAPS_LOCK}, {LED_NUML, B_NUM_LOCK}, {LED_SCROLLL, B_SCROLL_LOCK}};
    for (const auto& c : cases) {
        filter.bypass_key = c.bit;
        EXPECT_EQ(Rewrite(filter, {Led(c.led, 1), kSyn, Wheel(-2), kSyn}),
                  (Stream{Led(c.led, 1), kSyn, Wheel(-2), kSyn}));
    }
}

TEST_F(EvdevTest, InversionAndTheSecondWheelsPattern)
{
    filter.x2_up = 1;
    filter.x2_down = -1;
    filter.invert_vertical = true;
    // (1, -2) and (-1, -2) are the second wheel turned up: REL_HWHEEL -1.
    EXPECT_EQ(Rewrite(filter, {HWheel(1), Wheel(2), kSyn, HWheel(-1), Wheel(2), kSyn}),
              (Stream{HWheel(-1), kSyn, HWheel(-1), kSyn}));
    // (0, 2) is the first wheel now, and inverted.
    EXPECT_EQ(Rewrite(filter, {Wheel(-2), kSyn}), (Stream{Wheel(2), kSyn}));
}

TEST_F(EvdevTest, HighResolutionEventsAgreeWithTheClassicOnes)
{
    const struct
    {
        const char* what;
        bool swapped;
        Stream in;
        Stream out;
    } cases[] = {
        {"untouched frames pass as they came, partial notches included",
         false,
         {WheelHiRes(60), kSyn, WheelHiRes(60), Wheel(1), kSyn},
         {WheelHiRes(60), kSyn, WheelHiRes(60), Wheel(1), kSyn}},
        {"a rewritten notch carries the whole movement, partial notches are dropped",
         true,
         {WheelHiRes(60), kSyn, WheelHiRes(60), Wheel(1), kSyn},
         {kSyn, HWheel(-1), HWheelHiRes(-120), kSyn}},
        {"the second wheel's notches follow its classic step",
         false,
         {WheelHiRes(-240), Wheel(-2), kSyn},
         {HWheel(1), HWheelHiRes(120), kSyn}},
        {"horizontal high resolution too",
         true,
         {HWheelHiRes(30), kSyn, HWheel(1), HWheelHiRes(90), kSyn},
         {kSyn, Wheel(-1), WheelHiRes(-120), kSyn}},
        {"no high-resolution events appear where the device sent none",
         true,
         {Wheel(1), kSyn},
         {HWheel(-1), kSyn}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        filter.toggle_wheels = c.swapped;
        EXPECT_EQ(Rewrite(filter, c.in), c.out);
    }
}

TEST_F(EvdevTest, OtherEventsKeepTheirPlaceAndTheRewriteEndsTheFrame)
{
    const Ev move{EV_REL, REL_X, 5};
    const Ev button{EV_KEY, BTN_LEFT, 1};
    const Ev scan{EV_MSC, MSC_SCAN, 90001};
    EXPECT_EQ(Rewrite(filter, {move, Wheel(-2), scan, button, kSyn}),
              (Stream{move, scan, button, HWheel(1), kSyn}));
}

TEST_F(EvdevTest, LargeDeltasAreClampedAndZerosWriteNothing)
{
    filter.accel_key = B_SHIFT_KEY;
    filter.speedup_factor = 0xFFFFFFFFu;
    EXPECT_EQ(Rewrite(filter, {Key(KEY_LEFTSHIFT, 1), kSyn, Wheel(-100), HWheel(INT32_MIN), kSyn}),
              (Stream{Key(KEY_LEFTSHIFT, 1), kSyn, HWheel(INT32_MIN), Wheel(INT32_MIN), kSyn}));
    filter.toggle_wheels = true;
    EXPECT_EQ(Rewrite(filter, {Key(KEY_LEFTSHIFT, 0), kSyn, HWheel(0), Wheel(1), kSyn}),
              (Stream{Key(KEY_LEFTSHIFT, 0), kSyn, HWheel(-1), kSyn}));
}

TEST_F(EvdevTest, AnUnfinishedFrameGoesOutAsItCame)
{
    EXPECT_EQ(Rewrite(filter, {Wheel(-2), kSyn, Wheel(-2)}), (Stream{HWheel(1), kSyn, Wheel(-2)}));
}

// The command, on a stream of raw records in a file.
class EvdevCommand : public ::testing::Test
{
  protected:
    CommandResult RunEvdev(const std::string& bytes)
    {
        const std::string in = dir.Write("in.events", bytes);
        const std::string settings = dir.Write("spindrel.settings", "# the defaults\n");
        return RunCommand(ShellQuoted(SPINDREL_COMMAND) + " evdev --settings " +
                          ShellQuoted(settings) + " < " + ShellQuoted(in) + " 2>" +
                          ShellQuoted(dir.Path("stderr")));
    }
    std::string StandardError() const
    {
        std::ifstream file(dir.Path("stderr"));
        return std::string(std::istreambuf_iterator<char>(file), {});
    }

    TempDir dir;
};

std::string Bytes(const Stream& stream)
{
    std::string bytes;
    long second = 1000;
    for (const Ev& e : stream) {
        const input_event event = Raw(e, second++);
        bytes.append(reinterpret_cast<const char*>(&event), sizeof event);
    }
    return bytes;
}

TEST_F(EvdevCommand, PassesOtherEventsByteForByte)
{
    const Stream in = {{EV_REL, REL_X, -7},
                       {EV_REL, REL_Y, 3},
                       kSyn,
                       {EV_KEY, BTN_RIGHT, 1},
                       {EV_MSC, MSC_SCAN, 90002},
                       kSyn,
                       Wheel(1),
                       kSyn};
    const CommandResult result = RunEvdev(Bytes(in));
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(result.out == Bytes(in)) << "the output differs from the input";
    EXPECT_EQ(StandardError(), "");
}

TEST_F(EvdevCommand, RewritesWheelFrames)
{
    const CommandResult result = RunEvdev(Bytes({Wheel(-2), kSyn}));
    EXPECT_EQ(result.status, 0);
    ASSERT_EQ(result.out.size(), 2 * sizeof(input_event));
    input_event first;
    std::memcpy(&first, result.out.data(), sizeof first);
    EXPECT_EQ((Ev{first.type, first.code, first.value}), HWheel(1));
}

TEST_F(EvdevCommand, APartialRecordAtTheEndFailsAfterTheWholeEvents)
{
    const std::string whole = Bytes({{EV_REL, REL_X, 1}, kSyn});
    const CommandResult result = RunEvdev(whole + std::string(10, '\x7f'));
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(result.out == whole);
    EXPECT_EQ(StandardError(), "spindrel: evdev: the input ends in a partial event of 10 bytes "
                               "(an event is " +
                                   std::to_string(sizeof(input_event)) + " bytes)\n");
}

TEST_F(EvdevCommand, EmptyInputEndsCleanly)
{
    const CommandResult result = RunEvdev("");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "");
}

} // namespace
