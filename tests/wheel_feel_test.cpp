// The Linux host's feel of a wheel: how a curve and a debounce window read,
// how fast a wheel is measured to spin from its frames' stamps, and what the
// frame path makes of timed frames with acceleration and debounce on, for a
// classic wheel and one of 8 steps a notch.
#include "evdev/EvdevFrames.h"
#include "evdev/WheelPace.h"
#include "harness/EventBlocks.h"
#include "linuxsettings/DebounceWindow.h"
#include "linuxsettings/WheelCurve.h"
#include "support/Events.h"
#include "support/FirstWheelOnly.h"

#include <InterfaceDefs.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

// A bad value is recorded with EXPECT, which does not stop the test, so the curve is returned
// either way and the caller goes on with it. Values are written speed:gain, as in "8:1".
WheelCurve Curve(std::vector<const char*> values)
{
    WheelCurve curve;
    EXPECT_EQ(ReadWheelCurve(values.data(), static_cast<int>(values.size()), &curve).kind,
              CurveFault::None);
    return curve;
}

TEST(WheelCurve, ReadsOnOffOrPointsInIncreasingSpeed)
{
    const struct
    {
        std::vector<const char*> values;
        CurveFault::Kind fault;
        int index;
        const char* curve; // as read back
    } cases[] = {
        {{"off"}, CurveFault::None, 0, "off"},
        {{"on"}, CurveFault::None, 0, "8:1 20:2 40:4 64:6"},
        {{"8:1", "20:2", "60:6"}, CurveFault::None, 0, "8:1 20:2 60:6"},
        {{"0:0.5", "6.5:7/20"}, CurveFault::None, 0, "0:0.5 6.5:0.35"},
        {{"5:1/3"}, CurveFault::None, 0, "5:1/3"},
        {{}, CurveFault::NoValue, 0, "off"},
        {{"8:1", "8:2"}, CurveFault::NotAbove, 1, "off"},
        {{"8:1", "7.9:2"}, CurveFault::NotAbove, 1, "off"},
        {{"8", "1"}, CurveFault::NotAPoint, 0, "off"},
        {{"8:1:2"}, CurveFault::NotAPoint, 0, "off"},
        {{"8:1", "x:2"}, CurveFault::BadSpeed, 1, "off"},
        {{"8/3:1"}, CurveFault::BadSpeed, 0, "off"},
        {{"1001:1"}, CurveFault::BadSpeed, 0, "off"},
        {{"8:65"}, CurveFault::BadGain, 0, "off"},
        {{"8:1/65"}, CurveFault::BadGain, 0, "off"},
        {{"8:-1"}, CurveFault::BadGain, 0, "off"},
        {{"8:1", "on"}, CurveFault::WordWithPoints, 1, "off"},
        {{"1:1", "2:1", "3:1", "4:1", "5:1", "6:1", "7:1", "8:1", "9:1", "10:1", "11:1", "12:1",
          "13:1", "14:1", "15:1", "16:2"},
         CurveFault::None,
         0,
         "1:1 2:1 3:1 4:1 5:1 6:1 7:1 8:1 9:1 10:1 11:1 12:1 13:1 14:1 15:1 16:2"},
        {{"1:1", "2:1", "3:1", "4:1", "5:1", "6:1", "7:1", "8:1", "9:1", "10:1", "11:1", "12:1",
          "13:1", "14:1", "15:1", "16:1", "17:1"},
         CurveFault::TooManyPoints,
         16,
         "off"},
    };
    for (const auto& c : cases) {
        WheelCurve curve = BuiltInCurve();
        const CurveFault fault =
            ReadWheelCurve(c.values.data(), static_cast<int>(c.values.size()), &curve);
        const std::string what = c.values.empty() ? "(none)" : c.values[0];
        EXPECT_EQ(fault.kind, c.fault) << what;
        EXPECT_EQ(fault.index, c.index) << what;
        EXPECT_EQ(WheelCurveText(curve), c.curve) << what;
    }
}

TEST(WheelCurve, TheGainIsLinearBetweenPointsFlatBeyondThemAndIn256ths)
{
    // Gains are counted in 256ths, so 256 is a gain of 1. A speed of 14 lies halfway from 8 to 20,
    // so its gain is halfway from 1 to 2: 1.5, or 384. A speed of 40 lies halfway from 20 to 60
    // and gives 4, or 1024.
    const WheelCurve curve = Curve({"8:1", "20:2", "60:6"});
    const struct
    {
        double speed;
        uint32 gain;
    } cases[] = {
        {0, 256},   {6.7, 256}, {8, 256},     {14, 384},   {20, 512},
        {40, 1024}, {60, 1536}, {1000, 1536}, {8.01, 256}, // 1.000833: 256.21, to the nearest
    };
    for (const auto& c : cases)
        EXPECT_EQ(curve.GainAt(c.speed), c.gain) << c.speed;
    // A curve of one point is flat everywhere. 256 / 3 is 85.33, which rounds to 85.
    EXPECT_EQ(Curve({"1:1/3"}).GainAt(5), 85u) << "1/3 of 256, to the nearest";
    // The smallest and largest gains, each read from outside the points: 256 / 64 is 4 below the
    // first, and 64 x 256 is 16384 above the last.
    EXPECT_EQ(Curve({"1:1/64", "2:64"}).GainAt(0), 4u);
    EXPECT_EQ(Curve({"1:1/64", "2:64"}).GainAt(3), 16384u);
}

