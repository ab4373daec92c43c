// The Linux host's wheel speed: how a speed reads, and what the frame path
// makes of a wheel's frames at each speed, for the wheels people have.
#include "evdev/EvdevFrames.h"
#include "harness/EventBlocks.h"
#include "linuxsettings/WheelSpeed.h"
#include "support/Events.h"
#include "support/FirstWheelOnly.h"

#include <InterfaceDefs.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// The same speed on both axes, to a copy with high resolution.
WheelShape AtSpeed(const WheelSpeed& speed)
{
    WheelShape shape;
    shape.horizontal = shape.vertical = speed;
    return shape;
}

TEST(WheelSpeedText, ReadsExactFractionsInLowestTermsAndNothingElse)
{
    const struct
    {
        const char* text;
        SpeedFault fault;
        WheelSpeed speed;
    } cases[] = {
        {"0.35", SpeedFault::None, {7, 20}},
        {"7/20", SpeedFault::None, {7, 20}},
        {"14/40", SpeedFault::None, {7, 20}},
        {"1.5", SpeedFault::None, {3, 2}},
        {"2", SpeedFault::None, {2, 1}},
        {"2.0000", SpeedFault::None, {2, 1}},
        {"0002", SpeedFault::None, {2, 1}},
        {"1/64", SpeedFault::None, {1, 64}},
        {"0.0157", SpeedFault::None, {157, 10000}},
        {"64", SpeedFault::None, {64, 1}},
        {"640000/10000", SpeedFault::None, {64, 1}},
        {"00000000000000000000003", SpeedFault::None, {3, 1}},
        {"0.015625", SpeedFault::TooManyPlaces, {}},
        {"0.0156", SpeedFault::OutOfRange, {}},
        {"1/65", SpeedFault::OutOfRange, {}},
        {"65", SpeedFault::OutOfRange, {}},
        {"64.0001", SpeedFault::OutOfRange, {}},
        {"0", SpeedFault::OutOfRange, {}},
        {"99999999999999999999", SpeedFault::OutOfRange, {}},
        {"3/0", SpeedFault::ZeroDenominator, {}},
        {"1/10001", SpeedFault::DenominatorTooLarge, {}},
        {"1/99999999999999999999", SpeedFault::DenominatorTooLarge, {}},
        {"", SpeedFault::NotANumber, {}},
        {"-1", SpeedFault::NotANumber, {}},
        {"+1", SpeedFault::NotANumber, {}},
        {"1e1", SpeedFault::NotANumber, {}},
        {".5", SpeedFault::NotANumber, {}},
        {"1.", SpeedFault::NotANumber, {}},
        {"1/", SpeedFault::NotANumber, {}},
        {"1/2/3", SpeedFault::NotANumber, {}},
        {"0.5/2", SpeedFault::NotANumber, {}},
        {" 2", SpeedFault::NotANumber, {}},
        {"2x", SpeedFault::NotANumber, {}},
        {"\xd9\xa3", SpeedFault::NotANumber, {}}, // an Arabic-Indic three
    };
    for (const auto& c : cases) {
        WheelSpeed speed{99, 98};
        EXPECT_EQ(ReadWheelSpeed(c.text, &speed), c.fault) << c.text;
        const WheelSpeed expected = c.fault == SpeedFault::None ? c.speed : WheelSpeed{99, 98};
        EXPECT_EQ(speed, expected) << c.text << " reads as " << speed.p << "/" << speed.q;
    }
}

TEST(WheelSpeedText, ShowsTheFractionAndItsDecimalWhenExact)
{
    EXPECT_EQ(WheelSpeedText({7, 20}), "7/20 (0.35)");
    EXPECT_EQ(WheelSpeedText({3, 2}), "3/2 (1.5)");
    EXPECT_EQ(WheelSpeedText({1, 16}), "1/16 (0.0625)");
    EXPECT_EQ(WheelSpeedText({1, 3}), "1/3");
    EXPECT_EQ(WheelSpeedText({1, 64}), "1/64");
    EXPECT_EQ(WheelSpeedText({2, 1}), "2");
}

// The modifiers a test holds, answered as the kernel answers: only the
// bits asked for.
struct HeldModifiers final : ModifierSource
{
    uint32 state = 0;
    uint32 State(uint32 wanted) override { return state & wanted; }
};

