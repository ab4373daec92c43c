// The filter on an evdev stream: streams of events built here, run through
// the frame rewriter, and through the spindrel evdev and modifiers commands.
#include "addon/SettingsReading.h"
#include "addon/Spindrel.h"
#include "evdev/EvdevFrames.h"
#include "evdev/EventPump.h"
#include "harness/EventBlocks.h"
#include "harness/RunCommand.h"
#include "harness/TempDir.h"
#include "linuxsettings/LinuxDefaults.h"
#include "support/Events.h"
#include "support/FloatBits.h"

#include <InterfaceDefs.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace {

// The stream through a rewriter, handed over block events at a time.
Stream RewriteInBlocks(const Spindrel& filter, const Stream& in, size_t block,
                       std::vector<WheelFrame>* trace = nullptr)
{
    // A new rewriter for each call, so a key held or an LED lit in one stream does not carry over
    // into the next. Rewrite depends on this when it runs one stream three times.
    EvdevFrames frames(filter, {}, CopyResolution::Detected, trace);
    std::vector<input_event> events;
    // The event's index goes in as Raw's second argument. The streams are later compared as Ev
    // values, that is by type, code and value.
    for (const Ev& e : in)
        events.push_back(Raw(e, static_cast<long>(events.size())));
    Stream out;
    // Not a recursion: the first argument is the rewriter, which selects the overload from the
    // harness.
    for (const input_event& event : RewriteInBlocks(frames, events, block))
        out.push_back(Cooked(event));
    return out;
}

// The stream whole, after checking that one event a read gives the same.
Stream Rewrite(const Spindrel& filter, const Stream& in)
{
    // The whole stream is one block; the max keeps the block size at 1 or more when the stream is
    // empty.
    const Stream whole = RewriteInBlocks(filter, in, std::max<size_t>(in.size(), 1));
    // Blocks of one and of three events end inside frames, so the rewriter has to carry an
    // unfinished frame from one block to the next. With {Wheel, SYN, Wheel, SYN} read three at a
    // time, the second frame is split between its wheel event and its SYN_REPORT.
    EXPECT_EQ(RewriteInBlocks(filter, in, 1), whole) << "one event a read";
    EXPECT_EQ(RewriteInBlocks(filter, in, 3), whole) << "three events a read";
    return whole;
}

// A filter with the add-on's initial settings, second wheel at -2 and +2.
class EvdevTest : public ::testing::Test
{
  protected:
    // Built anew for each test, so the tests can write its settings directly. Within one test a
    // changed setting stays for the checks that follow.
    Spindrel filter{nullptr, nullptr};
};

// Linux wheels: REL_WHEEL +1 is a notch up, the platform's dy -1.
TEST_F(EvdevTest, TheSecondWheelScrollsSideways)
{
    // REL_WHEEL -2 is dy 2, the second wheel's step down, which goes out as a single sideways step
    // and not as two.
    EXPECT_EQ(Rewrite(filter, {Wheel(-2), kSyn}), (Stream{HWheel(1), kSyn}));
    EXPECT_EQ(Rewrite(filter, {Wheel(2), kSyn}), (Stream{HWheel(-1), kSyn}));
    // The second wheel is recognised by the exact value: 1 and -3 are ordinary notches of the
    // first wheel and stay vertical.
    EXPECT_EQ(Rewrite(filter, {Wheel(1), kSyn, Wheel(-3), kSyn}),
              (Stream{Wheel(1), kSyn, Wheel(-3), kSyn}));
}

TEST_F(EvdevTest, ScrollLockLedSwapsTheWheels)
{
    // The LED's state has to outlast its own frame. While it is lit, the second wheel's step down
    // (dy 2) becomes dy 1, REL_WHEEL -1, and the first wheel's dy -1 becomes REL_HWHEEL -1. Once
    // it is out, -2 scrolls sideways again.
    const Stream in = {Led(LED_SCROLLL, 1), kSyn, Wheel(-2), kSyn, Wheel(1), kSyn,
                       Led(LED_SCROLLL, 0), kSyn, Wheel(-2), kSyn};
    EXPECT_EQ(Rewrite(filter, in), (Stream{Led(LED_SCROLLL, 1), kSyn, Wheel(-1), kSyn, HWheel(-1),
                                           kSyn, Led(LED_SCROLLL, 0), kSyn, HWheel(1), kSyn}));
}