TEST(WheelDebounce, AWindowIsWholeMillisecondsWithinItsBoundsOrOff)
{
    const struct
    {
        // The bounds are 1 to 200, both included. Text that is a whole number outside them is told
        // apart from text that is no whole number, and a minus sign makes it the latter.
        const char* text;
        WindowFault fault;
        uint32 ms;
    } cases[] = {
        {"60", WindowFault::None, 60},
        {"1", WindowFault::None, 1},
        {"200", WindowFault::None, 200},
        {"off", WindowFault::None, 0},
        {"0", WindowFault::OutOfRange, 0},
        {"201", WindowFault::OutOfRange, 0},
        {"99999999999999", WindowFault::OutOfRange, 0},
        {"60ms", WindowFault::NotANumber, 0},
        {"6.5", WindowFault::NotANumber, 0},
        {"", WindowFault::NotANumber, 0},
        {"-5", WindowFault::NotANumber, 0},
    };
    for (const auto& c : cases) {
        // Starts at a value no case expects, so a read that leaves the window unwritten fails. A
        // fault and "off" both give 0, and the returned fault is what tells them apart.
        uint32 ms = 99;
        EXPECT_EQ(ReadDebounceWindow(c.text, &ms), c.fault) << c.text;
        EXPECT_EQ(ms, c.ms) << c.text;
    }
}

TEST(WheelPace, TheSpeedIsTheUnitsAfterTheFirstOverTheCappedGaps)
{
    const struct
    {
        const char* what;
        std::vector<std::pair<Microseconds, int64_t>> frames; // stamp, units
        double speed;                                         // with the last
    } cases[] = {
        {"one frame", {{0, 120}}, 0},
        {"20 notches a second", {{0, 120}, {50000, 120}, {100000, 120}}, 20},
        {"a slow wheel reads as 6.7", {{0, 120}, {400000, 120}}, 120.0 / 120 / 0.15},
        {"8 steps a notch at 60 a second",
         {{0, 15}, {2083, 15}, {4166, 15}, {6250, 15}},
         45.0 / 120 / 0.00625},
        {"only the last 8 frames",
         {{0, 1200},
          {1000, 15},
          {2000, 15},
          {3000, 15},
          {4000, 15},
          {5000, 15},
          {6000, 15},
          {7000, 15},
          {8000, 15}},
         7 * 15.0 / 120 / 0.007},
        {"a reversal starts again", {{0, 120}, {10000, 120}, {20000, -120}}, 0},
        {"and counts from there", {{0, 120}, {10000, -120}, {60000, -120}}, 20},
        {"a gap over 500 ms starts again", {{0, 120}, {50000, 120}, {550001, 120}}, 0},
        {"a gap of 500 ms does not", {{0, 120}, {500000, 120}}, 120.0 / 120 / 0.15},
        {"frames of one time", {{0, 120}, {0, 120}}, 0},
        {"a stamp that goes back counts as no time",
         {{0, 120}, {50000, 120}, {40000, 120}},
         240.0 / 120 / 0.05},
        {"the end of time is a rest", {{0, 120}, {INT64_MAX, 120}}, 0},
    };
    for (const auto& c : cases) {
        WheelPace pace;
        double speed = -1;
        for (const auto& [time, units] : c.frames)
            speed = pace.Add(time, units);
        EXPECT_NEAR(speed, c.speed, 1e-9) << c.what;
    }
}

// A sink that keeps what each Take, Release or Finish put, apart.
class Gathered final : public FrameSink
{
  public:
    // Appends instead of replacing, so output that arrives in several calls is still collected
    // whole until Take empties it.
    void Put(const input_event* events, size_t count) override
    {
        for (size_t i = 0; i < count; i++)
            last.push_back(events[i]);
    }
    // What was put since the last call.
    std::vector<input_event> Take() { return std::exchange(last, {}); }

  private:
    std::vector<input_event> last;
};

// Rounds to the nearest microsecond, so a product that falls just short of a whole number is not
// cut down by one. A sixtieth of a second, 16.667 ms, becomes 16667.
Microseconds Ms(double ms)
{
    return static_cast<Microseconds>(std::llround(ms * 1000));
}

// Splits the time into the seconds and microseconds of an evdev stamp: 1200000 becomes 1 s and
// 200000 us.
input_event At(const Ev& e, Microseconds time)
{
    input_event event = Raw(e, 0);
    event.input_event_sec = time / 1000000;
    event.input_event_usec = time % 1000000;
    return event;
}

// What a piece of output moved the vertical axis by: notches and
// high-resolution units, up positive as evdev counts.
struct Moved
{
    int notches = 0;
    int fine = 0;
    bool operator==(const Moved& other) const
    {
        return notches == other.notches && fine == other.fine;
    }
};