const uint32 kAccelKey = B_SHIFT_KEY | B_LEFT_SHIFT_KEY;

// A wheel frame as the kernel makes one from a report of a wheel of
// multiplier steps: the high-resolution step and the notches it completes.
struct KernelWheel
{
    int64 pending = 0;

    Stream Frame(int32 step)
    {
        pending += step;
        const int32 notches = static_cast<int32>(pending / 120);
        pending -= notches * 120;
        Stream frame;
        if (notches != 0)
            frame.push_back(Wheel(notches));
        frame.push_back(WheelHiRes(step));
        frame.push_back(kSyn);
        return frame;
    }
};

struct Spin
{
    const char* name;
    std::vector<int32> steps; // REL_WHEEL_HI_RES of each frame, in order
};

std::vector<int32> Repeat(std::vector<int32> pattern, int times)
{
    std::vector<int32> steps;
    for (int i = 0; i < times; i++)
        steps.insert(steps.end(), pattern.begin(), pattern.end());
    return steps;
}

std::vector<int32> Joined(std::vector<int32> a, const std::vector<int32>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Enough of each that libinput would see it too: a few notches.
const Spin kSpins[] = {
    {"classic notches of 120", Repeat({120}, 6)},
    {"8 steps of 15 a notch", Repeat({15}, 8 * 5)},
    {"12 steps of 10 a notch", Repeat({10}, 12 * 3)},
    {"uneven detents of 24+48+48", Repeat({24, 48, 48}, 5)},
    {"a reversal after half a notch", Joined(Repeat({15}, 4), Repeat({-15}, 8 * 3))},
    {"one step back inside a notch", Joined(Joined(Repeat({15}, 5), {-15}), Repeat({15}, 8 * 3))},
    {"notches down and up", Joined(Repeat({-120}, 3), Repeat({120}, 2))},
};

struct Rule
{
    const char* name;
    bool accelerate, swap, invert;
};

const Rule kRules[] = {
    {"plain", false, false, false},  {"accelerated", true, false, false},
    {"swapped", false, true, false}, {"inverted", false, false, true},
    {"all three", true, true, true},
};

const WheelSpeed kSpeeds[] = {{1, 2}, {7, 20}, {3, 2}, {2, 1}, {1, 64}, {64, 1}};

// One output frame's wheel, per axis (horizontal, vertical), in the
// platform's direction: positive scrolls right and down.
struct AxisOut
{
    int64 fine = 0, notches = 0;
    bool hasFine = false, hasNotches = false;
};

struct Case
{
    Spin spin;
    Rule rule;
    WheelSpeed speed;
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.spin.name << ", " << c.rule.name << ", at " << WheelSpeedText(c.speed);
}

std::string NameOf(const ::testing::TestParamInfo<Case>& info)
{
    std::string name = std::string(info.param.spin.name) + "_" + info.param.rule.name + "_" +
                       std::to_string(info.param.speed.p) + "_" +
                       std::to_string(info.param.speed.q);
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    }
    return name;
}

class SpeedTable : public ::testing::TestWithParam<Case>
{
  protected:
    void SetUp() override
    {
        MatchFirstWheelOnly(filter);
        filter.accel_key = B_SHIFT_KEY;
        filter.speedup_factor = 3;
        filter.toggle_wheels = GetParam().rule.swap;
        filter.invert_horizontal = filter.invert_vertical = GetParam().rule.invert;
        held.state = GetParam().rule.accelerate ? kAccelKey : 0;
    }

    Spindrel filter{nullptr, nullptr};
    HeldModifiers held;
};

