#include "EvdevModifiers.h"

#include <InterfaceDefs.h>

#include <cstdint>
#include <iterator>

namespace {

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

// The index of the key in kModifierKeys, or -1.
int KeyIndex(uint16_t code)
{
    for (size_t i = 0; i < std::size(kModifierKeys); i++) {
        if (kModifierKeys[i].code == code)
            return static_cast<int>(i);
    }
    return -1;
}

const LockLed* LedOf(uint16_t code)
{
    for (const LockLed& led : kLockLeds) {
        if (led.code == code)
            return &led;
    }
    return nullptr;
}

} // namespace

void EvdevModifiers::ObserveKeyOrLed(const input_event& event)
{
    if (event.type == EV_KEY) {
        const int index = KeyIndex(event.code);
        if (index < 0)
            return;
        const uint32 key = uint32{1} << index;
        fHeldKeys = event.value != 0 ? fHeldKeys | key : fHeldKeys & ~key;
    } else {
        const LockLed* led = LedOf(event.code);
        if (led == nullptr)
            return;
        fLocks = event.value != 0 ? fLocks | led->bit : fLocks & ~led->bit;
    }
    fState = fLocks;
    for (size_t i = 0; i < std::size(kModifierKeys); i++) {
        if ((fHeldKeys & (uint32{1} << i)) != 0)
            fState |= kModifierKeys[i].bits;
    }
}

bool IsModifierEvent(const input_event& event)
{
    return (event.type == EV_KEY && KeyIndex(event.code) >= 0) ||
           (event.type == EV_LED && LedOf(event.code) != nullptr);
}