// Lets a failed EXPECT_EQ on two Moved values print them in words.
std::ostream& operator<<(std::ostream& out, const Moved& moved)
{
    return out << moved.notches << " notches, " << moved.fine << " fine";
}

// Sums over all the events given, which may hold several frames, so opposite moves cancel out.
// Horizontal wheel events and other movement are left out.
Moved MovedBy(const std::vector<input_event>& events)
{
    Moved moved;
    for (const input_event& event : events) {
        if (event.type == EV_REL && event.code == REL_WHEEL)
            moved.notches += event.value;
        if (event.type == EV_REL && event.code == REL_WHEEL_HI_RES)
            moved.fine += event.value;
    }
    return moved;
}

// A wheel: a classic one sends a notch a frame, one of 8 steps a notch
// sends 15 units a frame and its notch with the eighth.
struct Wheel
{
    const char* name;
    // Has to be 1 or 8: for anything but 1, Notches sends steps of 15 units, and 8 of those make
    // the 120 of a notch.
    int steps; // frames a notch
};
const Wheel kClassic{"classic", 1};
const Wheel kEightSteps{"8 steps", 8};

// The frames of notches turned, direction +1 up or -1 down, from start,
// their steps spaced apart.
struct Frame
{
    Microseconds time;
    Stream events; // before the SYN_REPORT
};

std::vector<Frame> Notches(const Wheel& wheel, int count, int direction, Microseconds start,
                           Microseconds notchGap)
{
    std::vector<Frame> frames;
    for (int n = 0; n < count; n++) {
        for (int step = 0; step < wheel.steps; step++) {
            // The gap is divided before it is multiplied, so the steps can fall slightly short of
            // even: a notch gap of 16667 us gives steps of 2083, and the last step is 2086 before
            // the next notch.
            Frame frame{start + n * notchGap + step * (notchGap / wheel.steps), {}};
            if (wheel.steps == 1) {
                // The leading :: picks the event helper, since the struct Wheel of this namespace
                // hides its name here.
                frame.events.push_back(::Wheel(direction));
            } else {
                frame.events.push_back(WheelHiRes(15 * direction));
                if (step == wheel.steps - 1)
                    frame.events.push_back(::Wheel(direction));
            }
            frames.push_back(frame);
        }
    }
    return frames;
}

// Each frame through the stage, read at its own time; what came out of each.
std::vector<std::vector<input_event>> EachThrough(EvdevFrames& frames, const std::vector<Frame>& in,
                                                  Gathered& out)
{
    // Has one entry for each input frame, empty where nothing came out. A step that was held back
    // shows up in the entry of the later frame that let it out.
    std::vector<std::vector<input_event>> each;
    for (const Frame& frame : in) {
        std::vector<input_event> events;
        for (const Ev& e : frame.events)
            events.push_back(At(e, frame.time));
        // The frames from Notches carry no SYN_REPORT, so the one that closes each is added here,
        // with the same stamp.
        events.push_back(At(kSyn, frame.time));
        frames.Take(events.data(), events.size(), frame.time, out);
        each.push_back(out.Take());
    }
    return each;
}

class Feel : public ::testing::Test
{
  protected:
    // Runs anew for each test, so a bypass key set on the filter in one does not reach the next.
    Feel() { MatchFirstWheelOnly(filter); }
    Spindrel filter{nullptr, nullptr};
    Gathered out;
};

// The speed each frame should be measured at, by the formula alone: over
// the last 8 frames of the run it is in, the units after the first over the
// gaps, each at most 150 ms; a run ends at a gap over 500 ms.
std::vector<double> SpeedsOf(const std::vector<Microseconds>& times, const std::vector<int>& units)
{
    // Computed apart from WheelPace, to check the frame path against. Direction is ignored here,
    // so the result holds for runs that turn one way.
    std::vector<double> speeds;
    size_t runStart = 0;
    for (size_t i = 0; i < times.size(); i++) {
        if (i > 0 && times[i] - times[i - 1] > 500000)
            runStart = i;
        // Frame i and the seven before it make eight. The test for 7 keeps the unsigned
        // subtraction from wrapping around near the start.
        const size_t first = std::max(runStart, i >= 7 ? i - 7 : 0);
        double moved = 0, seconds = 0;
        // Starts one past the first frame, as a frame's units belong to the gap that leads up to
        // it.
        for (size_t j = first + 1; j <= i; j++) {
            moved += std::abs(units[j]);
            seconds +=
                static_cast<double>(std::min<Microseconds>(times[j] - times[j - 1], 150000)) / 1e6;
        }
        // The first frame of a run has no gap behind it, so its speed is 0, and dividing would be
        // by zero.
        speeds.push_back(seconds > 0 ? moved / 120 / seconds : 0);
    }
    return speeds;
}

struct Spin
{
    const char* what;
    double notchesASecond;
    int notches;
    std::vector<std::pair<int, Microseconds>> rests; // before notch N, a gap this long
};