TEST_F(EvdevTest, AccelerationFollowsTheHeldKey)
{
    // The left Meta key stands for the platform's left Option key, as the table in the next test
    // but one also has it for the combined bit.
    filter.accel_key = B_LEFT_OPTION_KEY;
    filter.speedup_factor = 3;
    // Value 1 is a press, 2 an autorepeat and 0 a release. The repeat must leave the key held: the
    // second wheel's -2 is first reduced to one step and then multiplied, giving 3 and not 6.
    const Stream in = {Key(KEY_LEFTMETA, 1), kSyn, Wheel(1),  kSyn,
                       Key(KEY_LEFTMETA, 2), kSyn, Wheel(-2), kSyn,
                       Key(KEY_LEFTMETA, 0), kSyn, Wheel(1),  kSyn};
    EXPECT_EQ(Rewrite(filter, in),
              (Stream{Key(KEY_LEFTMETA, 1), kSyn, Wheel(3), kSyn, Key(KEY_LEFTMETA, 2), kSyn,
                      HWheel(3), kSyn, Key(KEY_LEFTMETA, 0), kSyn, Wheel(1), kSyn}));
}

TEST_F(EvdevTest, ModifierKeysSetTheirSideAndTheCombinedBit)
{
    // For each left and right pair, one key is checked against its own side's bit and the other
    // against the combined bit.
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
        // The bypass key makes the modifier state visible in the output: with the bit set, -2
        // passes unchanged; without it, -2 turns into a sideways step.
        filter.bypass_key = c.mask;
        EXPECT_EQ(Rewrite(filter, {Key(c.code, 1), kSyn, Wheel(-2), kSyn}),
                  (Stream{Key(c.code, 1), kSyn, Wheel(-2), kSyn}));
        // The counter-check: an ordinary key sets no modifier bit, so the same wheel event is
        // still converted.
        EXPECT_EQ(Rewrite(filter, {Key(KEY_A, 1), kSyn, Wheel(-2), kSyn}),
                  (Stream{Key(KEY_A, 1), kSyn, HWheel(1), kSyn}));
    }
}

TEST_F(EvdevTest, EitherShiftHoldsTheCombinedBitUntilBothAreUp)
{
    // The combined bit cannot simply be cleared when one Shift key is released; the state has to
    // know that the other is still down.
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
    // The indexes below need all 11 events. A wheel event is replaced by exactly one other here,
    // so positions in the output match those in the input.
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
    // A lock's bit comes from its LED and not from the lock key, so no key event is needed in
    // these streams.
    for (const auto& c : cases) {
        filter.bypass_key = c.bit;
        EXPECT_EQ(Rewrite(filter, {Led(c.led, 1), kSyn, Wheel(-2), kSyn}),
                  (Stream{Led(c.led, 1), kSyn, Wheel(-2), kSyn}));
    }
}

TEST_F(EvdevTest, InversionAndTheSecondWheelsPattern)
{
    // With x2_up and x2_down nonzero, the pattern needs movement on both axes; the y values stay
    // at the initial -2 and +2. Inversion applies to the outgoing vertical axis, so the second
    // wheel's sideways steps below are not negated by it.
    filter.x2_up = 1;
    filter.x2_down = -1;
    filter.invert_vertical = true;
    // (1, -2) and (-1, -2) are the second wheel turned up: one REL_HWHEEL -1
    // where the first of the frame's classic events stood.
    EXPECT_EQ(Rewrite(filter, {HWheel(1), Wheel(2), kSyn, HWheel(-1), Wheel(2), kSyn}),
              (Stream{HWheel(-1), kSyn, HWheel(-1), kSyn}));
    // (0, 2) is the first wheel now, and inverted.
    EXPECT_EQ(Rewrite(filter, {Wheel(-2), kSyn}), (Stream{Wheel(2), kSyn}));
}

