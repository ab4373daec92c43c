#include "EvdevFrames.h"

#include <Host.h>

#include <InterfaceDefs.h>

#include <cmath>
#include <cstdint>

namespace {

// High-resolution wheel units per notch.
const int32 kHighResolutionNotch = 120;

struct ModifierKey
{
    uint16_t code;
    uint32 bits; // the combined bit and the side's own
};

const ModifierKey kModifierKeys[] = {
    {KEY_LEFTSHIFT, B_SHIFT_KEY | B_LEFT_SHIFT_KEY},
    {KEY_RIGHTSHIFT, B_SHIFT_KEY | B_RIGHT_SHIFT_KEY},
    {KEY_LEFTCTRL, B_CONTROL_KEY | B_LEFT_CONTROL_KEY},
    {KEY_RIGHTCTRL, B_CONTROL_KEY | B_RIGHT_CONTROL_KEY},
    {KEY_LEFTALT, B_COMMAND_KEY | B_LEFT_COMMAND_KEY},
    {KEY_RIGHTALT, B_COMMAND_KEY | B_RIGHT_COMMAND_KEY},
    {KEY_LEFTMETA, B_OPTION_KEY | B_LEFT_OPTION_KEY},
    {KEY_RIGHTMETA, B_OPTION_KEY | B_RIGHT_OPTION_KEY},
    {KEY_COMPOSE, B_MENU_KEY},
};

struct LockLed
{
    uint16_t code;
    uint32 bit;
};

const LockLed kLockLeds[] = {
    {LED_CAPSL, B_CAPS_LOCK},
    {LED_NUML, B_NUM_LOCK},
    {LED_SCROLLL, B_SCROLL_LOCK},
};

bool IsWheel(const input_event& event)
{
    return event.type == EV_REL &&
           (event.code == REL_WHEEL || event.code == REL_HWHEEL || event.code == REL_WHEEL_HI_RES ||
            event.code == REL_HWHEEL_HI_RES);
}

// The frame's wheel movement, summed per code.
struct WheelMovement
{
    bool classic = false;
    bool highResolution = false;
    int64_t wheel = 0;
    int64_t hwheel = 0;
    int64_t wheelHighResolution = 0;
    int64_t hwheelHighResolution = 0;

    void Add(const input_event& event)
    {
        const bool isClassic = event.code == REL_WHEEL || event.code == REL_HWHEEL;
        classic = classic || isClassic;
        highResolution = highResolution || !isClassic;
        if (event.code == REL_WHEEL)
            wheel += event.value;
        else if (event.code == REL_HWHEEL)
            hwheel += event.value;
        else if (event.code == REL_WHEEL_HI_RES)
            wheelHighResolution += event.value;
        else
            hwheelHighResolution += event.value;
    }
};

int32 ToEventValue(double delta)
{
    if (std::isnan(delta))
        return 0;
    if (delta >= 2147483647.0)
        return INT32_MAX;
    if (delta <= -2147483648.0)
        return INT32_MIN;
    return static_cast<int32>(std::nearbyint(delta));
}

void AppendRelative(std::vector<input_event>& out, const input_event& at, uint16_t code,
                    double delta)
{
    const int32 value = ToEventValue(delta);
    if (value == 0)
        return;
    input_event event = at;
    event.type = EV_REL;
    event.code = code;
    event.value = value;
    out.push_back(event);
}

} // namespace

void EvdevModifiers::Observe(const input_event& event)
{
    if (event.type == EV_KEY) {
        for (size_t i = 0; i < std::size(kModifierKeys); i++) {
            if (event.code == kModifierKeys[i].code) {
                const uint32 key = uint32{1} << i;
                fHeldKeys = event.value != 0 ? fHeldKeys | key : fHeldKeys & ~key;
            }
        }
    } else if (event.type == EV_LED) {
        for (const LockLed& led : kLockLeds) {
            if (event.code == led.code)
                fLocks = event.value != 0 ? fLocks | led.bit : fLocks & ~led.bit;
        }
    }
}

uint32 EvdevModifiers::State() const
{
    uint32 state = fLocks;
    for (size_t i = 0; i < std::size(kModifierKeys); i++) {
        if ((fHeldKeys & (uint32{1} << i)) != 0)
            state |= kModifierKeys[i].bits;
    }
    return state;
}

void EvdevFrames::Process(const input_event& event, std::vector<input_event>& out)
{
    fModifiers.Observe(event);
    if (event.type == EV_SYN && event.code == SYN_REPORT) {
        EndFrame(event, out);
        return;
    }
    fFrame.push_back(event);
    if (fFrame.size() >= kMaxFrameEvents)
        Flush(out);
}

void EvdevFrames::Finish(std::vector<input_event>& out)
{
    Flush(out);
}

void EvdevFrames::Flush(std::vector<input_event>& out)
{
    out.insert(out.end(), fFrame.begin(), fFrame.end());
    fFrame.clear();
}

void EvdevFrames::EndFrame(const input_event& report, std::vector<input_event>& out)
{
    WheelMovement movement;
    for (const input_event& event : fFrame) {
        if (IsWheel(event))
            movement.Add(event);
    }
    if (!movement.classic && !movement.highResolution) {
        Flush(out);
        out.push_back(report);
        return;
    }

    // Computed in 64 bits, so that negating INT32_MIN cannot overflow.
    const float dx = movement.classic
                         ? static_cast<float>(movement.hwheel)
                         : static_cast<float>(movement.hwheelHighResolution) / kHighResolutionNotch;
    const float dy = movement.classic
                         ? static_cast<float>(-movement.wheel)
                         : static_cast<float>(-movement.wheelHighResolution) / kHighResolutionNotch;
    const HostedWheel outcome = HostWheelMessage(fFilter, dx, dy, fModifiers.State());
    const float h = outcome.h;
    const float v = outcome.v;

    if (h == dx && v == dy) {
        Flush(out);
        out.push_back(report);
        return;
    }
    for (const input_event& event : fFrame) {
        if (!IsWheel(event))
            out.push_back(event);
    }
    fFrame.clear();
    if (movement.classic) {
        AppendRelative(out, report, REL_HWHEEL, h);
        AppendRelative(out, report, REL_WHEEL, -static_cast<double>(v));
        if (movement.highResolution) {
            AppendRelative(out, report, REL_HWHEEL_HI_RES,
                           kHighResolutionNotch * static_cast<double>(h));
            AppendRelative(out, report, REL_WHEEL_HI_RES,
                           -kHighResolutionNotch * static_cast<double>(v));
        }
    }
    out.push_back(report);
}