TEST_F(Feel, EachFrameGoesOutAtTheGainOfItsSpeedAndTheTotalIsExact)
{
    const WheelCurve curve = Curve({"8:1", "20:2", "60:6"});
    // At 5 notches a second the classic wheel's gaps of 200 ms count as 150, so it reads as 6.7,
    // while the 8-step wheel reads as 5. Both lie below the curve's first point, so the gain stays
    // 1. At 20 it reaches 2.
    const Spin spins[] = {
        {"5 notches a second", 5, 12, {}},
        {"20 notches a second", 20, 24, {}},
        {"60 notches a second", 60, 40, {}},
        {"20 a second with rests of 300 and 600 ms", 20, 30, {{10, 300000}, {20, 600000}}},
    };
    for (const Wheel& wheel : {kClassic, kEightSteps}) {
        for (const Spin& spin : spins) {
            SCOPED_TRACE(std::string(wheel.name) + ", " + spin.what);
            WheelShape shape;
            shape.curve = curve;
            // A new stage for each spin, so no speed or remainder carries over from the one
            // before.
            EvdevFrames frames(filter, shape, CopyResolution::Both);
            const Microseconds notchGap = Ms(1000 / spin.notchesASecond);
            std::vector<Frame> in;
            Microseconds at = 0;
            for (int n = 0; n < spin.notches; n++) {
                for (const auto& [before, rest] : spin.rests) {
                    // The time already stands one notch gap after the last notch, so that gap is
                    // taken off: notch 10 moves from 500 to 750 ms, 300 after notch 9. With 8
                    // steps the pause from the last step is shorter, but the 600 ms rest still
                    // leaves 556.25, enough to end the run.
                    if (n == before)
                        at += rest - notchGap;
                }
                for (const Frame& frame : Notches(wheel, 1, 1, at, notchGap))
                    in.push_back(frame);
                at += notchGap;
            }
            std::vector<Microseconds> times;
            std::vector<int> units;
            for (const Frame& frame : in) {
                times.push_back(frame.time);
                units.push_back(120 / wheel.steps);
            }
            const std::vector<double> speeds = SpeedsOf(times, units);
            const std::vector<std::vector<input_event>> each = EachThrough(frames, in, out);
            // The exact sum: every frame's units times its gain, over 256,
            // truncated once.
            int64_t exact = 0, written = 0, notches = 0;
            for (size_t i = 0; i < in.size(); i++) {
                const uint32 gain = curve.GainAt(speeds[i]);
                const double ideal = units[i] * gain / 256.0;
                const Moved moved = MovedBy(each[i]);
                // A frame may differ from its own share by less than a unit, because the fraction
                // left over is carried into the next.
                EXPECT_NEAR(moved.fine, ideal, 1.0) << "frame " << i << " at " << speeds[i];
                exact += int64_t{units[i]} * gain;
                written += moved.fine;
                notches += moved.notches;
                // Checked after each frame, so a lost fraction shows where it happens. Two frames
                // of 15 units at a gain of 384 are 22.5 each: 22 goes out first, then 23, for 45
                // in all.
                EXPECT_EQ(written, exact / 256) << "frame " << i;
                // Notches come from the high-resolution total written so far, also for the classic
                // wheel, whose own notches are scaled with it.
                EXPECT_EQ(notches, written / 120) << "frame " << i;
            }
        }
    }
}

TEST_F(Feel, ANotchAfterARestIsOneNotchWhenTheFirstGainIsOne)
{
    WheelShape shape;
    shape.curve = Curve({"8:1", "20:2", "60:6"});
    for (const Wheel& wheel : {kClassic, kEightSteps}) {
        SCOPED_TRACE(wheel.name);
        EvdevFrames frames(filter, shape, CopyResolution::Both);
        // A fast spin leaves a remainder and notches half made; then a
        // second's rest, and one notch turned as a hand turns one, its
        // steps over 200 ms.
        std::vector<Frame> in = Notches(wheel, 7, 1, 0, Ms(1000 / 45.0));
        // The 8 steps are 25 ms apart, which is 5 notches a second and below the curve's first
        // point, so the gain stays 1. The rest before them is over 500 ms and ends the fast run.
        const std::vector<Frame> after = Notches(wheel, 1, 1, Ms(1200), Ms(200));
        // Run for the state it leaves in the stage; its output is of no interest here.
        EachThrough(frames, in, out);
        Moved moved;
        for (const auto& some : EachThrough(frames, after, out)) {
            moved.notches += MovedBy(some).notches;
            moved.fine += MovedBy(some).fine;
        }
        // A fraction or part of a notch kept from the spin would add to the 120 units or bring the
        // notch at the wrong step.
        EXPECT_EQ(moved.fine, 120);
        EXPECT_EQ(moved.notches, 1);
    }
}