// Fractions of a notch as mice of several kinds send them, each frame with
// its REL_WHEEL where the notch completes.
const Stream kSmoothScrolls[] = {
    // Eight steps of 15, the notch in the fifth frame (hid-logitech-hidpp).
    {WheelHiRes(15), kSyn, WheelHiRes(15), kSyn, WheelHiRes(15), kSyn, WheelHiRes(15), kSyn,
     WheelHiRes(15), Wheel(1), kSyn, WheelHiRes(15), kSyn, WheelHiRes(15), kSyn, WheelHiRes(15),
     kSyn},
    // Steps of 24, 40 and 16 downwards.
    {WheelHiRes(-24), kSyn, WheelHiRes(-24), kSyn, WheelHiRes(-24), Wheel(-1), kSyn},
    {WheelHiRes(-40), kSyn, WheelHiRes(-40), kSyn, WheelHiRes(-40), Wheel(-1), kSyn},
    {WheelHiRes(16), kSyn, HWheelHiRes(-16), kSyn},
    // A movement that never completes a notch.
    {WheelHiRes(60), kSyn},
    // A tilt wheel: whole notches in both resolutions.
    {HWheel(1), HWheelHiRes(120), kSyn},
};

// The linear rule, stated for the test: a code's output is its input on
// the same or the other axis, negated or multiplied.
struct LinearCase
{
    // Names the case in a failure message.
    const char* what;
    // A plain function pointer, so the lambdas in the table must not capture anything.
    void (*configure)(Spindrel&);
    // The modifiers to hold during the scroll, or 0 for none. The test presses a key for
    // B_SHIFT_KEY alone; another mask needs its own key press there.
    uint32 modifiers;
    // Called for EV_REL events only; the test copies the others unchanged.
    Ev (*image)(const Ev&); // one wheel event's image
};

// Gives the swapped event in the resolution it came in: REL_WHEEL 1 becomes REL_HWHEEL -1, and
// REL_HWHEEL 1 becomes REL_WHEEL -1. Applied twice, it gives back the original event.
Ev Swapped(const Ev& e)
{
    // (h, v) to (v, h): REL_WHEEL w is dy -w, becoming h = -w; REL_HWHEEL
    // x becomes v = x, REL_WHEEL -x.
    const bool highResolution = e.code == REL_WHEEL_HI_RES || e.code == REL_HWHEEL_HI_RES;
    const bool vertical = e.code == REL_WHEEL || e.code == REL_WHEEL_HI_RES;
    if (vertical)
        return {EV_REL, uint16_t(highResolution ? REL_HWHEEL_HI_RES : REL_HWHEEL), -e.value};
    // The same negation as above: in either direction the value crosses once between the
    // horizontal axis and the vertical one, whose sign is opposite on Linux and on the platform.
    return {EV_REL, uint16_t(highResolution ? REL_WHEEL_HI_RES : REL_WHEEL), -e.value};
}

const LinearCase kLinearCases[] = {
    {"inverted vertically", [](Spindrel& f) { f.invert_vertical = true; }, 0,
     [](const Ev& e) {
         // Both vertical codes must be negated together, or a frame's classic and high-resolution
         // events would point in opposite directions.
         const bool vertical = e.code == REL_WHEEL || e.code == REL_WHEEL_HI_RES;
         return Ev{EV_REL, e.code, vertical ? -e.value : e.value};
     }},
    {"swapped", [](Spindrel& f) { f.toggle_wheels = true; }, 0, Swapped},
    {"accelerated three times",
     [](Spindrel& f) { f.accel_key = B_SHIFT_KEY, f.speedup_factor = 3; }, B_SHIFT_KEY,
     [](const Ev& e) {
         // Fractions are multiplied like notches: 15 becomes 45 where 1 becomes 3, which keeps 120
         // high-resolution units to a notch.
         return Ev{EV_REL, e.code, 3 * e.value};
     }},
    {"swapped, then inverted vertically", // the outgoing axis is inverted
     [](Spindrel& f) { f.toggle_wheels = true, f.invert_vertical = true; }, 0,
     [](const Ev& e) {
         // The order matters. REL_WHEEL 1 swaps to REL_HWHEEL -1 and stays so, since it is no
         // longer vertical; inverting first would have given REL_HWHEEL 1.
         const Ev swapped = Swapped(e);
         const bool vertical = swapped.code == REL_WHEEL || swapped.code == REL_WHEEL_HI_RES;
         return Ev{EV_REL, swapped.code, vertical ? -swapped.value : swapped.value};
     }},
    {"swapped and inverted both ways",
     [](Spindrel& f) { f.toggle_wheels = true, f.invert_horizontal = f.invert_vertical = true; }, 0,
     [](const Ev& e) {
         // The negation of the swap and that of the inversion cancel out: REL_WHEEL 1 becomes
         // REL_HWHEEL 1.
         const Ev swapped = Swapped(e);
         return Ev{EV_REL, swapped.code, -swapped.value};
     }},
};