// What goes out per frame, each frame checked: no wheel event of 0, no
// frame of a SYN_REPORT alone, no notch without a high-resolution event of
// its axis where the copy has them.
std::vector<std::vector<AxisOut>> Frames(const CollectedFrames& collected, bool copyHasFine)
{
    std::vector<std::vector<AxisOut>> frames;
    for (size_t f = 0; f < collected.starts.size(); f++) {
        const size_t end =
            f + 1 < collected.starts.size() ? collected.starts[f + 1] : collected.out.size();
        std::vector<AxisOut> axes(2);
        size_t events = 0;
        for (size_t i = collected.starts[f]; i < end; i++) {
            const input_event& event = collected.out[i];
            if (event.type == EV_SYN)
                continue;
            events++;
            if (!IsWheelEvent(event))
                continue;
            EXPECT_NE(event.value, 0) << "a wheel event of 0 in frame " << f;
            const bool vertical = event.code == REL_WHEEL || event.code == REL_WHEEL_HI_RES;
            const int64 value = vertical ? -int64{event.value} : event.value;
            AxisOut& axis = axes[vertical];
            if (event.code == REL_WHEEL_HI_RES || event.code == REL_HWHEEL_HI_RES) {
                axis.fine += value;
                axis.hasFine = true;
            } else {
                axis.notches += value;
                axis.hasNotches = true;
            }
        }
        EXPECT_GT(events, 0u) << "frame " << f << " is a SYN_REPORT alone";
        for (const bool vertical : {false, true}) {
            if (copyHasFine) {
                EXPECT_TRUE(axes[vertical].hasFine || !axes[vertical].hasNotches)
                    << "a notch alone in frame " << f;
            } else {
                EXPECT_FALSE(axes[vertical].hasFine) << "a high-resolution event in frame " << f;
            }
        }
        frames.push_back(axes);
    }
    return frames;
}

// The total a scaled axis must give: each run one way scaled exactly, the
// remainder lost at each reversal.
int64 ScaledTotal(const std::vector<int64>& units, const WheelSpeed& speed)
{
    int64 total = 0, run = 0;
    for (const int64 u : units) {
        if (run != 0 && (u > 0) != (run > 0)) {
            total += run * speed.p / speed.q;
            run = 0;
        }
        run += u;
    }
    return total + run * speed.p / speed.q;
}

TEST_P(SpeedTable, TheFormulaHoldsAndNotchesFollowTheHighResolution)
{
    const Case& c = GetParam();
    KernelWheel wheel;
    std::vector<input_event> in;
    // The units each frame brings to the axis they go out on, as the rule
    // moves them: the vertical wheel, or the horizontal when swapped.
    std::vector<int64> units;
    int64 sourceNotches = 0;
    for (const int32 step : c.spin.steps) {
        for (const Ev& e : wheel.Frame(step)) {
            in.push_back(Raw(e, static_cast<long>(in.size())));
            if (e.code == REL_WHEEL && e.type == EV_REL)
                sourceNotches += -e.value;
        }
        const int64 moved = int64{-step} * (c.rule.accelerate ? 3 : 1) * (c.rule.invert ? -1 : 1);
        units.push_back(moved);
    }
    if (c.rule.invert)
        sourceNotches = -sourceNotches;
    if (c.rule.accelerate)
        sourceNotches *= 3;
    const bool outVertical = !c.rule.swap;

    EvdevFrames frames(filter, AtSpeed(c.speed), CopyResolution::Both, nullptr, &held);
    CollectedFrames collected;
    for (input_event event : in)
        frames.Take(&event, 1, 0, collected);
    frames.Finish(collected);

    int64 fine = 0, notches = 0;
    for (const std::vector<AxisOut>& frame : Frames(collected, true)) {
        EXPECT_FALSE(frame[!outVertical].hasFine || frame[!outVertical].hasNotches)
            << "the other axis moved";
        fine += frame[outVertical].fine;
        notches += frame[outVertical].notches;
        if (!c.speed.IsWhole()) {
            EXPECT_LT(std::abs(notches * 120 - fine), 120)
                << "notches " << notches << " and high resolution " << fine << " apart";
        } else {
            // Multiplied in place: the notches stay on the wheel's detents,
            // as far from its high resolution as the wheel's own are, times
            // the factor.
            const int64 factor = int64{c.speed.p} * (c.rule.accelerate ? 3 : 1);
            EXPECT_LT(std::abs(notches * 120 - fine), 120 * factor);
        }
    }
    if (c.speed.IsWhole()) {
        int64 sum = 0;
        for (const int64 u : units)
            sum += u;
        EXPECT_EQ(fine, sum * c.speed.p);
        EXPECT_EQ(notches, sourceNotches * c.speed.p);
    } else {
        EXPECT_EQ(fine, ScaledTotal(units, c.speed));
    }
}

std::vector<Case> AllCases()
{
    std::vector<Case> cases;
    for (const Spin& spin : kSpins)
        for (const Rule& rule : kRules)
            for (const WheelSpeed& speed : kSpeeds)
                cases.push_back({spin, rule, speed});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Wheels, SpeedTable, ::testing::ValuesIn(AllCases()), NameOf);