TEST_F(Feel, TheSpeedAndTheRemainderStartAgainWhileBypassed)
{
    filter.bypass_key = B_CONTROL_KEY;
    WheelShape shape;
    shape.curve = Curve({"1:1", "2:2"}); // 2 past 2 notches a second
    EvdevFrames frames(filter, shape, CopyResolution::Both);
    const std::vector<Frame> fast = Notches(kClassic, 3, 1, 0, Ms(100));
    const auto each = EachThrough(frames, fast, out);
    // The third notch comes with two notches counted over 0.2 s, 10 a second, well past the
    // curve's last point: the gain is 2.
    EXPECT_EQ(MovedBy(each[2]), (Moved{2, 240}));
    // A bypassed notch, then one plain: it starts from rest.
    std::vector<input_event> bypassed = {At(Key(KEY_LEFTCTRL, 1), Ms(300)), At(::Wheel(1), Ms(300)),
                                         At(kSyn, Ms(300)), At(Key(KEY_LEFTCTRL, 0), Ms(350)),
                                         At(kSyn, Ms(350))};
    frames.Take(bypassed.data(), bypassed.size(), Ms(350), out);
    EXPECT_EQ(MovedBy(out.Take()), (Moved{1, 120}));
    // Had the earlier notches still counted, this one would read as over 8 a second and go out
    // doubled.
    const auto again = EachThrough(frames, Notches(kClassic, 1, 1, Ms(400), Ms(100)), out);
    EXPECT_EQ(MovedBy(again[0]), (Moved{1, 120})) << "a first frame: speed 0, gain 1";
}

// Debounce, with a window of 60 ms: each case's notches, in ms from 0, up
// (+1) or down (-1), and what each notch's frames put out, in notches.
struct Bounce
{
    const char* what;
    std::vector<std::pair<double, int>> notches; // when, which way
    // A 0 means that nothing went out or that opposite notches cancelled. In the last case the
    // held step, whose window ended at 80 ms, and the new notch go out together as -1 and +1.
    std::vector<int> out;                        // notches out during each, in order
    int atEnd;                                   // put out by Finish
};

TEST_F(Feel, TheDebounceDropsAJumpBackAndDelaysAReversalOnlyWithinItsWindow)
{
    const Bounce cases[] = {
        {"a jump back in a steady spin is dropped",
         {{0, 1}, {20, 1}, {40, -1}, {60, 1}, {80, 1}, {100, 1}},
         {1, 1, 0, 1, 1, 1},
         0},
        {"a reversal after 200 ms passes at once", {{0, 1}, {200, -1}}, {1, -1}, 0},
        {"two notches back: the first goes out with the second",
         {{0, 1}, {20, -1}, {40, -1}},
         {1, 0, -2},
         0},
        {"the first frame has no direction to go against; the next does",
         {{0, -1}, {10, 1}},
         {-1, 0},
         1},
        {"a step with nothing after it goes out at the end", {{0, 1}, {20, -1}}, {1, 0}, -1},
        {"the old way after the window: the step went out first",
         {{0, 1}, {20, -1}, {200, 1}},
         {1, 0, 0},
         0},
    };
    for (const Wheel& wheel : {kClassic, kEightSteps}) {
        for (const Bounce& c : cases) {
            SCOPED_TRACE(std::string(wheel.name) + ": " + c.what);
            WheelShape shape;
            shape.debounce = 60;
            EvdevFrames frames(filter, shape, CopyResolution::Both);
            std::vector<int> said;
            std::vector<std::vector<input_event>> released;
            for (const auto& [ms, direction] : c.notches) {
                // A notch of 8 steps spans 8 ms.
                const auto each =
                    EachThrough(frames, Notches(wheel, 1, direction, Ms(ms), Ms(8)), out);
                // Adds up the eight frames of a stepped notch, so both wheels are held to the same
                // expected numbers.
                Moved moved;
                for (const auto& some : each) {
                    moved.notches += MovedBy(some).notches;
                    moved.fine += MovedBy(some).fine;
                }
                said.push_back(moved.notches);
            }
            frames.Finish(out);
            EXPECT_EQ(said, c.out);
            EXPECT_EQ(MovedBy(out.Take()).notches, c.atEnd);
        }
    }
}

TEST_F(Feel, EveryFrameOfASteadySpinGoesOutInTheReadItCameIn)
{
    WheelShape shape;
    shape.debounce = 200;
    for (const Wheel& wheel : {kClassic, kEightSteps}) {
        SCOPED_TRACE(wheel.name);
        EvdevFrames frames(filter, shape, CopyResolution::Both);
        const std::vector<Frame> in = Notches(wheel, 5, -1, 0, Ms(16));
        const auto each = EachThrough(frames, in, out);
        for (size_t i = 0; i < in.size(); i++) {
            const Moved moved = MovedBy(each[i]);
            // The classic wheel sends no high-resolution events of its own, yet the copy has them,
            // so a notch is expected to bring 120 units along.
            EXPECT_EQ(moved.fine, -120 / wheel.steps) << "frame " << i;
            EXPECT_EQ(moved.notches, (i + 1) % wheel.steps == 0 ? -1 : 0) << "frame " << i;
        }
        // No step is being held, so there is no time at which one would have to be released.
        EXPECT_FALSE(frames.Due());
    }
}

Stream Cooked(const std::vector<input_event>& events)
{
    // An Ev holds type, code and value but no stamp, so times have to be checked on the
    // input_event itself.
    Stream stream;
    for (const input_event& event : events)
        stream.push_back(::Cooked(event));
    return stream;
}

