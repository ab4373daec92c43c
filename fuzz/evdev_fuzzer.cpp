// libFuzzer target: arbitrary settings, speeds and event streams through the
// Linux host's frame rewriter, read in blocks of arbitrary size. Every event
// that is not a wheel event must come out unchanged and in order, frames
// whole; at the speed of 1, each wheel event as the rule says, which this
// file states again on its own; at any speed, no wheel event of 0, no frame
// of its end alone, no notch alone where the copy has high resolution and
// no high resolution made where it has none. Any crash, sanitizer report or
// broken invariant is a finding.
#include "addon/ModifierNames.h"
#include "evdev/EvdevFrames.h"
#include "fuzz/MemoryFile.h"
#include "harness/EventBlocks.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// The fuzzer's bytes: settings (the speed and the copy's resolution in
// bytes 12 and 13), a read size, then events of eight bytes.
const size_t kSettingsBytes = 17;
const size_t kEventBytes = 8;

uint32 Word(const uint8_t* bytes)
{
    uint32 word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// A modifier mask of one bit, or none.
uint32 Mask(uint8_t byte)
{
    const size_t index = byte % (std::size(kModifierNames) + 1);
    return index < std::size(kModifierNames) ? kModifierNames[index].bit : 0;
}

void Configure(Spindrel& filter, const uint8_t* bytes)
{
    filter.toggle_wheels = (bytes[0] & 1) != 0;
    filter.invert_horizontal = (bytes[0] & 2) != 0;
    filter.invert_vertical = (bytes[0] & 4) != 0;
    filter.speedup_factor = Word(bytes + 1);
    filter.accel_key = Mask(bytes[5]);
    filter.wheel_toggle_key = Mask(bytes[6]);
    filter.bypass_key = Mask(bytes[7]);
    float* patterns[] = {&filter.x2_up, &filter.y2_up, &filter.x2_down, &filter.y2_down};
    for (size_t i = 0; i < 4; i++) {
        const int8_t value = static_cast<int8_t>(bytes[8 + i]);
        // Now and then no pattern at all, as on Linux by default.
        *patterns[i] = (bytes[0] & 8) != 0 ? std::numeric_limits<float>::quiet_NaN()
                                           : static_cast<float>(value % 4);
    }
}

// Half the runs at the speed of 1, where each event is checked.
WheelShape Shape(const uint8_t* bytes)
{
    static const WheelSpeed kSpeeds[] = {{1, 1},  {1, 1},  {1, 1}, {1, 1},
                                         {7, 20}, {1, 64}, {3, 2}, {64, 1}};
    const WheelSpeed vertical = kSpeeds[bytes[12] % 8];
    WheelShape shape;
    shape.vertical = vertical;
    shape.horizontal = (bytes[12] & 8) != 0 ? WheelSpeed{5, 3} : vertical;
    // A quarter of the runs with acceleration, a quarter with a debounce
    // window of 1 to 196 ms, a quarter with both.
    const int feel = bytes[13] / 3 % 4;
    if ((feel & 1) != 0)
        shape.curve = BuiltInCurve();
    if ((feel & 2) != 0)
        shape.debounce = 1 + bytes[12] / 16 * 13u;
    return shape;
}

CopyResolution Resolution(const uint8_t* bytes)
{
    static const CopyResolution kCopies[] = {CopyResolution::Detected, CopyResolution::Both,
                                             CopyResolution::None};
    return kCopies[bytes[13] % 3];
}

// Mostly events that matter to the rewriter, sometimes any at all.
input_event Event(const uint8_t* bytes, long serial)
{
    static const uint16_t kKeys[] = {KEY_LEFTSHIFT, KEY_RIGHTSHIFT, KEY_LEFTCTRL, KEY_RIGHTCTRL,
                                     KEY_LEFTALT,   KEY_RIGHTALT,   KEY_LEFTMETA, KEY_RIGHTMETA,
                                     KEY_COMPOSE,   KEY_A,          BTN_LEFT};
    static const uint16_t kRelative[] = {
        REL_X, REL_Y, REL_WHEEL, REL_HWHEEL, REL_WHEEL_HI_RES, REL_HWHEEL_HI_RES};
    static const uint16_t kLeds[] = {LED_CAPSL, LED_NUML, LED_SCROLLL, LED_KANA};
    input_event event{};
    // 10 ms apart: frames come within a debounce window, and a wheel spins
    // at speeds a curve tells apart.
    event.input_event_sec = serial / 100;
    event.input_event_usec = serial % 100 * 10000;
    const uint8_t code = bytes[1];
    event.value = static_cast<int32_t>(Word(bytes + 2));
    switch (bytes[0] % 6) {
    case 0:
        event.type = EV_SYN;
        event.code = code % 4 == 3 ? SYN_DROPPED : SYN_REPORT;
        break;
    case 1:
        event.type = EV_KEY;
        event.code = kKeys[code % std::size(kKeys)];
        break;
    case 2:
        event.type = EV_REL;
        event.code = kRelative[code % std::size(kRelative)];
        break;
    case 3:
        event.type = EV_LED;
        event.code = kLeds[code % std::size(kLeds)];
        break;
    case 4:
        event.type = EV_MSC;
        event.code = MSC_SCAN;
        break;
    default:
        event.type = code;
        event.code = static_cast<uint16_t>(bytes[6] | bytes[7] << 8);
        break;
    }
    return event;
}

bool Same(const input_event& a, const input_event& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool IsFrameEnd(const input_event& event)
{
    return event.type == EV_SYN && event.code == SYN_REPORT;
}

int64 Clamp(int64 value)
{
    return std::max<int64>(INT32_MIN, std::min<int64>(INT32_MAX, value));
}

// The rule, stated again: one first-wheel event's code and value.
input_event Expected(const input_event& in, const WheelRule& rule)
{
    const bool vertical = in.code == REL_WHEEL || in.code == REL_WHEEL_HI_RES;
    const bool fine = in.code == REL_WHEEL_HI_RES || in.code == REL_HWHEEL_HI_RES;
    // The platform's delta: dy is -REL_WHEEL.
    const int64 k = rule.accelerate ? rule.factor : 1;
    const int64 delta = (vertical ? -int64{in.value} : in.value) * k;
    const bool toVertical = rule.swap ? !vertical : vertical;
    const bool invert = toVertical ? rule.invertVertical : rule.invertHorizontal;
    const int64 out = (invert ? -delta : delta) * (toVertical ? -1 : 1);
    input_event expected = in;
    expected.code = toVertical ? (fine ? REL_WHEEL_HI_RES : REL_WHEEL)
                               : (fine ? REL_HWHEEL_HI_RES : REL_HWHEEL);
    expected.value = static_cast<int32_t>(Clamp(out));
    return expected;
}

bool IsFine(const input_event& event)
{
    return event.type == EV_REL &&
           (event.code == REL_WHEEL_HI_RES || event.code == REL_HWHEEL_HI_RES);
}

bool IsVertical(const input_event& event)
{
    return event.code == REL_WHEEL || event.code == REL_WHEEL_HI_RES;
}

// The high-resolution event a notch alone on its axis gets where the copy
// has them, as the frame's last before its SYN_REPORT.
void AddFineOfNotches(std::vector<input_event>& frame, const bool copyHasFine[2])
{
    int64 notches[2] = {0, 0};
    bool fine[2] = {false, false}, notch[2] = {false, false};
    input_event last[2]{};
    for (const input_event& event : frame) {
        if (!IsWheelEvent(event))
            continue;
        const bool vertical = IsVertical(event);
        if (IsFine(event)) {
            fine[vertical] = true;
        } else {
            notch[vertical] = true;
            notches[vertical] += event.value;
            last[vertical] = event;
        }
    }
    for (const bool vertical : {true, false}) {
        if (!notch[vertical] || notches[vertical] == 0 || fine[vertical] || !copyHasFine[vertical])
            continue;
        input_event added = last[vertical];
        added.code = vertical ? REL_WHEEL_HI_RES : REL_HWHEEL_HI_RES;
        added.value = static_cast<int32_t>(Clamp(notches[vertical] * 120));
        frame.insert(frame.end() - 1, added);
    }
}

// The axes of the copy the frame's high-resolution events go out on, as
// the filter writes them at the speed of 1.
void MarkFineAxes(const Spindrel& filter, const std::vector<input_event>& frame, uint32 state,
                  bool whole, bool seen[2])
{
    const WheelRule rule = filter.RuleFor(state);
    int64 h = 0, w = 0;
    bool classic = false, fine = false;
    for (const input_event& event : frame) {
        if (!IsWheelEvent(event))
            continue;
        fine = fine || IsFine(event);
        if (!IsFine(event)) {
            classic = true;
            (event.code == REL_WHEEL ? w : h) += event.value;
        }
    }
    const bool moved = whole && !rule.bypass;
    if (moved && classic && filter.IsSecondWheel(static_cast<float>(h), static_cast<float>(-w))) {
        seen[rule.swap] = seen[rule.swap] || fine;
        return;
    }
    for (const input_event& event : frame) {
        if (IsWheelEvent(event) && IsFine(event))
            seen[moved && rule.swap ? !IsVertical(event) : IsVertical(event)] = true;
    }
}

// Checks one frame at the speed of 1: in and out are its events, the
// SYN_REPORT last if it has one.
void CheckFrame(const Spindrel& filter, const std::vector<input_event>& in,
                const std::vector<input_event>& out, uint32 state, bool whole,
                const bool copyHasFine[2])
{
    std::vector<input_event> others;
    int64 h = 0;
    int64 w = 0;
    bool classic = false;
    for (const input_event& event : in) {
        if (!IsWheelEvent(event)) {
            others.push_back(event);
        } else if (event.code == REL_WHEEL || event.code == REL_HWHEEL) {
            classic = true;
            (event.code == REL_WHEEL ? w : h) += event.value;
        }
    }
    std::vector<input_event> outOthers;
    for (const input_event& event : out) {
        if (!IsWheelEvent(event))
            outOthers.push_back(event);
    }
    Check(outOthers.size() == others.size() &&
              std::equal(others.begin(), others.end(), outOthers.begin(), Same),
          "other events pass unchanged and in order");

    const WheelRule rule = filter.RuleFor(state);
    const bool untouched = !whole || rule.bypass;
    if (!untouched && classic &&
        filter.IsSecondWheel(static_cast<float>(h), static_cast<float>(-w))) {
        // One step on one axis, and 120 times it in high resolution, as the
        // events' values, clamped to 32 bits.
        const int64 k = rule.accelerate ? rule.factor : 1;
        size_t steps = 0;
        size_t fine = 0;
        int64 sign = 0;
        for (const input_event& event : out) {
            if (IsWheelEvent(event) && (event.code == REL_WHEEL || event.code == REL_HWHEEL)) {
                steps++;
                sign = event.value < 0 ? -1 : 1;
                Check(event.value == Clamp(sign * k), "the step is the factor");
                Check((event.code == REL_WHEEL) == rule.swap, "the step's axis");
            }
        }
        Check(steps == 1, "the second wheel makes one step");
        for (const input_event& event : out) {
            if (IsWheelEvent(event) &&
                (event.code == REL_WHEEL_HI_RES || event.code == REL_HWHEEL_HI_RES)) {
                fine++;
                Check(event.value == Clamp(120 * sign * k), "120 high-resolution units a step");
                Check((event.code == REL_WHEEL_HI_RES) == rule.swap, "the fine step's axis");
            }
        }
        Check(fine <= 1 || copyHasFine[rule.swap], "one high-resolution event at most");
        return;
    }
    std::vector<input_event> expected;
    for (const input_event& event : in)
        expected.push_back(untouched || !IsWheelEvent(event) ? event : Expected(event, rule));
    if (whole)
        AddFineOfNotches(expected, copyHasFine);
    Check(out.size() == expected.size() &&
              std::equal(out.begin(), out.end(), expected.begin(), Same),
          "each wheel event is the rule's image of its input");
}

// At any speed: the frames that come out, whatever their wheels became.
// Every event but the wheel's passes in order, and so does every frame's
// SYN_REPORT, but that of a frame of wheel events alone whose wheels came to
// nothing.
void CheckShapedFrames(const std::vector<input_event>& in, const std::vector<input_event>& out,
                       CopyResolution copy, bool debounced)
{
    // The kernel never passes a wheel event of 0; one in the stream may pass
    // through, and no other is made. A copy without high resolution gets
    // none but those that pass untouched, bypassed.
    std::vector<input_event> others, outOthers;
    size_t frames = 0, wheelsAlone = 0, synAlone = 0, framesOut = 0, aloneOut = 0;
    size_t zeros = 0, zerosOut = 0, fine = 0, fineOut = 0;
    size_t length = 0, wheels = 0; // of the frame being read, as the rewriter cuts them
    for (const input_event& event : in) {
        if (IsWheelEvent(event)) {
            wheels++;
            zeros += event.value == 0;
            fine += IsFine(event);
        } else if (!IsFrameEnd(event)) {
            others.push_back(event);
        }
        length++;
        if (IsFrameEnd(event)) {
            frames++;
            wheelsAlone += wheels > 0 && wheels + 1 == length;
            synAlone += length == 1;
        }
        if (IsFrameEnd(event) || length == kMaxFrameEvents)
            length = wheels = 0;
    }
    std::vector<input_event> frame;
    for (const input_event& event : out) {
        frame.push_back(event);
        if (IsWheelEvent(event)) {
            zerosOut += event.value == 0;
            fineOut += IsFine(event);
        } else if (!IsFrameEnd(event)) {
            outOthers.push_back(event);
        }
        if (!IsFrameEnd(event))
            continue;
        framesOut++;
        aloneOut += frame.size() == 1;
        if (copy == CopyResolution::Both) {
            for (const bool vertical : {false, true}) {
                int64 notches = 0;
                bool hasFine = false;
                for (const input_event& e : frame) {
                    if (IsWheelEvent(e) && IsVertical(e) == vertical) {
                        hasFine = hasFine || IsFine(e);
                        notches += IsFine(e) ? 0 : e.value;
                    }
                }
                Check(notches == 0 || hasFine, "no notch alone where the copy has high resolution");
            }
        }
        frame.clear();
    }
    Check(outOthers.size() == others.size() &&
              std::equal(others.begin(), others.end(), outOthers.begin(), Same),
          "other events pass unchanged and in order");
    // A step the debounce held goes out as a frame of its own, and on a
    // copy each notch the factor made.
    const bool splits = copy != CopyResolution::Detected;
    Check((debounced || splits || framesOut <= frames) && framesOut + wheelsAlone >= frames,
          "only a frame of wheel events alone may come to nothing");
    Check(aloneOut <= synAlone, "no frame left with its SYN_REPORT alone");
    Check(zerosOut <= zeros, "no wheel event of 0 made");
    Check(copy != CopyResolution::None || fineOut <= fine,
          "no high resolution made for a copy without it");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < kSettingsBytes)
        return 0;
    Spindrel filter(nullptr, nullptr);
    Configure(filter, data);
    const WheelShape shape = Shape(data);
    const CopyResolution copy = Resolution(data);
    const size_t block = 1 + data[kSettingsBytes - 1] % 64;
    std::vector<input_event> in;
    for (size_t at = kSettingsBytes; at + kEventBytes <= size; at += kEventBytes)
        in.push_back(Event(data + at, static_cast<long>(in.size())));

    EvdevFrames whole(filter, shape, copy);
    EvdevFrames cut(filter, shape, copy);
    const std::vector<input_event> out = RewriteInBlocks(whole, in, std::max<size_t>(in.size(), 1));
    const std::vector<input_event> chunked = RewriteInBlocks(cut, in, block);
    Check(out.size() == chunked.size() && std::equal(out.begin(), out.end(), chunked.begin(), Same),
          "where reads cut the stream does not matter");
    const bool anyFine = std::any_of(in.begin(), in.end(), IsFine);
    // On a copy, a frame the rule's factor multiplies goes out a frame a
    // notch: no longer frame for frame.
    const bool splits = copy != CopyResolution::Detected && filter.speedup_factor > 1;
    if (!shape.IsIdentity() || shape.IsFelt() || (copy == CopyResolution::None && anyFine) ||
        splits) {
        CheckShapedFrames(in, out, copy, shape.debounce > 0);
        return 0;
    }

    // Frame by frame: a SYN_REPORT ends one, and so does the event that makes
    // a run too long to be one, which goes out as it came.
    EvdevModifiers modifiers;
    // An axis of the copy has high resolution once a high-resolution event
    // went out on it: from the wheel that feeds it under the rule.
    bool seen[2] = {false, false};
    size_t outAt = 0;
    std::vector<input_event> frame;
    for (size_t i = 0; i < in.size(); i++) {
        modifiers.Observe(in[i]);
        frame.push_back(in[i]);
        const bool end = IsFrameEnd(in[i]);
        if (!end && frame.size() < kMaxFrameEvents && i + 1 < in.size())
            continue;
        MarkFineAxes(filter, frame, modifiers.State(), end, seen);
        // The frame's output ends at its SYN_REPORT, or after as many events.
        size_t outEnd = outAt;
        if (end) {
            while (outEnd < out.size() && !IsFrameEnd(out[outEnd]))
                outEnd++;
            outEnd++;
        } else {
            outEnd += frame.size();
        }
        Check(outEnd <= out.size(), "every frame comes out");
        const std::vector<input_event> frameOut(out.begin() + outAt, out.begin() + outEnd);
        const bool copyHasFine[2] = {copy == CopyResolution::Both || seen[0],
                                     copy == CopyResolution::Both || seen[1]};
        CheckFrame(filter, frame, frameOut, modifiers.State(), end, copyHasFine);
        outAt = outEnd;
        frame.clear();
    }
    Check(outAt == out.size(), "nothing comes out that did not go in");
    return 0;
}
