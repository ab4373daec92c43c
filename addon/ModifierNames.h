// The names settings files use for the sixteen modifier and lock bits.
#ifndef SPINDREL_MODIFIER_NAMES_H
#define SPINDREL_MODIFIER_NAMES_H

#include <SupportDefs.h>

struct ModifierName
{
    const char* name; // the platform's constant name, "B_SHIFT_KEY"
    uint32 bit;
};

// In bit order, from B_SHIFT_KEY (0x0001) to B_RIGHT_OPTION_KEY (0x8000).
extern const ModifierName kModifierNames[16];

// The bit a name stands for, compared exactly; 0 for a null or unknown name
// (no name stands for 0).
uint32 ModifierBit(const char* name);

#endif // SPINDREL_MODIFIER_NAMES_H