TEST_F(Feel, AHeldStepGoesOutWhenItsWindowEndsAndNothingElseWaits)
{
    WheelShape shape;
    shape.debounce = 60;
    EvdevFrames frames(filter, shape, CopyResolution::None);
    // The time of reading is given apart from the stamps, because the window is measured by both:
    // by the read time for Due and Release, and by the stamps between frames.
    const auto take = [&](std::vector<input_event> events, Microseconds read) {
        frames.Take(events.data(), events.size(), read, out);
        return Cooked(out.Take());
    };
    const Ev kMove{EV_REL, REL_X, 3};
    EXPECT_EQ(take({At(::Wheel(1), 0), At(kSyn, 0)}, 0), (Stream{::Wheel(1), kSyn}));
    EXPECT_EQ(take({At(::Wheel(-1), Ms(20)), At(kMove, Ms(20)), At(kSyn, Ms(20))}, Ms(21)),
              (Stream{kMove, kSyn}))
        << "the frame goes out at once without its held wheel event";
    // Stops the test if nothing is held, as the next line looks inside the optional.
    ASSERT_TRUE(frames.Due());
    EXPECT_EQ(*frames.Due(), Ms(81)) << "a window after it was read";
    // One microsecond before the window ends, the step has to stay held.
    frames.Release(Ms(80.999), out);
    EXPECT_EQ(Cooked(out.Take()), Stream{});
    frames.Release(Ms(81), out);
    const std::vector<input_event> released = out.Take();
    EXPECT_EQ(Cooked(released), (Stream{::Wheel(-1), kSyn}));
    ASSERT_FALSE(released.empty());
    EXPECT_EQ(EventTime(released[0]), Ms(20)) << "stamped as its frame was";
    EXPECT_FALSE(frames.Due());

    // Past the window by the frames' stamps, though read at once: the step
    // goes out before the frame that came after its window.
    take({At(::Wheel(1), Ms(100)), At(kSyn, Ms(100))}, 0);
    // The wheel event was all this frame had, so while it is held nothing goes out, not even a
    // SYN_REPORT.
    EXPECT_EQ(take({At(::Wheel(-1), Ms(120)), At(kSyn, Ms(120))}, 0), Stream{});
    // The released step forms a frame of its own, closed by its own SYN_REPORT, ahead of the new
    // one.
    EXPECT_EQ(take({At(::Wheel(1), Ms(250)), At(kSyn, Ms(250))}, 0),
              (Stream{::Wheel(-1), kSyn, ::Wheel(1), kSyn}));
}