TEST_F(EvdevTest, EveryWheelCodeTakesTheSameLinearImageFractionsIncluded)
{
    // The linear rule holds for these scrolls because none of them has a classic event of 2 or -2,
    // which the initial settings would take for the second wheel.
    for (const LinearCase& c : kLinearCases) {
        // A separate filter for each case, so that one case's settings do not add to the next
        // one's.
        Spindrel configured(nullptr, nullptr);
        c.configure(configured);
        for (const Stream& scroll : kSmoothScrolls) {
            SCOPED_TRACE(::testing::Message() << c.what << ", " << scroll.size() << " events");
            Stream in;
            Stream expected;
            // No SYN_REPORT follows the key, so the press shares a frame with the first wheel
            // event and must already count for it.
            if (c.modifiers == B_SHIFT_KEY) {
                in.push_back(Key(KEY_LEFTSHIFT, 1));
                expected.push_back(Key(KEY_LEFTSHIFT, 1));
            }
            for (const Ev& e : scroll) {
                in.push_back(e);
                expected.push_back(e.type == EV_REL ? c.image(e) : e);
            }
            EXPECT_EQ(Rewrite(configured, in), expected);
        }
    }
}

TEST_F(EvdevTest, TheSecondWheelFiresOnWholeNotchesInBothResolutions)
{
    // A jog dial's notch: REL_WHEEL -2 with REL_WHEEL_HI_RES -240 is the
    // second wheel turned down: one step, 120 in high resolution.
    EXPECT_EQ(Rewrite(filter, {WheelHiRes(-240), Wheel(-2), kSyn}),
              (Stream{HWheelHiRes(120), HWheel(1), kSyn}));
    // Fractions before the notch are the first wheel's, as they must be.
    EXPECT_EQ(Rewrite(filter, {WheelHiRes(-120), kSyn, WheelHiRes(-120), Wheel(-2), kSyn}),
              (Stream{WheelHiRes(-120), kSyn, HWheelHiRes(120), HWheel(1), kSyn}));
    // Swapped and accelerated, the step goes to the vertical axis.
    filter.toggle_wheels = true;
    // One step up, swapped, is REL_WHEEL 1 and 120 in high resolution. Acceleration doubles both
    // at the initial speedup_factor, so the output equals the input by arithmetic, not because the
    // frame was passed through.
    filter.accel_key = B_SHIFT_KEY;
    EXPECT_EQ(Rewrite(filter, {Key(KEY_LEFTSHIFT, 1), WheelHiRes(240), Wheel(2), kSyn}),
              (Stream{Key(KEY_LEFTSHIFT, 1), WheelHiRes(240), Wheel(2), kSyn}));
}

TEST_F(EvdevTest, OtherEventsKeepTheirPlace)
{
    // Inversion replaces wheel events one for one, so each must stay in its own slot between the
    // movement, the scan code and the button.
    filter.invert_vertical = true;
    const Ev move{EV_REL, REL_X, 5};
    const Ev button{EV_KEY, BTN_LEFT, 1};
    const Ev scan{EV_MSC, MSC_SCAN, 90001};
    EXPECT_EQ(Rewrite(filter, {move, Wheel(1), scan, WheelHiRes(120), button, kSyn}),
              (Stream{move, Wheel(-1), scan, WheelHiRes(-120), button, kSyn}));
}

