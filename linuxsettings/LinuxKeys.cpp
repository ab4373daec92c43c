/*
 * Holds the table of the Linux host's own keys and turns their values into text for people and for
 * JSON. Each row carries a pair of functions that move a LinuxValue into a HostRecord and back
 * out, so code that walks the table needs no knowledge of the fields. The kind in the row tells
 * which member of the LinuxValue counts, and the text functions switch on it. Rows are also found
 * by their LinuxKeyIndex, which is checked at compile time.
 */
#include "linuxsettings/LinuxKeys.h"

#include "linuxsettings/LinuxSettings.h"

#include <cstring>

namespace {

// This and the next three helpers set one member and leave the others at their defaults. They are
// constexpr because the table is, and the static_assert below reads the table while compiling.
constexpr LinuxValue Speed(WheelSpeed speed)
{
    LinuxValue value;
    value.speed = speed;
    return value;
}

constexpr LinuxValue Flag(bool flag)
{
    LinuxValue value;
    value.flag = flag;
    return value;
}

constexpr LinuxValue Curve(const WheelCurve& curve)
{
    LinuxValue value;
    value.curve = curve;
    return value;
}

constexpr LinuxValue Window(uint32 ms)
{
    LinuxValue value;
    value.window = ms;
    return value;
}

} // namespace

// In a row, fill and of must use the same field, or the value shown is not the one in effect. The
// lambdas capture nothing, which lets them convert to plain function pointers. A new key needs its
// enumerator and its row at the same place.
constexpr LinuxKey kLinuxKeys[kLinuxKeyCount] = {
    {kWheelSpeed, "wheel_speed", LinuxKeyKind::Speed, "SPEED", "speed", false, Speed({}), -1,
     [](HostRecord& r, const LinuxValue& v) { r.wheel.vertical = v.speed; },
     [](const HostRecord& r) { return Speed(r.wheel.vertical); },
     "the speed of the scrolling that goes out, on both axes",
     "the speed of the scrolling that goes out, on both axes"},
    {kHorizontalWheelSpeed, "horizontal_wheel_speed", LinuxKeyKind::Speed, "SPEED", "speed", false,
     Speed({}), kWheelSpeed,
     [](HostRecord& r, const LinuxValue& v) { r.wheel.horizontal = v.speed; },
     [](const HostRecord& r) { return Speed(r.wheel.horizontal); },
     "the speed of horizontal scrolling, in place of `wheel_speed`'s",
     "the speed of horizontal scrolling, in place of wheel_speed's"},
    {kHighResolutionWheel, "high_resolution_wheel", LinuxKeyKind::Boolean, "yes|no", "boolean",
     false, Flag(true), -1,
     [](HostRecord& r, const LinuxValue& v) { r.wheel.highResolution = v.flag; },
     [](const HostRecord& r) { return Flag(r.wheel.highResolution); },
     "whether a mouse's copy declares high-resolution scrolling",
     "whether a mouse's copy declares high-resolution scrolling"},
    {kWheelAcceleration, "wheel_acceleration", LinuxKeyKind::Curve, "on|off|SPEED:GAIN ...",
     "`on`, `off` (or any switch's word) or points", false, Curve({}), -1,
     [](HostRecord& r, const LinuxValue& v) { r.wheel.curve = v.curve; },
     [](const HostRecord& r) { return Curve(r.wheel.curve); },
     "scroll further the faster the wheel spins",
     "scroll further the faster the wheel spins: the built-in curve, or a gain at each "
     "speed in notches a second"},
    {kWheelDebounce, "wheel_debounce", LinuxKeyKind::Window, "MS|off", "milliseconds or `off`",
     false, Window(0), -1, [](HostRecord& r, const LinuxValue& v) { r.wheel.debounce = v.window; },
     [](const HostRecord& r) { return Window(r.wheel.debounce); }, "drop a worn wheel's jumps back",
     "hold a wheel's step back against its direction, within MS of the last, and drop it "
     "when the wheel goes on the old way: for a worn wheel"},
    {kIgnore, "ignore", LinuxKeyKind::Boolean, "yes|no", "boolean", true, Flag(false), -1,
     [](HostRecord& r, const LinuxValue& v) { r.ignore = v.flag; },
     [](const HostRecord& r) { return Flag(r.ignore); },
     "leave the device alone, as `--exclude` does", "leave the device alone, as --exclude does"},
};

namespace {

// Catches swapped rows, and a row forgotten at the end too: it would be filled with zeros, and its
// index 0 would not equal its place.
constexpr bool EachRowAtItsIndex()
{
    for (int i = 0; i < kLinuxKeyCount; i++) {
        if (kLinuxKeys[i].index != i)
            return false;
    }
    return true;
}
static_assert(EachRowAtItsIndex(), "a row of kLinuxKeys is not at its LinuxKeyIndex");

} // namespace

// The pointer is into the static table, so it stays valid and nobody frees it.
const LinuxKey* FindLinuxKey(const char* name)
{
    for (const LinuxKey& key : kLinuxKeys) {
        if (std::strcmp(key.name, name) == 0)
            return &key;
    }
    return nullptr;
}

std::string LinuxValueText(const LinuxKey& key, const LinuxValue& value)
{
    // Without a default case, a compiler can warn when a new kind is not handled here.
    switch (key.kind) {
    case LinuxKeyKind::Speed:
        return WheelSpeedText(value.speed);
    case LinuxKeyKind::Boolean:
        return value.flag ? "true" : "false";
    case LinuxKeyKind::Curve:
        return WheelCurveText(value.curve);
    case LinuxKeyKind::Window:
        // A window of 0 means no debounce, so it reads "off" and not "0 ms".
        return value.window == 0 ? "off" : std::to_string(value.window) + " ms";
    }
    return "";
}

std::string LinuxValueJson(const LinuxKey& key, const LinuxValue& value)
{
    switch (key.kind) {
    case LinuxKeyKind::Speed:
        // Only the fraction is given, as a string such as "7/20".
        return '"' + std::to_string(value.speed.p) + '/' + std::to_string(value.speed.q) + '"';
    case LinuxKeyKind::Boolean:
        return value.flag ? "true" : "false";
    case LinuxKeyKind::Curve:
        // The quotes are put around the text with no escaping, so a curve's text must hold no
        // quote or backslash.
        return '"' + WheelCurveText(value.curve) + '"';
    case LinuxKeyKind::Window:
        // A bare number, with 0 for off, where LinuxValueText gives a word.
        return std::to_string(value.window);
    }
    return "";
}

std::string LinuxDefaultText(const LinuxKey& key)
{
    // For horizontal_wheel_speed this gives "that of wheel_speed", and its own initial is not
    // shown. The fallback itself is written out in ReadLinuxKeys for that key, so setting sameAs
    // in another row changes the words but not the value.
    return key.sameAs >= 0 ? std::string("that of ") + kLinuxKeys[key.sameAs].name
                           : LinuxValueText(key, key.initial);
}
