/*
 * Maps Linux modifier keys and lock LEDs to the platform's modifier mask through one table, whose
 * row order also fixes the meaning of each bit in ModifierBitsOf's argument.
 */
#include "keymap/LinuxModifiers.h"

#include <InterfaceDefs.h>

#include <linux/input.h>

#include <iterator>

// Alt is the platform's Command key, Super (Meta, the logo key) its Option
// key and Compose its Menu key.
const LinuxModifier kLinuxModifiers[12] = {
    {EV_KEY, KEY_LEFTSHIFT, B_SHIFT_KEY | B_LEFT_SHIFT_KEY, "shift"},
    {EV_KEY, KEY_RIGHTSHIFT, B_SHIFT_KEY | B_RIGHT_SHIFT_KEY, "shift"},
    {EV_KEY, KEY_LEFTCTRL, B_CONTROL_KEY | B_LEFT_CONTROL_KEY, "ctrl control ctl"},
    {EV_KEY, KEY_RIGHTCTRL, B_CONTROL_KEY | B_RIGHT_CONTROL_KEY, "ctrl control ctl"},
    {EV_KEY, KEY_LEFTALT, B_COMMAND_KEY | B_LEFT_COMMAND_KEY, "alt command cmd"},
    {EV_KEY, KEY_RIGHTALT, B_COMMAND_KEY | B_RIGHT_COMMAND_KEY, "alt altgr command cmd"},
    {EV_KEY, KEY_LEFTMETA, B_OPTION_KEY | B_LEFT_OPTION_KEY,
     "super meta win windows logo option opt"},
    {EV_KEY, KEY_RIGHTMETA, B_OPTION_KEY | B_RIGHT_OPTION_KEY,
     "super meta win windows logo option opt"},
    {EV_KEY, KEY_COMPOSE, B_MENU_KEY, "compose menu"},
    {EV_LED, LED_CAPSL, B_CAPS_LOCK, "capslock caps"},
    {EV_LED, LED_NUML, B_NUM_LOCK, "numlock num"},
    {EV_LED, LED_SCROLLL, B_SCROLL_LOCK, "scrolllock scroll"},
};

// Rows are joined with OR, so both Shift keys held still give one B_SHIFT_KEY beside their two
// side bits. For rowsOn 0x11, rows 0 and 4 (left Shift, left Alt) give 0x0101 | 0x0402 = 0x0503.
uint32 ModifierBitsOf(uint32 rowsOn)
{
    uint32 bits = 0;
    for (size_t i = 0; i < std::size(kLinuxModifiers); i++) {
        // Bits 12 and up match no row and are ignored.
        if ((rowsOn & (uint32{1} << i)) != 0)
            bits |= kLinuxModifiers[i].bits;
    }
    return bits;
}

// EV_LED gives 0x08 | 0x20 | 0x10 = 0x38; a type absent from the table gives 0.
uint32 ModifierBitsOfType(uint16_t type)
{
    uint32 bits = 0;
    for (const LinuxModifier& modifier : kLinuxModifiers) {
        if (modifier.type == type)
            bits |= modifier.bits;
    }
    return bits;
}