TEST_F(EvdevTest, LargeDeltasAreExactAndClampedTo32Bits)
{
    filter.accel_key = B_SHIFT_KEY;
    // The largest factor, 4294967295. Even INT32_MIN times this is -(2^63 - 2^31), which still
    // fits a signed 64-bit integer, so the product can be formed first and clamped afterwards.
    filter.speedup_factor = 0xFFFFFFFFu;
    EXPECT_EQ(Rewrite(filter, {Key(KEY_LEFTSHIFT, 1), kSyn, WheelHiRes(-100), HWheel(INT32_MIN),
                               HWheelHiRes(1), kSyn}),
              (Stream{Key(KEY_LEFTSHIFT, 1), kSyn, WheelHiRes(INT32_MIN), HWheel(INT32_MIN),
                      HWheelHiRes(INT32_MAX), kSyn}));
    // 16777217 has no float, but the product is exact in integers.
    filter.speedup_factor = 16777217;
    // 16777217 is 2^24 + 1; a calculation through float would give 16777216.
    EXPECT_EQ(Rewrite(filter, {Key(KEY_LEFTSHIFT, 1), kSyn, WheelHiRes(1), kSyn}),
              (Stream{Key(KEY_LEFTSHIFT, 1), kSyn, WheelHiRes(16777217), kSyn}));
}

TEST_F(EvdevTest, UnfinishedFramesGoOutAsTheyCame)
{
    filter.invert_vertical = true;
    // The last event has no SYN_REPORT to close its frame, so it comes out at the end of the
    // stream without being inverted, unlike the same event in the first frame.
    EXPECT_EQ(Rewrite(filter, {Wheel(1), kSyn, Wheel(1)}), (Stream{Wheel(-1), kSyn, Wheel(1)}));
    // A run without a SYN_REPORT is no frame once it is too long to be one.
    Stream run(kMaxFrameEvents, Wheel(1));
    // Copied before the next two events are added: the first kMaxFrameEvents events are expected
    // unchanged, and the frame that follows them is expected inverted as usual.
    Stream expected = run;
    run.insert(run.end(), {Wheel(1), kSyn});
    expected.insert(expected.end(), {Wheel(-1), kSyn});
    EXPECT_EQ(Rewrite(filter, run), expected);
}

TEST_F(EvdevTest, TheTraceGivesEachWheelFramesMessage)
{
    filter.invert_vertical = true;
    std::vector<WheelFrame> trace;
    // The eight events fit in one block of 100. The rewritten stream is not needed here, only the
    // trace it fills.
    RewriteInBlocks(
        filter,
        {Led(LED_SCROLLL, 1), kSyn, Wheel(-2), kSyn, WheelHiRes(30), kSyn, Key(KEY_A, 1), kSyn},
        100, &trace);
    // The LED's frame and the ordinary key's frame have no wheel events and leave no entry.
    // Stopping here on a wrong size protects the indexing below.
    ASSERT_EQ(trace.size(), 2u);
    // REL_WHEEL -2 comes in as dy 2, the second wheel's step. Scroll Lock sends that step to the
    // vertical axis as 1, and the inversion makes it -1.
    EXPECT_TRUE(trace[0].notches);
    EXPECT_EQ(trace[0].in.h, 0);
    EXPECT_EQ(trace[0].in.v, 2);
    EXPECT_EQ(trace[0].out.h, 0);
    EXPECT_EQ(trace[0].out.v, -1);
    EXPECT_EQ(trace[0].modifiers, uint32{B_SCROLL_LOCK});
    // A fraction of a notch, swapped then inverted: the platform's (0, -0.25)
    // becomes (-0.25, 0).
    EXPECT_FALSE(trace[1].notches);
    // 30 of 120 units is 0.25 of a notch, which a float holds exactly, so the values can be
    // compared without a tolerance.
    const WheelPair<float> in = NotchFractions(trace[1].in);
    const WheelPair<float> out = NotchFractions(trace[1].out);
    EXPECT_EQ((Deltas{in.h, in.v}), (Deltas{0, -0.25f}));
    EXPECT_EQ((Deltas{out.h, out.v}), (Deltas{-0.25f, 0}));
}