// The frames of a test, to feed and read back whole.
Stream Through(EvdevFrames& frames, const Stream& in)
{
    std::vector<input_event> events;
    for (const Ev& e : in)
        events.push_back(Raw(e, static_cast<long>(events.size())));
    Stream out;
    for (const input_event& event : RewriteInBlocks(frames, events, 1))
        out.push_back(Cooked(event));
    return out;
}

class SpeedPath : public ::testing::Test
{
  protected:
    SpeedPath() { MatchFirstWheelOnly(filter); }
    Spindrel filter{nullptr, nullptr};
};

TEST_F(SpeedPath, AClassicWheelAtHalfGetsEveryOtherNotchAndNoHighResolution)
{
    EvdevFrames frames(filter, AtSpeed({1, 2}), CopyResolution::None);
    EXPECT_EQ(Through(frames, {Wheel(1), kSyn, Wheel(1), kSyn, Wheel(1), kSyn, Wheel(1), kSyn}),
              (Stream{Wheel(1), kSyn, Wheel(1), kSyn}));
}

TEST_F(SpeedPath, WithoutHighResolutionTheCopyGetsNotchesMadeAsTheKernelMakesThem)
{
    // high_resolution_wheel no on a mouse of 8 steps a notch, at the speed
    // of 1: its own notches give way to those of its high resolution.
    EvdevFrames frames(filter, {}, CopyResolution::None);
    Stream in;
    for (int i = 0; i < 8; i++) {
        if (i == 7)
            in.push_back(Wheel(1));
        in.push_back(WheelHiRes(15));
        in.push_back(i == 3 ? Ev{EV_REL, REL_X, 2} : kSyn);
        if (i == 3)
            in.push_back(kSyn);
    }
    EXPECT_EQ(Through(frames, in), (Stream{{EV_REL, REL_X, 2}, kSyn, Wheel(1), kSyn}));
}

TEST_F(SpeedPath, ANotchWithoutItsHighResolutionGetsOneWhereTheCopyHasThem)
{
    // A tilt wheel without high resolution, on a mouse whose copy has it,
    // at the speed of 1 and scaled.
    EvdevFrames plain(filter, {}, CopyResolution::Both);
    EXPECT_EQ(Through(plain, {HWheel(1), kSyn, HWheel(-2), {EV_REL, REL_X, 1}, kSyn}),
              (Stream{HWheel(1),
                      HWheelHiRes(120),
                      kSyn,
                      HWheel(-2),
                      {EV_REL, REL_X, 1},
                      HWheelHiRes(-240),
                      kSyn}));
    // Doubled, a frame a notch.
    EvdevFrames doubled(filter, AtSpeed({2, 1}), CopyResolution::Both);
    EXPECT_EQ(Through(doubled, {HWheel(1), kSyn}),
              (Stream{HWheel(1), HWheelHiRes(120), kSyn, HWheel(1), HWheelHiRes(120), kSyn}));
    // spindrel evdev: only once the stream has shown the axis has them.
    EvdevFrames detected(filter, {}, CopyResolution::Detected);
    EXPECT_EQ(Through(detected, {HWheel(1), kSyn, HWheelHiRes(60), kSyn, HWheel(1), kSyn}),
              (Stream{HWheel(1), kSyn, HWheelHiRes(60), kSyn, HWheel(1), HWheelHiRes(120), kSyn}));
}