// A step held (a notch back at 20 ms, read at 21 ms, under a window of
// 60 ms) leaves by each of its ways, at its time and with its value; and
// not a moment before.
TEST_F(Feel, AHeldStepLeavesByEachOfItsWaysAtItsTimeWithItsValue)
{
    filter.bypass_key = B_CONTROL_KEY;
    static const Ev kMove{EV_REL, REL_X, 3};
    using Events = std::vector<input_event>;
    const auto take = [](EvdevFrames& frames, Events events, Microseconds read, Gathered& to) {
        frames.Take(events.data(), events.size(), read, to);
    };
    const struct Way
    {
        const char* what;
        std::function<void(EvdevFrames&, Gathered&)> act;
        Stream out;
        Microseconds stamp; // of the first event out
        bool stillHeld;
    } ways[] = {
        {"its timer, at its due time",
         [](EvdevFrames& frames, Gathered& to) { frames.Release(Ms(81), to); },
         {::Wheel(-1), kSyn},
         Ms(20),
         false},
        {"not its timer a moment before",
         [](EvdevFrames& frames, Gathered& to) { frames.Release(Ms(81) - 1, to); },
         {},
         0,
         true},
        // Read late, a frame queued within the window could have undone
        // the step: the clock lets it out only once the read is taken, as
        // the reader does when no more input waits, at that frame's stamp.
        {"the clock once a late read is taken, after what it brings",
         [&take](EvdevFrames& frames, Gathered& to) {
             take(frames, {At(kMove, Ms(30)), At(kSyn, Ms(30))}, Ms(81), to);
             frames.Release(Ms(81), to);
         },
         {kMove, kSyn, ::Wheel(-1), kSyn},
         Ms(30),
         false},
        {"not the clock of a late read whose frame goes on the old way: a jump, dropped",
         [&take](EvdevFrames& frames, Gathered& to) {
             take(frames, {At(::Wheel(1), Ms(30)), At(kSyn, Ms(30))}, Ms(2000), to);
             frames.Release(Ms(2000), to);
         },
         {::Wheel(1), kSyn},
         Ms(30),
         false},
        {"a later frame's stamp past its window, read at once",
         [&take](EvdevFrames& frames, Gathered& to) {
             take(frames, {At(kMove, Ms(80) + 1), At(kSyn, Ms(80) + 1)}, Ms(22), to);
         },
         {::Wheel(-1), kSyn, kMove, kSyn},
         Ms(20),
         false},
        {"not a stamp at the window's very end",
         [&take](EvdevFrames& frames, Gathered& to) {
             take(frames, {At(kMove, Ms(80)), At(kSyn, Ms(80))}, Ms(22), to);
         },
         {kMove, kSyn},
         Ms(80),
         true},
        {"more than a notch back, with the frame that made it so",
         [&take](EvdevFrames& frames, Gathered& to) {
             take(frames, {At(::Wheel(-1), Ms(30)), At(kSyn, Ms(30))}, Ms(31), to);
         },
         {::Wheel(-2), kSyn},
         Ms(30),
         false},
        {"a bypassed frame, before it",
         [&take](EvdevFrames& frames, Gathered& to) {
             take(frames,
                  {At(Key(KEY_LEFTCTRL, 1), Ms(30)), At(::Wheel(1), Ms(30)), At(kSyn, Ms(30))},
                  Ms(31), to);
         },
         {::Wheel(-1), kSyn, Key(KEY_LEFTCTRL, 1), ::Wheel(1), kSyn},
         Ms(20),
         false},
        {"the end of input",
         [](EvdevFrames& frames, Gathered& to) { frames.Finish(to); },
         {::Wheel(-1), kSyn},
         Ms(20),
         false},
        {"a reload or a new copy, which let it out before they rebind",
         [this](EvdevFrames& frames, Gathered& to) {
             frames.Release(std::numeric_limits<Microseconds>::max(), to);
             frames.Rebind(filter, WheelShape{}, CopyResolution::None);
         },
         {::Wheel(-1), kSyn},
         Ms(20),
         false},
    };
    WheelShape shape;
    shape.debounce = 60;
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        EvdevFrames frames(filter, shape, CopyResolution::None);
        take(frames, {At(::Wheel(1), 0), At(kSyn, 0)}, 0, out);
        take(frames, {At(::Wheel(-1), Ms(20)), At(kSyn, Ms(20))}, Ms(21), out);
        ASSERT_EQ(Cooked(out.Take()), (Stream{::Wheel(1), kSyn})) << "the step is held";
        ASSERT_EQ(frames.Due(), std::optional<Microseconds>(Ms(81)));
        way.act(frames, out);
        const Events got = out.Take();
        EXPECT_EQ(Cooked(got), way.out);
        if (!way.out.empty()) {
            ASSERT_FALSE(got.empty());
            EXPECT_EQ(EventTime(got[0]), way.stamp);
        }
        for (size_t i = 1; i < got.size(); i++)
            EXPECT_LE(EventTime(got[i - 1]), EventTime(got[i])) << "stamps never go back";
        EXPECT_EQ(frames.Due().has_value(), way.stillHeld);
    }
}

// A stream's stamps are any 64 bits: times saturate rather than wrap, so a
// step back after the end of time is no jump held back.
// Held steps are let out by the stamps of the frames read, not by where the
// reads cut the stream: each cut gives the same events at the same stamps,
// stamps that go back included (a fuzzer's finding).
TEST_F(Feel, WhereReadsCutAStreamWithHeldStepsDoesNotMatter)
{
    WheelShape shape;
    shape.debounce = 60;
    const Ev kMove{EV_REL, REL_X, 3};
    // The step back at 20 ms is held; the moves at 50 and 100 ms, the last
    // past its window, let it out, stamped no earlier than the frame before.
    const std::vector<input_event> in = {
        At(::Wheel(1), 0), At(kSyn, 0),      At(::Wheel(-1), Ms(20)), At(kSyn, Ms(20)),
        At(kMove, Ms(50)), At(kSyn, Ms(50)), At(kMove, Ms(100)),      At(kSyn, Ms(100)),
        At(kMove, Ms(90)), At(kSyn, Ms(90)), At(::Wheel(1), Ms(300)), At(kSyn, Ms(300)),
    };
    const auto through = [&](size_t block) {
        EvdevFrames frames(filter, shape, CopyResolution::None);
        return RewriteInBlocks(frames, in, block);
    };
    const std::vector<input_event> whole = through(in.size());
    ASSERT_FALSE(whole.empty());
    for (size_t block = 1; block < in.size(); block++) {
        SCOPED_TRACE(::testing::Message() << block << " events a read");
        const std::vector<input_event> cut = through(block);
        ASSERT_EQ(Cooked(cut), Cooked(whole));
        for (size_t i = 0; i < cut.size(); i++)
            EXPECT_EQ(EventTime(cut[i]), EventTime(whole[i])) << "event " << i;
    }
}