TEST(LinuxDefaults, AnOrdinaryMousePassesUntouchedPlusOrMinusTwoIncluded)
{
    // Detection of a second wheel depends on whether the settings name one of its keys. Even
    // x2_down without a value counts, while unrelated keys and comments do not.
    struct
    {
        const char* settings;
        bool detects;
    } const cases[] = {
        {"# nothing set", false},
        {"toggle_wheels no\nspeedup_factor 3", false},
        {"y2_up -2", true},
        {"x2_down\n", true},
    };
    // The 2 and -2 are what tell the cases apart: they pass when detection is off, and at least
    // one is rewritten when it is on.
    const Stream ordinary = {Wheel(2), kSyn, WheelHiRes(240), Wheel(-2), kSyn, HWheel(2), kSyn};
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings);
        const std::string path = dir.Write("spindrel.settings", c.settings);
        loaded_settings* handle = load_driver_settings_from_path(path.c_str());
        SettingsReadings readings;
        Spindrel filter(handle, &readings);
        // True when the Linux defaults took effect, which is when the settings name no
        // second-wheel key.
        EXPECT_EQ(ApplyLinuxDefaults(filter, readings), !c.detects);
        // The handle is released before the stream is rewritten, so the case counts on the
        // settings having been read by then.
        unload_driver_settings(handle);
        const Stream out = Rewrite(filter, ordinary);
        // Comparing two booleans would report just true or false, so the stream itself is added to
        // the message.
        EXPECT_EQ(out == ordinary, !c.detects) << ::testing::PrintToString(out);
    }
}

// The commands, on streams of raw records.
class EvdevCommand : public ::testing::Test
{
  protected:
    // Runs "spindrel WORDS < in"; standard error goes to StandardError().
    CommandResult Run(const std::string& words, const std::string& bytes)
    {
        const std::string in = dir.Write("in.events", bytes);
        // The redirections are outside the quoted words, so the shell acts on them. Standard error
        // goes to a file to keep the trace out of the binary records in the result's output.
        return RunCommand(ShellQuoted(SPINDREL_COMMAND) + " " + words + " < " + ShellQuoted(in) +
                          " 2>" + ShellQuoted(dir.Path("stderr")));
    }
    CommandResult RunEvdev(const std::string& bytes, const std::string& settings = "# defaults\n")
    {
        // Writes the settings file before the command starts. The default text is a comment and
        // sets nothing, so the command runs with its Linux defaults.
        return Run("evdev --settings " + ShellQuoted(dir.Write("spindrel.settings", settings)),
                   bytes);
    }
    std::string StandardError() const
    {
        // The shell truncates this file at each run, so it holds the messages of the latest one.
        std::ifstream file(dir.Path("stderr"));
        return std::string(std::istreambuf_iterator<char>(file), {});
    }

    TempDir dir;
};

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
    // Compares raw bytes, so timestamps count as well. EXPECT_TRUE with a message keeps binary
    // records out of the test log.
    EXPECT_TRUE(result.out == Bytes(in)) << "the output differs from the input";
    EXPECT_EQ(StandardError(), "");
}

TEST_F(EvdevCommand, RewritesWheelFramesAndTracesThem)
{
    const Stream in = {Led(LED_NUML, 1), kSyn, Wheel(-2), kSyn, WheelHiRes(-60), kSyn};
    // Naming y2_up and y2_down turns on the detection that the Linux defaults leave off; their
    // values equal the initial ones. A key without a value, like invert_vertical, switches its
    // setting on.
    const CommandResult result =
        Run("evdev --trace --settings " +
                ShellQuoted(dir.Write("spindrel.settings", "invert_vertical\ny2_up -2\ny2_down 2")),
            Bytes(in));
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(FromBytes(result.out),
              (Stream{Led(LED_NUML, 1), kSyn, HWheel(1), kSyn, WheelHiRes(60), kSyn}));
    // The trace has the horizontal value first and uses the platform's signs, so REL_WHEEL -2
    // reads as 0 2 and -60 in high resolution as 0 0.5. The modifiers that are on end the line.
    EXPECT_EQ(StandardError(), "0 2 -> 1 0 B_NUM_LOCK\n0 0.5 -> 0 -0.5 B_NUM_LOCK\n");
}

// Frames stamped at the times given, in ms.
std::string TimedBytes(const std::vector<std::pair<int, Stream>>& frames)
{
    std::string bytes;
    for (const auto& [ms, events] : frames) {
        for (const Ev& e : events) {
            // The time given to Raw is a placeholder, replaced just below. A frame's events all
            // get the same time.
            input_event event = Raw(e, 0);
            event.input_event_sec = ms / 1000;
            // The remainder is taken before the multiplication: 1050 ms gives 1 s and 50 * 1000 =
            // 50000 microseconds.
            event.input_event_usec = ms % 1000 * 1000;
            bytes.append(reinterpret_cast<const char*>(&event), sizeof event);
        }
    }
    return bytes;
}