// spindrel evdev swapping the wheels at 7/20: the horizontal axis that goes
// out is fed by the vertical one's high resolution, so it has high
// resolution too: every frame's share goes out, and each notch with its
// high-resolution event.
TEST_F(SpeedPath, UnderTheSwapAnAxisHasHighResolutionFromTheWheelThatFeedsIt)
{
    filter.toggle_wheels = true;
    EvdevFrames frames(filter, AtSpeed({7, 20}), CopyResolution::Detected);
    Stream in;
    for (int step = 1; step <= 32; step++) {
        in.push_back(WheelHiRes(15));
        if (step % 8 == 0)
            in.push_back(Wheel(1));
        in.push_back(kSyn);
    }
    const Stream out = Through(frames, in);
    int framesOut = 0, fine = 0, notches = 0;
    bool frameFine = false, frameNotch = false;
    for (const Ev& e : out) {
        EXPECT_FALSE(e.type == EV_REL && (e.code == REL_WHEEL || e.code == REL_WHEEL_HI_RES))
            << "the vertical axis moved";
        if (e.type == EV_REL && e.code == REL_HWHEEL_HI_RES) {
            fine += e.value;
            frameFine = true;
        }
        if (e.type == EV_REL && e.code == REL_HWHEEL) {
            notches += e.value;
            frameNotch = true;
        }
        if (e.type == EV_SYN) {
            EXPECT_TRUE(frameFine) << "frame " << framesOut << " without its high resolution";
            EXPECT_FALSE(frameNotch && !frameFine) << "a lone notch in frame " << framesOut;
            framesOut++;
            frameFine = frameNotch = false;
        }
    }
    EXPECT_EQ(framesOut, 32);
    EXPECT_EQ(fine, -168) << "-480 at 7/20, exactly";
    EXPECT_EQ(notches, -1);
}

