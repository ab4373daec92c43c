// The Linux keys and lock LEDs that give the platform's modifier bits, and
// the words people call them. The Linux host reads the modifier state with
// it; the diagnostics understand a user's name for a key with it.
#ifndef SPINDREL_LINUX_MODIFIERS_H
#define SPINDREL_LINUX_MODIFIERS_H

#include <SupportDefs.h>

#include <cstdint>

struct LinuxModifier
{
    uint16_t type; // EV_KEY for a key, EV_LED for a lock
    uint16_t code; // KEY_LEFTALT, LED_CAPSL
    // The bits it gives: the combined bit, and the side's own when the key
    // has a side (Alt gives B_COMMAND_KEY and B_LEFT_COMMAND_KEY).
    uint32 bits;
    // What people call it, in lower case, a space between each ("alt
    // command cmd"). A word that only one side's key has names that side
    // ("altgr").
    const char* words;
};

// The nine modifier keys, then the three locks.
extern const LinuxModifier kLinuxModifiers[12];

// The platform's bits of the rows of kLinuxModifiers that are on, given as
// one bit a row (bit i for kLinuxModifiers[i]).
uint32 ModifierBitsOf(uint32 rowsOn);

// Every bit the keys (EV_KEY) or the locks (EV_LED) of the table give.
uint32 ModifierBitsOfType(uint16_t type);

#endif // SPINDREL_LINUX_MODIFIERS_H