TEST_F(EvdevCommand, TracesTheSpeedAndGainOfEachFrameAndTheStepsItHeld)
{
    // The setting lists points of speed and gain. Notches 50 ms apart make 20 a second, which has
    // a gain of 2; the first notch has none before it and counts as speed 0, with a gain of 1.
    const CommandResult accelerated = RunEvdev(
        TimedBytes({{0, {Wheel(-1), kSyn}}, {50, {Wheel(-1), kSyn}}, {100, {Wheel(-1), kSyn}}}),
        "wheel_acceleration 8:1 20:2\n");
    EXPECT_EQ(accelerated.status, 0);
    EXPECT_EQ(FromBytes(accelerated.out),
              (Stream{Wheel(-1), kSyn, Wheel(-2), kSyn, Wheel(-2), kSyn}));
    // 10 notches a second, halfway from a gain of 1 to one of 2: 1.5.
    const std::string halfway = dir.Write("halfway.settings", "wheel_acceleration 5:1 15:2\n");
    const CommandResult fractional =
        Run("evdev --trace --settings " + ShellQuoted(halfway),
            TimedBytes({{0, {WheelHiRes(-120), kSyn}}, {100, {WheelHiRes(-120), kSyn}}}));
    EXPECT_EQ(fractional.status, 0);
    // The input has high-resolution events alone, yet classic ones go out with them. 120 * 1.5 is
    // 180, one notch and a half, and the half cannot show in REL_WHEEL.
    EXPECT_EQ(FromBytes(fractional.out),
              (Stream{Wheel(-1), WheelHiRes(-120), kSyn, Wheel(-1), WheelHiRes(-180), kSyn}));
    EXPECT_NE(StandardError().find("(vertical at 10.0 notches a second, gain 1.5)"),
              std::string::npos)
        << StandardError();
    // The third notch turns back 20 ms after the second, within the 60 ms of wheel_debounce, so it
    // is held at first. No later event follows it in the input, and it must still be written.
    const std::string settings = dir.Write("spindrel.settings", "wheel_debounce 60\n"
                                                                "wheel_acceleration 8:1 20:2\n");
    const CommandResult traced =
        Run("evdev --trace --settings " + ShellQuoted(settings),
            TimedBytes({{0, {Wheel(-1), kSyn}}, {50, {Wheel(-1), kSyn}}, {70, {Wheel(1), kSyn}}}));
    EXPECT_EQ(traced.status, 0);
    EXPECT_EQ(FromBytes(traced.out), (Stream{Wheel(-1), kSyn, Wheel(-2), kSyn, Wheel(1), kSyn}));
    // The held notch takes two lines: one where its frame gives 0 0, and one where the step goes
    // out. Its speed is 0.0 although it came 20 ms after another notch, because that one went the
    // other way.
    EXPECT_EQ(StandardError(), "0 1 -> 0 1 (vertical at 0.0 notches a second, gain 1)\n"
                               "0 1 -> 0 2 (vertical at 20.0 notches a second, gain 2)\n"
                               "0 -1 -> 0 0; debounce: following -> holding\n"
                               "held step out: 0 0 -> 0 -1 (vertical at 0.0 notches a second, "
                               "gain 1); debounce: holding -> following\n");
}