// Each axis at its own speed: whole speeds multiply in place, and with a
// fraction on either axis both are scaled, each by its own; a notch up on
// each, with its high resolution.
TEST_F(SpeedPath, EachAxisGoesAtItsOwnSpeed)
{
    struct Totals
    {
        int32 hNotches = 0, hFine = 0, vNotches = 0, vFine = 0;
        bool operator==(const Totals& o) const
        {
            return hNotches == o.hNotches && hFine == o.hFine && vNotches == o.vNotches &&
                   vFine == o.vFine;
        }
    };
    const struct
    {
        WheelSpeed horizontal, vertical;
        Totals out;
    } cases[] = {
        {{3, 1}, {2, 1}, {3, 360, 2, 240}},
        {{1, 2}, {3, 1}, {0, 60, 3, 360}},
        {{3, 1}, {7, 20}, {3, 360, 0, 42}},
        {{1, 3}, {1, 2}, {0, 40, 0, 60}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(WheelSpeedText(c.horizontal) + " and " + WheelSpeedText(c.vertical));
        WheelShape shape;
        shape.horizontal = c.horizontal;
        shape.vertical = c.vertical;
        EvdevFrames frames(filter, shape, CopyResolution::Both);
        Totals got;
        for (const Ev& e :
             Through(frames, {HWheel(1), HWheelHiRes(120), Wheel(1), WheelHiRes(120), kSyn})) {
            if (e.type != EV_REL)
                continue;
            (e.code == REL_HWHEEL          ? got.hNotches
             : e.code == REL_HWHEEL_HI_RES ? got.hFine
             : e.code == REL_WHEEL         ? got.vNotches
                                           : got.vFine) += e.value;
        }
        EXPECT_TRUE(got == c.out) << got.hNotches << " " << got.hFine << " " << got.vNotches << " "
                                  << got.vFine;
    }
}

// On a copy of the daemon's, each notch the factor made goes out in a frame
// of its own, with its share of the high resolution, the frame's other
// events in the first; a frame the factor did not multiply, and spindrel
// evdev's stream, go out as they came.
TEST_F(SpeedPath, OnACopyEachNotchTheFactorMadeHasAFrameOfItsOwn)
{
    const Ev kMove{EV_REL, REL_X, 5};
    const struct
    {
        const char* what;
        WheelSpeed speed;
        CopyResolution copy;
        Stream in, out;
    } cases[] = {
        {"a classic notch at 2",
         {2, 1},
         CopyResolution::Both,
         {Wheel(1), kSyn},
         {Wheel(1), WheelHiRes(120), kSyn, Wheel(1), WheelHiRes(120), kSyn}},
        {"a notch at 3, with a move",
         {3, 1},
         CopyResolution::Both,
         {WheelHiRes(120), Wheel(1), kMove, kSyn},
         {WheelHiRes(120), Wheel(1), kMove, kSyn, Wheel(1), WheelHiRes(120), kSyn, Wheel(1),
          WheelHiRes(120), kSyn}},
        {"the mouse's own two notches at 1",
         {1, 1},
         CopyResolution::Both,
         {Wheel(2), kSyn},
         {Wheel(2), WheelHiRes(240), kSyn}},
        {"at 3/2: the second notch completes two",
         {3, 2},
         CopyResolution::None,
         {Wheel(-1), kSyn, Wheel(-1), kSyn},
         {Wheel(-1), kSyn, Wheel(-1), kSyn, Wheel(-1), kSyn}},
        {"spindrel evdev's stream, a frame out for each in",
         {2, 1},
         CopyResolution::Detected,
         {Wheel(1), kSyn},
         {Wheel(2), kSyn}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EvdevFrames frames(filter, AtSpeed(c.speed), c.copy);
        EXPECT_EQ(Through(frames, c.in), c.out);
    }
}

TEST_F(SpeedPath, AFrameLeftWithNothingDoesNotGoOutAndItsOtherEventsDo)
{
    EvdevFrames frames(filter, AtSpeed({1, 64}), CopyResolution::Both);
    EXPECT_EQ(Through(frames, {WheelHiRes(15), kSyn, WheelHiRes(15), {EV_KEY, BTN_LEFT, 1}, kSyn}),
              (Stream{{EV_KEY, BTN_LEFT, 1}, kSyn}));
}

TEST_F(SpeedPath, TheRemainderRestartsWhenTheFactorChangesAndWhileBypassed)
{
    filter.accel_key = B_SHIFT_KEY;
    filter.speedup_factor = 2;
    filter.bypass_key = B_CONTROL_KEY;
    HeldModifiers held;
    // At 1/2, +15 goes out as 7 with 1/2 left over; the next +15 makes 8.
    EvdevFrames frames(filter, AtSpeed({1, 2}), CopyResolution::Both, nullptr, &held);
    const Stream step{WheelHiRes(15), kSyn};
    EXPECT_EQ(Through(frames, step), (Stream{WheelHiRes(7), kSyn}));
    EXPECT_EQ(Through(frames, step), (Stream{WheelHiRes(8), kSyn}));
    EXPECT_EQ(Through(frames, step), (Stream{WheelHiRes(7), kSyn}));
    held.state = kAccelKey; // the factor is 2/2 now: the half is gone
    EXPECT_EQ(Through(frames, step), (Stream{WheelHiRes(15), kSyn}));
    held.state = 0;
    EXPECT_EQ(Through(frames, step), (Stream{WheelHiRes(7), kSyn}));
    held.state = B_CONTROL_KEY | B_LEFT_CONTROL_KEY;
    EXPECT_EQ(Through(frames, step), step) << "bypassed: untouched";
    held.state = 0;
    EXPECT_EQ(Through(frames, step), (Stream{WheelHiRes(7), kSyn})) << "the half is gone";
}

TEST_F(SpeedPath, ARebindStartsTheNotchesAgain)
{
    EvdevFrames frames(filter, AtSpeed({1, 2}), CopyResolution::Both);
    EXPECT_EQ(Through(frames, {WheelHiRes(200), kSyn}), (Stream{WheelHiRes(100), kSyn}));
    frames.Rebind(filter, AtSpeed({1, 2}), CopyResolution::Both);
    EXPECT_EQ(Through(frames, {WheelHiRes(200), kSyn}), (Stream{WheelHiRes(100), kSyn}))
        << "the 100 before the reload makes no notch with this one";
    EXPECT_EQ(Through(frames, {WheelHiRes(40), kSyn}), (Stream{Wheel(1), WheelHiRes(20), kSyn}));
}

TEST_F(SpeedPath, OutputIsClampedTo32BitsAndCountedAsWritten)
{
    EvdevFrames frames(filter, AtSpeed({64, 1}), CopyResolution::Both);
    EXPECT_EQ(Through(frames, {WheelHiRes(INT32_MIN), kSyn}),
              (Stream{WheelHiRes(INT32_MIN), kSyn}));
    EvdevFrames scaled(filter, AtSpeed({63, 2}), CopyResolution::Both);
    // 2^31-1 written, and 17895697 notches of it, 7 left over; then the
    // reversal: 3780 back, and the 7 and 3773 make 31 notches.
    EXPECT_EQ(Through(scaled, {WheelHiRes(INT32_MAX), kSyn, WheelHiRes(-120), kSyn}),
              (Stream{Wheel(17895697), WheelHiRes(INT32_MAX), kSyn, Wheel(-31), WheelHiRes(-3780),
                      kSyn}));
}

} // namespace