TEST_F(Feel, StampsAtTheEndsOfTimeSaturate)
{
    input_event late{};
    late.input_event_sec = std::numeric_limits<decltype(late.input_event_sec)>::max();
    input_event early{};
    early.input_event_sec = std::numeric_limits<decltype(early.input_event_sec)>::min();
    EXPECT_EQ(EventTime(late), INT64_MAX);
    EXPECT_EQ(EventTime(early), INT64_MIN);
    EXPECT_EQ(Elapsed(INT64_MIN, INT64_MAX), INT64_MAX);
    EXPECT_EQ(Elapsed(INT64_MAX, INT64_MIN), INT64_MIN);
    EXPECT_EQ(Later(INT64_MAX, 1), INT64_MAX);

    WheelShape shape;
    shape.debounce = 60;
    shape.curve = BuiltInCurve();
    EvdevFrames frames(filter, shape, CopyResolution::None);
    // Up at the first moment, then down twice at the last.
    std::vector<input_event> in;
    const std::pair<const input_event*, int> spun[] = {{&early, 1}, {&late, -1}, {&late, -1}};
    for (const auto& [at, direction] : spun) {
        for (const Ev& e : {::Wheel(direction), kSyn}) {
            input_event event = Raw(e, 0);
            event.input_event_sec = at->input_event_sec;
            in.push_back(event);
        }
    }
    frames.Take(in.data(), in.size(), INT64_MAX, out);
    frames.Finish(out);
    EXPECT_EQ(MovedBy(out.Take()).notches, -1) << "the step back, ages after, is no jump";
    EXPECT_FALSE(frames.Due());
}

// The edges of the window: a frame that joins the step makes it due a
// window after that frame is read; with steps held on both axes the
// earlier is due first, and at the end the vertical goes out first; a
// window of 200 ms on stamps past 32 bits of microseconds.
TEST_F(Feel, TheDebouncesEdges)
{
    WheelShape shape;
    shape.debounce = 60;
    const auto take = [this](EvdevFrames& frames, std::vector<input_event> events,
                             Microseconds read) {
        frames.Take(events.data(), events.size(), read, out);
        return Cooked(out.Take());
    };
    {
        SCOPED_TRACE("a joining frame");
        EvdevFrames frames(filter, shape, CopyResolution::None);
        take(frames, {At(WheelHiRes(30), 0), At(kSyn, 0)}, 0);
        take(frames, {At(WheelHiRes(-30), Ms(20)), At(kSyn, Ms(20))}, Ms(21));
        EXPECT_EQ(frames.Due(), std::optional<Microseconds>(Ms(81)));
        take(frames, {At(WheelHiRes(-30), Ms(30)), At(kSyn, Ms(30))}, Ms(31));
        EXPECT_EQ(frames.Due(), std::optional<Microseconds>(Ms(91)));
        frames.Release(Ms(90), out);
        EXPECT_EQ(Cooked(out.Take()), Stream{});
    }
    {
        SCOPED_TRACE("both axes");
        EvdevFrames frames(filter, shape, CopyResolution::None);
        take(frames, {At(::Wheel(1), 0), At(HWheel(1), 0), At(kSyn, 0)}, 0);
        take(frames, {At(HWheel(-1), Ms(10)), At(kSyn, Ms(10))}, Ms(11));
        take(frames, {At(::Wheel(-1), Ms(20)), At(kSyn, Ms(20))}, Ms(21));
        EXPECT_EQ(frames.Due(), std::optional<Microseconds>(Ms(71))) << "the earlier one's";
        frames.Finish(out);
        EXPECT_EQ(Cooked(out.Take()), (Stream{::Wheel(-1), kSyn, HWheel(-1), kSyn}));
        EXPECT_FALSE(frames.Due());
    }
    {
        SCOPED_TRACE("past 32 bits");
        shape.debounce = 200;
        EvdevFrames frames(filter, shape, CopyResolution::None);
        const Microseconds late = Microseconds{1} << 33;
        take(frames, {At(::Wheel(1), late), At(kSyn, late)}, late);
        take(frames, {At(::Wheel(-1), late + Ms(150)), At(kSyn, late + Ms(150))}, late + Ms(150));
        EXPECT_EQ(frames.Due(), std::optional<Microseconds>(late + Ms(350)));
        EXPECT_EQ(take(frames, {At(::Wheel(1), late + Ms(349)), At(kSyn, late + Ms(349))},
                       late + Ms(349)),
                  (Stream{::Wheel(1), kSyn}))
            << "the jump dropped";
    }
}

TEST_F(Feel, ABypassedFrameLetsTheHeldStepOutFirst)
{
    filter.bypass_key = B_CONTROL_KEY;
    WheelShape shape;
    shape.debounce = 60;
    EvdevFrames frames(filter, shape, CopyResolution::None);
    std::vector<input_event> in = {At(::Wheel(1), 0),
                                   At(kSyn, 0),
                                   At(::Wheel(-1), Ms(10)),
                                   At(kSyn, Ms(10)),
                                   At(Key(KEY_LEFTCTRL, 1), Ms(20)),
                                   At(::Wheel(1), Ms(20)),
                                   At(kSyn, Ms(20))};
    frames.Take(in.data(), in.size(), 0, out);
    // The last notch turns the old way 10 ms after the held step, which without the bypass key
    // would drop that step as a jump back. The key makes the frame pass untouched, and the step
    // goes out ahead of it so the order is kept.
    EXPECT_EQ(Cooked(out.Take()), (Stream{::Wheel(1), kSyn, ::Wheel(-1), kSyn, Key(KEY_LEFTCTRL, 1),
                                          ::Wheel(1), kSyn}));
    EXPECT_FALSE(frames.Due());
}

} // namespace