// Under udevmon standard error is the journal: what check would warn about
// shows there before the first event, and the trace shows the values as
// they are written, clamped to 32 bits.
TEST_F(EvdevCommand, WarnsAboutItsSettingsAtStartAndTracesWhatIsWritten)
{
    const Stream in = {Key(KEY_LEFTSHIFT, 1), kSyn, Wheel(1), kSyn, Wheel(-1), kSyn};
    const std::string settings = dir.Write("spindrel.settings", "invert_vertcal yes\n"
                                                                "speedup_factor 4294967295\n"
                                                                "accel_key B_SHIFT_KEY\n");
    const CommandResult result =
        Run("evdev --trace --settings " + ShellQuoted(settings), Bytes(in));
    EXPECT_EQ(result.status, 0);
    // The misspelt key has no effect, so the directions are kept and 1 * 4294967295 is clamped to
    // INT32_MAX.
    EXPECT_EQ(FromBytes(result.out), (Stream{Key(KEY_LEFTSHIFT, 1), kSyn, Wheel(INT32_MAX), kSyn,
                                             Wheel(INT32_MIN), kSyn}));
    // Turning REL_WHEEL into dy negates it, so INT32_MIN is shown as 2147483648, one more than a
    // signed 32-bit integer can hold.
    EXPECT_EQ(StandardError(),
              settings + ":1:1: warning: unknown key \"invert_vertcal\" is ignored; did you mean "
                         "invert_vertical?\n"
                         "invert_vertcal yes\n"
                         "^\n"
                         "0 -1 -> 0 -2147483647 B_SHIFT_KEY B_LEFT_SHIFT_KEY\n"
                         "0 1 -> 0 2147483648 B_SHIFT_KEY B_LEFT_SHIFT_KEY\n");
}

TEST_F(EvdevCommand, WithTheDefaultsPlusOrMinusTwoIsTheFirstWheel)
{
    // The same events scroll sideways in the EvdevTest fixture, whose filter has not been through
    // the Linux defaults.
    const Stream in = {Wheel(-2), kSyn, Wheel(2), kSyn};
    const CommandResult result = RunEvdev(Bytes(in));
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(FromBytes(result.out), in);
}

TEST_F(EvdevCommand, AnUnusableSettingsFileIsReportedAndTheFilterRunsOn)
{
    const Stream in = {Wheel(1), kSyn};
    const CommandResult result = RunEvdev(Bytes(in), "invert_vertical yes\n}\n");
    // The exit status reports the bad file even though the whole stream was filtered.
    EXPECT_EQ(result.status, 1);
    // One error discards the whole file, including the valid first line.
    EXPECT_EQ(FromBytes(result.out), in); // the built-in settings: nothing inverted
    EXPECT_NE(StandardError().find("spindrel.settings:2:1: error: \"}\" closes no block"),
              std::string::npos)
        << StandardError();
}

TEST_F(EvdevCommand, APartialRecordAtTheEndFailsAfterTheWholeEvents)
{
    // The last whole event has no SYN_REPORT after it, so this also checks that an unfinished
    // frame is written before the command fails.
    const std::string whole = Bytes({{EV_REL, REL_X, 1}, kSyn, Wheel(1)});
    const CommandResult result = RunEvdev(whole + std::string(10, '\x7f'));
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(result.out == whole);
    // The record size is taken from sizeof because input_event differs in size between 32-bit and
    // 64-bit systems.
    EXPECT_EQ(StandardError(), "spindrel: evdev: the input ends in a partial event of 10 bytes "
                               "(an event is " +
                                   std::to_string(sizeof(input_event)) + " bytes)\n");
}

TEST_F(EvdevCommand, EmptyInputEndsCleanly)
{
    // Zero bytes left over is a normal end of input, not a partial event.
    const CommandResult result = RunEvdev("");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "");
}

TEST_F(EvdevCommand, ModifiersPassesOnlyModifierKeysAndLockLeds)
{
    // What must be dropped is mixed in: a scan code, an ordinary key, an LED that is no lock, and
    // the SYN_REPORTs. The right Meta key comes as an autorepeat, which must pass like a press or
    // a release.
    const Stream in = {{EV_MSC, MSC_SCAN, 458977},
                       Key(KEY_LEFTSHIFT, 1),
                       kSyn,
                       Key(KEY_A, 1),
                       kSyn,
                       Key(KEY_A, 0),
                       Led(LED_CAPSL, 1),
                       Led(LED_KANA, 1),
                       kSyn,
                       Key(KEY_RIGHTMETA, 2),
                       kSyn,
                       Key(KEY_LEFTSHIFT, 0),
                       kSyn};
    const CommandResult result = Run("modifiers", Bytes(in));
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(FromBytes(result.out), (Stream{Key(KEY_LEFTSHIFT, 1), Led(LED_CAPSL, 1),
                                             Key(KEY_RIGHTMETA, 2), Key(KEY_LEFTSHIFT, 0)}));
    EXPECT_EQ(StandardError(), "");
}

} // namespace
